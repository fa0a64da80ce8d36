/*
 * Holds INI content in memory for reading, editing and writing back. Loading turns each kept line
 * into an entry chained to its section. A lookup goes from the section name to a section number,
 * from the key to a class number shared by spellings that differ in case, and then to the last
 * matching line. Repeated headers remain separate sections, of which lookups see the latest.
 * Entries, sections and spellings refer to one another by index, so their slots must keep their
 * places until Clear replaces the whole content. Comments, blank lines and lines before the first
 * header are dropped, so saving does not bring them back.
 */
#include "VXIniFile.h"

#include "VXConst.h"
#include "VXError.h"
#include "VXTextFile.h"

#include <QHash>
#include <QSet>

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Case-insensitive names without building folded copies: hashing and comparing fold one code
// point at a time (simple Unicode case folding, as QString::toCaseFolded does).
char32_t NextFolded(const QChar*& p, const QChar* end) {
    // Moves p by one or two units, so the caller must check p < end before each call. An unpaired
    // surrogate is folded as a code point of its own.
    const char16_t c = p->unicode();
    ++p;
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char32_t(c + 32) : char32_t(c);
    char32_t cp = c;
    if (QChar::isHighSurrogate(c) && p < end && p->isLowSurrogate()) {
        cp = QChar::surrogateToUcs4(c, p->unicode());
        ++p;
    }
    return QChar::toCaseFolded(cp);
}

// SipHash-1-3 over 32-bit values, keyed by the table's random seed, so that a crafted file
// cannot pile its names into one bucket. (Qt's own string hash is much slower on some
// machines, and it cannot hash a folded name without building it first.)
class TSipHash {
public:
    explicit TSipHash(size_t seed) {
        // The table supplies one seed, so the second half of the key is derived from it.
        const quint64 k0 = quint64(seed),
                      k1 = quint64(seed) * 0x9E3779B97F4A7C15ULL ^ 0xA5A5A5A5ULL;
        V0 = k0 ^ 0x736f6d6570736575ULL;
        V1 = k1 ^ 0x646f72616e646f6dULL;
        V2 = k0 ^ 0x6c7967656e657261ULL;
        V3 = k1 ^ 0x7465646279746573ULL;
    }
    // Two values make one 64-bit block, the first in the low half: Add(1) then Add(2) gives the
    // block 0x0000000200000001. An odd last value waits in Pending for Finish.
    void Add(quint32 x) {
        if (Count++ & 1) {
            Block(Pending | quint64(x) << 32);
            Pending = 0;
        } else {
            Pending = x;
        }
    }
    size_t Finish() {
        // Pending fills at most the low 32 bits, so the low byte of the count fits above it. The
        // count tells a single value 0 from no value at all, which would otherwise give the same
        // block.
        Block(Pending | quint64(Count) << 56);
        V2 ^= 0xff;
        Round();
        Round();
        Round();
        return size_t(V0 ^ V1 ^ V2 ^ V3);
    }

private:
    // b must lie between 1 and 63, as a shift by 64 is undefined.
    static quint64 Rotl(quint64 x, int b) { return (x << b) | (x >> (64 - b)); }
    void Round() {
        V0 += V1;
        V1 = Rotl(V1, 13);
        V1 ^= V0;
        V0 = Rotl(V0, 32);
        V2 += V3;
        V3 = Rotl(V3, 16);
        V3 ^= V2;
        V0 += V3;
        V3 = Rotl(V3, 21);
        V3 ^= V0;
        V2 += V1;
        V1 = Rotl(V1, 17);
        V1 ^= V2;
        V2 = Rotl(V2, 32);
    }
    void Block(quint64 m) {
        V3 ^= m;
        Round();
        V0 ^= m;
    }
    quint64 V0, V1, V2, V3;
    quint64 Pending = 0;
    quint64 Count = 0;
};

// Must fold exactly as FoldedEqual does: names that compare equal have to give the same hash, or
// the tables would miss them.
size_t FoldedHash(const QString& s, size_t seed) {
    TSipHash h(seed);
    const QChar* p = s.constData();
    const QChar* end = p + s.size();
    while (p < end)
        h.Add(NextFolded(p, end));
    return h.Finish();
}

// Identical texts are settled by memcmp without folding. Otherwise both are walked together, and
// they are equal when both run out at the same time, so "ab" and "abc" differ.
bool FoldedEqual(const QString& a, const QString& b) {
    if (a.size() == b.size() &&
        std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0)
        return true;
    const QChar *p = a.constData(), *pe = p + a.size();
    const QChar *q = b.constData(), *qe = q + b.size();
    while (p < pe && q < qe)
        if (NextFolded(p, pe) != NextFolded(q, qe)) return false;
    return p == pe && q == qe;
}

// Names and values matched exactly.
struct TExactRef {
    QString Text;
    bool operator==(const TExactRef& o) const {
        return Text.size() == o.Text.size() &&
               std::memcmp(Text.constData(), o.Text.constData(),
                           size_t(Text.size()) * sizeof(QChar)) == 0;
    }
};
size_t qHash(const TExactRef& k, size_t seed) {
    TSipHash h(seed);
    for (QChar c : k.Text)
        h.Add(c.unicode());
    return h.Finish();
}

struct TNameRef {
    QString Name;
    bool operator==(const TNameRef& o) const { return FoldedEqual(Name, o.Name); }
};
size_t qHash(const TNameRef& k, size_t seed) {
    return FoldedHash(k.Name, seed);
}

// None covers overflow of 64 bits as well as text that is no number.
enum class TIntKind { None, Decimal, Hex };

// Decimal gives its magnitude and sign; hexadecimal its bit pattern in magnitude.
TIntKind ParseInt(const QString& text, quint64& magnitude, bool& negative) {
    QStringView s = VXTrimIniBlanks(text);
    magnitude = 0;
    negative = false;
    if (s.isEmpty()) return TIntKind::None;
    qsizetype i = 0;
    // The hexadecimal prefix must come first, without a sign: "-$10" falls through to the decimal
    // branch, fails at "$" and gives None.
    if (s[0] == u'$' || (s.size() >= 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X'))) {
        i = s[0] == u'$' ? 1 : 2;
        if (i == s.size()) return TIntKind::None;
        for (; i < s.size(); ++i) {
            const char16_t c = s[i].unicode();
            const int d = (c >= u'0' && c <= u'9')   ? c - u'0'
                          : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                          : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                     : -1;
            if (d < 0) return TIntKind::None;
            // Tested before the shift, which would push out any of the top four bits. Leading
            // zeros do not count, so sixteen significant digits fit and a seventeenth is refused.
            if (magnitude > (~quint64(0) >> 4)) return TIntKind::None;
            magnitude = magnitude << 4 | quint64(d);
        }
        return TIntKind::Hex;
    }
    if (s[0] == u'+' || s[0] == u'-') {
        negative = s[0] == u'-';
        i = 1;
    }
    if (i == s.size()) return TIntKind::None;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') return TIntKind::None;
        const quint64 d = c - u'0';
        // Tested before multiplying, so that nothing wraps: after 1844674407370955161 a digit 5
        // still gives 2^64 - 1, while a 6 is refused.
        if (magnitude > (~quint64(0) - d) / 10) return TIntKind::None;
        magnitude = magnitude * 10 + d;
    }
    return TIntKind::Decimal;
}

} // namespace

// The content is one array of lines; each section chains its lines through Next, so appending
// a line anywhere costs O(1). Key spellings are stored once and referred to by number; spellings
// that differ only in case share a class number, which is what lookups compare. Sections of up to
// SmallSection lines are searched by a short scan of class numbers; larger ones get a hash.
struct TVXIniFile::TData {
    static constexpr qint32 SmallSection = 16;
    static constexpr qint32 None = -1;
    qint64 Bytes = 0; // what the loader counted for the content

    struct TEntry {
        qint32 Spell; // key spelling, or None for a line without "=" (kept whole in Value)
        qint32 Next = None;
        QString Value;
    };
    struct TSection {
        QString Name;
        // Head and tail of the chain in Entries. Count includes lines without "=", and it decides
        // when the hash is built.
        qint32 First = None, Last = None, Count = 0;
        bool Erased = false;
        std::unique_ptr<QHash<qint32, qint32>> Index; // key class to its last line
    };

    std::vector<TEntry> Entries;
    std::vector<TSection> Sections;
    // Gives the latest section of a name; earlier ones with the same name stay in Sections but are
    // reached by walking it.
    QHash<TNameRef, qint32> SectionIndex;
    // SpellText and SpellClass run in parallel, both indexed by the spelling number, so they must
    // grow together.
    QStringList SpellText;
    std::vector<qint32> SpellClass;
    QHash<TExactRef, qint32> SpellIds;
    QHash<TNameRef, qint32> ClassIds;
    QSet<TExactRef> ShortValues; // "0", "1", "\"\"" and the like are held once
    TVXIniReadNotes Notes;

    qint32 Find(const QString& section) const { return SectionIndex.value({section}, None); }

    qint32 FindOrAdd(const QString& section) {
        const auto it = SectionIndex.constFind({section});
        return it != SectionIndex.constEnd() ? *it : AddOccurrence(section);
    }

    // A new section at the end; lookups of its name find it from now on.
    qint32 AddOccurrence(const QString& section) {
        // Each header takes a slot of its own, even for a known name: after [A] as 0 and [a] as 1,
        // the index gives 1 for either spelling.
        Sections.push_back({section});
        const auto n = qint32(Sections.size() - 1);
        SectionIndex.insert({section}, n);
        return n;
    }

    // Returns the number of this exact spelling, adding it when new. In an empty table "Key"
    // becomes spelling 0 of class 0, "KEY" spelling 1 of class 0, and "Other" spelling 2 of class
    // 1.
    qint32 SpellOf(const QString& key) {
        const auto it = SpellIds.constFind({key});
        if (it != SpellIds.constEnd()) return *it;
        const auto id = qint32(SpellText.size());
        SpellText.append(key);
        SpellIds.insert({key}, id);
        const auto cls = ClassIds.constFind({key});
        // The new class number is the table's size, so it has to be taken before the insertion
        // below makes the table grow.
        SpellClass.push_back(cls != ClassIds.constEnd() ? *cls : qint32(ClassIds.size()));
        if (cls == ClassIds.constEnd()) ClassIds.insert({key}, SpellClass.back());
        return id;
    }

    // The line of the last occurrence of a key class in a section, or None.
    qint32 FindLine(qint32 s, qint32 cls) const {
        const TSection& sec = Sections[size_t(s)];
        if (sec.Index) return sec.Index->value(cls, None);
        qint32 found = None;
        // The scan runs to the end of the chain instead of stopping at the first match, because
        // the last duplicate counts. The hash gives the same answer, since later insertions
        // overwrite earlier ones.
        for (qint32 e = sec.First; e != None; e = Entries[size_t(e)].Next) {
            const qint32 spell = Entries[size_t(e)].Spell;
            if (spell != None && SpellClass[size_t(spell)] == cls) found = e;
        }
        return found;
    }

    // A key that no section has ever used has no class, so the search ends before looking at
    // lines. The pointer goes into Entries and may dangle once a line is added.
    const TEntry* FindEntry(const QString& section, const QString& key) const {
        const qint32 s = Find(section);
        if (s == None) return nullptr;
        const qint32 cls = ClassIds.value({key}, None);
        if (cls == None) return nullptr;
        const qint32 e = FindLine(s, cls);
        return e == None ? nullptr : &Entries[size_t(e)];
    }

    QString Share(const QString& value) {
        // Equal short values share one QString buffer, so a thousand lines with "1" hold that text
        // once. The limit of 8 must match the one in TLoader::Line, which charges no text cost for
        // such values.
        if (value.size() > 8) return value;
        const auto it = ShortValues.constFind({value});
        return (it != ShortValues.constEnd() ? *it : *ShortValues.insert({value})).Text;
    }

    void AddLine(qint32 s, qint32 spell, const QString& value) {
        // Line numbers are 32-bit: a file within the read cap of 1 GiB has fewer than 2^29 lines.
        if (Entries.size() >= size_t(INT32_MAX)) throw EVXError(rsTooManyLines);
        const auto e = qint32(Entries.size());
        Entries.push_back({spell, None, Share(value)});
        TSection& sec = Sections[size_t(s)];
        // The old last line must be linked to the new one before Last moves on, or the chain would
        // break.
        if (sec.Last == None)
            sec.First = e;
        else
            Entries[size_t(sec.Last)].Next = e;
        sec.Last = e;
        ++sec.Count;
        if (sec.Index) {
            // The new line stands last in the section, so overwriting an earlier line of its class
            // keeps the rule that the last duplicate counts.
            if (spell != None) sec.Index->insert(SpellClass[size_t(spell)], e);
        } else if (sec.Count > SmallSection) {
            // Reached at the seventeenth line. The chain already includes the new line and is
            // walked in order, so a later duplicate replaces an earlier one here too.
            sec.Index = std::make_unique<QHash<qint32, qint32>>();
            for (qint32 i = sec.First; i != None; i = Entries[size_t(i)].Next)
                if (Entries[size_t(i)].Spell != None)
                    sec.Index->insert(SpellClass[size_t(Entries[size_t(i)].Spell)], i);
        }
    }
};

// Blanks are every character up to U+0020, control characters and NUL included.
QStringView VXTrimIniBlanks(QStringView s) {
    // The second loop stops at b, so a text of blanks alone gives an empty view. Wider blanks such
    // as U+3000 are above the limit and are kept.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

QString VXCutIniValue(QStringView text, bool cut) {
    // cut says that the text has already lost its end, so even a short one needs its closing quote
    // put back.
    if (!cut && text.size() <= VXMaxIniValueChars) return text.toString();
    QString kept = text.left(VXMaxIniValueChars).toString();
    // The quote replaces the last kept character instead of being added, so the length limit
    // holds: a cut text "abc with an opening quote alone becomes "ab".
    if (text.startsWith(u'"') && kept.size() >= 2) kept.back() = u'"';
    return kept;
}

// Adds the lines of a text or file to the content, one at a time.
// Memory is counted as it goes (roughly: the structures and the texts they hold); past the
// budget the loader takes no more lines, so that no file of many tiny lines can cost many times
// its size.
class TVXIniFile::TLoader {
public:
    // A negative budget means no limit, in which case Line does not return false.
    explicit TLoader(TData& d, qint64 budget = -1) : D(d), Budget(budget) {}

    // False once the content would cost more than the budget.
    bool Line(QStringView raw, qint64 lineNo, bool cut) {
        const QStringView line = VXTrimIniBlanks(raw);
        // A semicolon starts a comment at the front of a line; further on it is part of the key or
        // value.
        if (line.isEmpty() || line[0] == u';') return true;
        // A cut line is not taken as a header, since its last kept character need not be the one
        // that ended the line.
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']' && !cut) {
            const QString name = Cut(VXTrimIniBlanks(line.mid(1, line.size() - 2)), lineNo, false);
            if (!Spend(qint64(sizeof(TData::TSection)) + 64 + TextCost(name))) return false;
            Section = D.AddOccurrence(name);
            return true;
        }
        // Without a header there is no section to chain the line to.
        if (Section == TData::None) return true;
        const qsizetype eq = line.indexOf(u'=');
        // The first "=" divides the line, so "a=b=c" has the key "a" and the value "b=c". A line
        // without one is kept whole as its value.
        const QString value = Cut(eq < 0 ? line : VXTrimIniBlanks(line.mid(eq + 1)), lineNo, cut);
        if (!Spend(qint64(sizeof(TData::TEntry)) + (value.size() > 8 ? TextCost(value) : 0)))
            return false;
        if (eq < 0)
            D.AddLine(Section, TData::None, value);
        else
            D.AddLine(Section, D.SpellOf(Cut(VXTrimIniBlanks(line.left(eq)), lineNo, false)),
                      value);
        return true;
    }

    void Finish() { D.Entries.shrink_to_fit(); }

private:
    // A text over VXMaxIniValueChars characters is cut to them; a quoted value stays quoted.
    QString Cut(QStringView text, qint64 lineNo, bool cut) {
        if (!cut && text.size() <= VXMaxIniValueChars) return text.toString();
        // Counts every cut text but keeps the line number of the first.
        if (D.Notes.CutCount++ == 0) D.Notes.CutLine = lineNo;
        return VXCutIniValue(text, true);
    }

    static qint64 TextCost(const QString& s) { return 32 + qint64(s.size()) * 2; }

    bool Spend(qint64 bytes) {
        Cost += bytes;
        // Kept in the content, as the destructor and Clear read it to decide whether memory is
        // given back. Later writes do not add to it.
        D.Bytes = Cost;
        return Budget < 0 || Cost <= Budget;
    }

    TData& D;
    qint64 Budget;
    qint64 Cost = 0;
    qint32 Section = TData::None;
};

TVXIniFile::TVXIniFile() : D(std::make_unique<TData>()) {}
TVXIniFile::~TVXIniFile() {
    // Read before the reset, because the count is part of the data being freed.
    const bool large = D->Bytes >= VXLargeReadBytes;
    D.reset();
    if (large) VXGiveBackFreeMemory();
}

void TVXIniFile::Clear() {
    const bool large = D->Bytes >= VXLargeReadBytes;
    // A fresh TData also drops the read notes, the spellings and the shared values, so notes for a
    // failed load must be set after this.
    D = std::make_unique<TData>();
    if (large) VXGiveBackFreeMemory();
}

namespace {

// A line read from a file is kept up to this many bytes: enough for VXMaxIniValueChars characters
// in any encoding, with room for the key.
constexpr qsizetype MaxLineBytes = 4 * VXMaxIniValueChars + 4096;

} // namespace

// Whenever this returns false the content is empty; the notes may still tell that the file was too
// large.
bool TVXIniFile::LoadFromFile(const QString& path, qint64 maxBytes) {
    Clear();
    // Two passes over the file, never held whole: the first decides the encoding, the second
    // reads the lines.
    TVXLineReader reader(MaxLineBytes);
    if (!reader.Open(path, maxBytes)) return false;
    TVXUtf8Count count;
    bool mark = false;
    qint64 lineNo = 0, damagedLine = 0;
    QByteArrayView line;
    bool cut = false;
    // This pass has to reach the end of the file, since the encoding is chosen from the counts of
    // all lines.
    while (reader.Next(line, cut)) {
        ++lineNo;
        if (lineNo == 1 && line.startsWith("\xEF\xBB\xBF")) {
            mark = true;
            // The mark is removed before counting and again in the second pass; otherwise the
            // first line would begin with U+FEFF and a header there would not be recognised.
            line = line.sliced(3);
        }
        const qint64 bad = count.Bad;
        count.Add(line.data(), line.size());
        // True once, on the line where the count of bad sequences first leaves zero.
        if (bad == 0 && count.Bad > 0) damagedLine = lineNo;
    }
    if (reader.Failed() || !reader.Rewind()) return false;
    const bool utf8 = mark || count.ReadsAsUtf8();
    TVXTextDecoder decoder(utf8);
    // The budget grows with the input: a count.Scanned of 1000 allows 2000 bytes on top of
    // VXIniBudgetBytes.
    TLoader loader(*D, 2 * count.Scanned + VXIniBudgetBytes);
    lineNo = 0;
    while (reader.Next(line, cut)) {
        ++lineNo;
        if (lineNo == 1 && mark) line = line.sliced(3);
        if (!loader.Line(decoder.Decode(line.data(), line.size()), lineNo, cut)) {
            // Clear comes first, because it would wipe the note set after it.
            Clear();
            D->Notes.TooLarge = true;
            return false;
        }
    }
    if (reader.Failed()) {
        Clear();
        return false;
    }
    loader.Finish();
    // Bad sequences matter as damage when the text was read as UTF-8; in the other case they
    // helped to choose the other encoding.
    if (utf8 && count.Bad > 0) D->Notes.DamagedLine = damagedLine;
    return true;
}

void TVXIniFile::LoadFromText(const QString& text) {
    Clear();
    // No budget is given, so the result of Line can be ignored below.
    TLoader loader(*D);
    const QChar* data = text.constData();
    const qsizetype n = text.size();
    qsizetype pos = 0;
    qint64 lineNo = 0;
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && data[end] != u'\r' && data[end] != u'\n')
            ++end;
        loader.Line(QStringView(data + pos, end - pos), ++lineNo, false);
        // CR LF counts as one break, a lone CR or LF as one too: in "a\r\nb" end is 1 and the next
        // line starts at 3. At the end of the text pos becomes n + 1, which ends the loop.
        pos = end + ((end + 1 < n && data[end] == u'\r' && data[end + 1] == u'\n') ? 2 : 1);
    }
    loader.Finish();
}

const TVXIniReadNotes& TVXIniFile::ReadNotes() const {
    // The reference is into the current content and dangles after Clear or another load.
    return D->Notes;
}

QString TVXIniFile::ToText() const {
    const auto& entries = D->Entries;
    // A first walk adds up the length, so that the text is built in one reservation. The 6 per
    // section are two brackets and two CR LF pairs; the 3 per line are "=" and CR LF, one too many
    // for a line without a key.
    qsizetype total = 0;
    for (const auto& s : D->Sections) {
        if (s.Erased) continue;
        total += s.Name.size() + 6;
        for (qint32 e = s.First; e != TData::None; e = entries[size_t(e)].Next) {
            const auto& en = entries[size_t(e)];
            total += en.Value.size() + 3;
            if (en.Spell != TData::None) total += D->SpellText[en.Spell].size();
        }
    }
    QString out;
    out.reserve(total);
    for (const auto& s : D->Sections) {
        if (s.Erased) continue;
        out += u'[';
        out += s.Name;
        out += u"]\r\n";
        for (qint32 e = s.First; e != TData::None; e = entries[size_t(e)].Next) {
            const auto& en = entries[size_t(e)];
            if (en.Spell != TData::None) {
                out += D->SpellText[en.Spell];
                out += u'=';
            }
            out += en.Value;
            out += u"\r\n";
        }
        out += u"\r\n";
    }
    return out;
}

bool TVXIniFile::SaveToFile(const QString& path) const {
    return WriteFileBytes(path, EncodeIniText(ToText()));
}

QStringList TVXIniFile::SectionNames() const {
    QStringList names;
    names.reserve(D->SectionIndex.size());
    QSet<TNameRef> seen;
    for (const auto& s : D->Sections) {
        if (s.Erased) continue;
        // The set grows when the name is new, so a repeated header is listed once, in its first
        // spelling and place.
        const qsizetype before = seen.size();
        seen.insert({s.Name});
        if (seen.size() != before) names.append(s.Name);
    }
    return names;
}

QStringList TVXIniFile::KeyNames(const QString& section) const {
    QStringList names;
    const qint32 s = D->Find(section);
    if (s == TData::None) return names;
    // Class numbers stand for the names, so "Key" and "KEY" are listed once, spelled as the first.
    // The value that lookups give for it is that of the last.
    QSet<qint32> seen;
    for (qint32 e = D->Sections[size_t(s)].First; e != TData::None;
         e = D->Entries[size_t(e)].Next) {
        const qint32 spell = D->Entries[size_t(e)].Spell;
        if (spell == TData::None) continue;
        const qsizetype before = seen.size();
        seen.insert(D->SpellClass[size_t(spell)]);
        if (seen.size() != before) names.append(D->SpellText[spell]);
    }
    return names;
}

bool TVXIniFile::SectionExists(const QString& section) const {
    // A section without lines exists too; an erased one does not, as its name has left the index.
    return D->Find(section) != TData::None;
}

bool TVXIniFile::ValueExists(const QString& section, const QString& key) const {
    return D->FindEntry(section, key) != nullptr;
}

void TVXIniFile::EraseSection(const QString& section) {
    if (D->Find(section) == TData::None) return;
    D->SectionIndex.remove({section});
    // Every section of this name goes, including earlier ones that lookups do not reach; left in
    // place, they would still be written by ToText.
    for (auto& sec : D->Sections) {
        if (sec.Erased || !FoldedEqual(sec.Name, section)) continue;
        // The entries keep their slots in Entries, so emptying their values is what releases the
        // texts.
        for (qint32 e = sec.First; e != TData::None; e = D->Entries[size_t(e)].Next)
            D->Entries[size_t(e)].Value = QString();
        // The slot stays as a gap, so that the numbers of the other sections keep their meaning.
        sec = TData::TSection{};
        // Set after the assignment above, which resets the flag along with the rest.
        sec.Erased = true;
    }
}

QString TVXIniFile::ReadString(const QString& section, const QString& key,
                               const QString& def) const {
    // The value comes back as stored, quotes included. An empty value is returned as empty; def
    // stands in for a missing key.
    const auto* e = D->FindEntry(section, key);
    return e ? e->Value : def;
}

QString TVXIniFile::ReadText(const QString& section, const QString& key, const QString& def) const {
    const auto* e = D->FindEntry(section, key);
    // One outer pair of quotes is removed, which undoes what WriteText adds.
    return e ? StripQuotes(e->Value) : def;
}

qint64 TVXIniFile::ReadInt64(const QString& section, const QString& key, qint64 def) const {
    const auto* e = D->FindEntry(section, key);
    qint64 v;
    // v is read after a successful parse, so a value that is no number gives def just as a missing
    // key does.
    return e && TryParseIniInt(e->Value, v) ? v : def;
}

int TVXIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    const auto* e = D->FindEntry(section, key);
    int v;
    // The value must fit 32 bits: "4294967296" gives def, while "$FFFFFFFF" is a bit pattern and
    // gives -1.
    return e && TryParseIniInt32(e->Value, v) ? v : def;
}

bool TVXIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    const auto* e = D->FindEntry(section, key);
    qint64 v;
    // Any integer other than 0 is true. Words are not understood, so "true" gives def.
    return e && TryParseIniInt(e->Value, v) ? v != 0 : def;
}

void TVXIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // Line breaks are replaced in the section, key and value alike, since each would otherwise
    // start a new line in the saved text.
    const qint32 s = D->FindOrAdd(IniOneLine(section));
    const QString k = IniOneLine(key);
    // Looks the class up without adding a spelling; SpellOf is called when a line is really added.
    // An existing line keeps its own spelling of the key.
    const qint32 cls = D->ClassIds.value({k}, TData::None);
    const qint32 e = cls == TData::None ? TData::None : D->FindLine(s, cls);
    if (e != TData::None)
        D->Entries[size_t(e)].Value = D->Share(IniOneLine(value));
    else
        D->AddLine(s, D->SpellOf(k), IniOneLine(value));
}

void TVXIniFile::WriteText(const QString& section, const QString& key, const QString& value) {
    // The quotes protect blanks at either end from the trimming on load. Inner quotes need no
    // escape, as reading strips the outer pair alone.
    WriteString(section, key, QLatin1Char('"') + value + QLatin1Char('"'));
}

void TVXIniFile::WriteInteger(const QString& section, const QString& key, qint64 value) {
    WriteString(section, key, QString::number(value));
}

void TVXIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TryParseIniInt(const QString& text, qint64& value) {
    quint64 m;
    bool negative;
    switch (ParseInt(text, m, negative)) {
    case TIntKind::Hex:
        // Hexadecimal is taken as a 64-bit pattern, so "$FFFFFFFFFFFFFFFF" gives -1.
        value = qint64(m);
        return true;
    case TIntKind::Decimal:
        // The negative side reaches one further, to a magnitude of 2^63. On failure value is left
        // as it was.
        if (negative ? m > quint64(1) << 63 : m > quint64(INT64_MAX)) return false;
        // Subtracted while unsigned, because negating the lowest qint64 as a signed number would
        // overflow.
        value = negative ? qint64(0 - m) : qint64(m);
        return true;
    case TIntKind::None:
        break;
    }
    return false;
}

bool TryParseIniInt32(const QString& text, int& value) {
    quint64 m;
    bool negative;
    switch (ParseInt(text, m, negative)) {
    case TIntKind::Hex:
        // Eight significant digits fit: "$80000000" passes and gives -2147483648.
        if (m > 0xFFFFFFFFULL) return false;
        value = int(quint32(m));
        return true;
    case TIntKind::Decimal:
        if (negative ? m > 0x80000000ULL : m > 0x7FFFFFFFULL) return false;
        // Widened to 64 bits first, since a magnitude of 2^31 does not fit an int before it is
        // negated.
        value = negative ? int(qint64(0) - qint64(m)) : int(m);
        return true;
    case TIntKind::None:
        break;
    }
    return false;
}

QString IniOneLine(const QString& s) {
    if (!s.contains(u'\r') && !s.contains(u'\n')) return s;
    QString r = s;
    // Each character is replaced by itself, so CR LF becomes two blanks and the length stays the
    // same.
    r.replace(u'\r', u' ');
    r.replace(u'\n', u' ');
    return r;
}

QString StripQuotes(const QString& s) {
    // The size test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (s.size() >= 2 && s.front() == u'"' && s.back() == u'"') return s.mid(1, s.size() - 2);
    return s;
}

QString ReplaceText(const QString& s, const QString& f, const QString& r) {
    // An empty f would be found at every position without moving on, so the loop below would not
    // end.
    if (f.isEmpty()) return s;
    qsizetype at = s.indexOf(f, 0, Qt::CaseSensitive);
    if (at < 0) return s;
    QString out;
    qsizetype from = 0;
    while (at >= 0) {
        out += QStringView(s).mid(from, at - from);
        out += r;
        // The search goes on behind the match in s, so inserted text is not searched again:
        // replacing "aa" by "b" in "aaa" gives "ba".
        from = at + f.size();
        at = s.indexOf(f, from, Qt::CaseSensitive);
    }
    out += QStringView(s).mid(from);
    return out;
}
