/*
 * Parses INI text into sections and entries kept in file order, with hash tables beside them that
 * find a section or key without regard to case. Loading starts from fresh data and fills both; the
 * typed readers look an entry up, convert its value and fall back to the caller's default, and the
 * typed writers all end in WriteString. The tables hold positions in the vectors, so entries are
 * appended or changed in place and an erased section leaves an empty slot. Saving walks the
 * vectors, not the tables, which keeps the order and the duplicate keys.
 */
#include "VXIniFile.h"

#include "VXTextFile.h"

#include <QHash>
#include <QSet>

#include <cstring>
#include <vector>

namespace {

// Case-insensitive names without building folded copies: hashing and comparing fold one code
// point at a time (simple Unicode case folding, as QString::toCaseFolded does).
char32_t NextFolded(const QChar*& p, const QChar* end) {
    // Needs p < end on entry. ASCII is folded here without the Unicode tables; a surrogate without
    // its partner is folded as a lone code unit, so malformed text still advances and compares.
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

// Hashes the folded code points, so that names FoldedEqual treats as equal get the same hash. Both
// must keep using NextFolded, or lookups would miss names that differ in case.
size_t FoldedHash(const QString& s, size_t seed) {
    quint64 h = 0xcbf29ce484222325ULL ^ quint64(seed);
    const QChar* p = s.constData();
    const QChar* end = p + s.size();
    while (p < end) {
        h ^= NextFolded(p, end);
        h *= 0x100000001b3ULL;
    }
    return size_t(h ^ (h >> 29));
}

bool FoldedEqual(const QString& a, const QString& b) {
    // Identical spelling is the common case and needs no folding. Differing sizes do not settle
    // the answer here; the loop below decides, and both names must end together.
    if (a.size() == b.size() &&
        std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0)
        return true;
    const QChar *p = a.constData(), *pe = p + a.size();
    const QChar *q = b.constData(), *qe = q + b.size();
    while (p < pe && q < qe)
        if (NextFolded(p, pe) != NextFolded(q, qe)) return false;
    return p == pe && q == qe;
}

struct TNameRef {
    QString Name;
    bool operator==(const TNameRef& o) const { return FoldedEqual(Name, o.Name); }
};
size_t qHash(const TNameRef& k, size_t seed) {
    return FoldedHash(k.Name, seed);
}

// The section's position is part of the key, so that one table serves the keys of all sections.
struct TKeyRef {
    qsizetype Section;
    QString Key;
    bool operator==(const TKeyRef& o) const {
        return Section == o.Section && FoldedEqual(Key, o.Key);
    }
};
size_t qHash(const TKeyRef& k, size_t seed) {
    // The section goes into the seed, so that a key name repeated in many sections does not give
    // one hash for all of them.
    return FoldedHash(k.Key, seed ^ (size_t(k.Section) * 0x9E3779B97F4A7C15ULL));
}

// Blanks are every character up to U+0020, control characters and NUL included.
QStringView TrimBlanks(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// A line break inside a name or value would split the line and could forge sections and keys.
QString OneLine(const QString& s) {
    // Without a break the same string is returned, sharing its data. Each CR and each LF becomes
    // its own blank, so a CR LF pair gives two.
    if (!s.contains(u'\r') && !s.contains(u'\n')) return s;
    QString r = s;
    r.replace(u'\r', u' ');
    r.replace(u'\n', u' ');
    return r;
}

// None also covers numbers that do not fit in 64 bits.
enum class TIntKind { None, Decimal, Hex };

// Decimal gives its magnitude and sign; hexadecimal its bit pattern in magnitude.
TIntKind ParseInt(const QString& text, quint64& magnitude, bool& negative) {
    QStringView s = TrimBlanks(text);
    magnitude = 0;
    negative = false;
    if (s.isEmpty()) return TIntKind::None;
    qsizetype i = 0;
    // The prefix must come first: "-$10" takes the decimal path and is refused at the "$".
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
            // The top four bits must be free before the shift. Leading zeros do not count towards
            // the limit of 16 digits.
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
        // Tests before multiplying, so that nothing wraps: after 1844674407370955161 a digit 5
        // still fits and gives the largest 64-bit value, while a digit 6 is refused.
        if (magnitude > (~quint64(0) - d) / 10) return TIntKind::None;
        magnitude = magnitude * 10 + d;
    }
    return TIntKind::Decimal;
}

} // namespace

struct TVXIniFile::TData {
    struct TEntry {
        QString Key; // the whole line when IsPair is false
        QString Value;
        bool IsPair = true;
    };
    struct TSection {
        QString Name;
        std::vector<TEntry> Entries;
        bool Erased = false;
    };

    // An index into Sections is a section's identity in both tables, so elements must not be
    // removed or reordered.
    std::vector<TSection> Sections;
    // Holds the sections that are not erased; an erased name is absent and can be added anew.
    QHash<TNameRef, qsizetype> SectionIndex;
    QHash<TKeyRef, qsizetype> KeyIndex; // to the last entry of that key
    QSet<QString> KeyPool;              // one copy of each key spelling

    qsizetype Find(const QString& section) const { return SectionIndex.value({section}, -1); }

    qsizetype FindOrAdd(const QString& section) {
        const auto it = SectionIndex.constFind({section});
        if (it != SectionIndex.constEnd()) return *it;
        Sections.push_back({section, {}, false});
        const qsizetype n = qsizetype(Sections.size()) - 1;
        SectionIndex.insert({section}, n);
        return n;
    }

    const TEntry* FindEntry(const QString& section, const QString& key) const {
        const qsizetype s = Find(section);
        if (s < 0) return nullptr;
        const auto it = KeyIndex.constFind({s, key});
        return it == KeyIndex.constEnd() ? nullptr : &Sections[size_t(s)].Entries[size_t(*it)];
    }

    // Matches exact spelling, unlike the lookups, so "Key" and "KEY" keep separate copies and each
    // line is written back as it was read.
    QString Intern(const QString& key) {
        const auto it = KeyPool.constFind(key);
        return it != KeyPool.constEnd() ? *it : *KeyPool.insert(key);
    }

    // Appends a key line; it becomes the one that reads and writes find.
    void AddPair(qsizetype s, const QString& key, const QString& value) {
        auto& entries = Sections[size_t(s)].Entries;
        const QString k = Intern(key);
        entries.push_back({k, value, true});
        // Inserting over an equal key replaces the position, which is how the last duplicate wins
        // while the earlier entries stay in the vector.
        KeyIndex.insert({s, k}, qsizetype(entries.size()) - 1);
    }
};

TVXIniFile::TVXIniFile() : D(std::make_unique<TData>()) {}
TVXIniFile::~TVXIniFile() = default;

void TVXIniFile::Clear() {
    D = std::make_unique<TData>();
}

bool TVXIniFile::LoadFromFile(const QString& path) {
    Clear();
    QString text;
    {
        // The inner block frees the raw bytes before parsing builds the entries.
        QByteArray bytes;
        if (!ReadFileBytes(path, bytes)) return false;
        text = DecodeIniText(bytes);
    }
    LoadFromText(text);
    return true;
}

void TVXIniFile::LoadFromText(const QString& text) {
    Clear();
    const QChar* data = text.constData();
    const qsizetype n = text.size();
    qsizetype section = -1;
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && data[end] != u'\r' && data[end] != u'\n')
            ++end;
        const QStringView line = TrimBlanks(QStringView(data + pos, end - pos));
        // Steps over CR LF as one break: in "a\r\nb" the first line ends at 1 and the next starts
        // at 3. On a last line without a break pos passes n, which ends the loop.
        pos = end + ((end + 1 < n && data[end] == u'\r' && data[end + 1] == u'\n') ? 2 : 1);

        // Blank lines and comments are not stored, so saving after a load drops them.
        if (line.isEmpty() || line[0] == u';') continue;
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
            // A repeated header continues the section already there, so its entries join the
            // earlier ones.
            section = D->FindOrAdd(TrimBlanks(line.mid(1, line.size() - 2)).toString());
            continue;
        }
        // Lines before the first header belong to no section and are dropped.
        if (section < 0) continue;
        // The first "=" splits the line: "a=b=c" gives key "a" and value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            // Kept so that saving writes it back, but not indexed, so no key lookup finds it.
            D->Sections[size_t(section)].Entries.push_back({line.toString(), QString(), false});
            continue;
        }
        D->AddPair(section, TrimBlanks(line.left(eq)).toString(),
                   TrimBlanks(line.mid(eq + 1)).toString());
    }
}

QString TVXIniFile::ToText() const {
    qsizetype total = 0;
    for (const auto& s : D->Sections) {
        if (s.Erased) continue;
        // Six for the brackets, the line end after them and the closing empty line; below, three
        // for "=" and CR LF. A line without "=" makes the estimate one too large, which does no
        // harm.
        total += s.Name.size() + 6;
        for (const auto& e : s.Entries)
            total += e.Key.size() + e.Value.size() + 3;
    }
    QString out;
    out.reserve(total);
    for (const auto& s : D->Sections) {
        if (s.Erased) continue;
        out += u'[';
        out += s.Name;
        out += u"]\r\n";
        for (const auto& e : s.Entries) {
            out += e.Key;
            if (e.IsPair) {
                out += u'=';
                out += e.Value;
            }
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
    for (const auto& s : D->Sections)
        if (!s.Erased) names.append(s.Name);
    return names;
}

QStringList TVXIniFile::KeyNames(const QString& section) const {
    QStringList names;
    const qsizetype s = D->Find(section);
    if (s < 0) return names;
    QSet<TNameRef> seen;
    for (const auto& e : D->Sections[size_t(s)].Entries) {
        if (!e.IsPair) continue;
        // The set grows only for a name not seen yet, so duplicates are listed once, in the place
        // and spelling of the first, though reading gives the value of the last.
        const qsizetype before = seen.size();
        seen.insert({e.Key});
        if (seen.size() != before) names.append(e.Key);
    }
    return names;
}

bool TVXIniFile::SectionExists(const QString& section) const {
    return D->Find(section) >= 0;
}

bool TVXIniFile::ValueExists(const QString& section, const QString& key) const {
    return D->FindEntry(section, key) != nullptr;
}

void TVXIniFile::EraseSection(const QString& section) {
    const qsizetype s = D->Find(section);
    if (s < 0) return;
    auto& sec = D->Sections[size_t(s)];
    // The index entries must go before the slot is emptied, since the keys are read from it. A
    // duplicate key is removed twice, the second time without effect.
    for (const auto& e : sec.Entries)
        if (e.IsPair) D->KeyIndex.remove({s, e.Key});
    D->SectionIndex.remove({section});
    // The slot stays as a gap, so that the indices of the other sections keep their meaning.
    sec = TData::TSection{QString(), {}, true};
}

QString TVXIniFile::ReadString(const QString& section, const QString& key,
                               const QString& def) const {
    const auto* e = D->FindEntry(section, key);
    return e ? e->Value : def;
}

QString TVXIniFile::ReadText(const QString& section, const QString& key, const QString& def) const {
    const auto* e = D->FindEntry(section, key);
    return e ? StripQuotes(e->Value) : def;
}

qint64 TVXIniFile::ReadInt64(const QString& section, const QString& key, qint64 def) const {
    const auto* e = D->FindEntry(section, key);
    qint64 v;
    return e && TryParseIniInt(e->Value, v) ? v : def;
}

int TVXIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    const auto* e = D->FindEntry(section, key);
    int v;
    // A number outside the range of int gives def too, rather than being cut to 32 bits.
    return e && TryParseIniInt32(e->Value, v) ? v : def;
}

bool TVXIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    const auto* e = D->FindEntry(section, key);
    qint64 v;
    // Any nonzero number is true; words such as "true" are no number and give def.
    return e && TryParseIniInt(e->Value, v) ? v != 0 : def;
}

void TVXIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // Names are cleaned before the lookup, so that a name with a line break finds the entry an
    // earlier write stored under its cleaned form. A missing section is added at the end.
    const qsizetype s = D->FindOrAdd(OneLine(section));
    const QString k = OneLine(key);
    const auto it = D->KeyIndex.constFind({s, k});
    // An existing entry keeps its place and key spelling and only its value changes; with
    // duplicates that is the last one.
    if (it != D->KeyIndex.constEnd())
        D->Sections[size_t(s)].Entries[size_t(*it)].Value = OneLine(value);
    else
        D->AddPair(s, k, OneLine(value));
}

void TVXIniFile::WriteText(const QString& section, const QString& key, const QString& value) {
    // The quotes keep blanks at the ends of the value through the trimming on load; ReadText takes
    // this one pair off again, and quotes inside stay as they are.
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
        // Hexadecimal is a bit pattern: sixteen F digits give -1.
        value = qint64(m);
        return true;
    case TIntKind::Decimal:
        // The negative side reaches one further, to 2^63. Negating in unsigned arithmetic keeps
        // that value from overflowing.
        if (negative ? m > quint64(1) << 63 : m > quint64(INT64_MAX)) return false;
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
        // Eight significant digits at most, again as a bit pattern: "$FFFFFFFF" gives -1, while
        // the decimal 4294967295 is refused below.
        if (m > 0xFFFFFFFFULL) return false;
        value = int(quint32(m));
        return true;
    case TIntKind::Decimal:
        if (negative ? m > 0x80000000ULL : m > 0x7FFFFFFFULL) return false;
        // Negated in 64 bits, since 2147483648 itself does not fit an int.
        value = negative ? int(qint64(0) - qint64(m)) : int(m);
        return true;
    case TIntKind::None:
        break;
    }
    return false;
}

QString StripQuotes(const QString& s) {
    // The size test keeps a lone quote from counting as both ends.
    if (s.size() >= 2 && s.front() == u'"' && s.back() == u'"') return s.mid(1, s.size() - 2);
    return s;
}

QString ReplaceText(const QString& s, const QString& f, const QString& r) {
    // An empty f would match without moving forward, and the loop would not end.
    if (f.isEmpty()) return s;
    qsizetype at = s.indexOf(f, 0, Qt::CaseSensitive);
    if (at < 0) return s;
    QString out;
    qsizetype from = 0;
    while (at >= 0) {
        out += QStringView(s).mid(from, at - from);
        out += r;
        // The search resumes in s behind the match, so matches do not overlap: "aaa" with "aa"
        // replaced by "a" gives "aa", the second "a" being the copied tail.
        from = at + f.size();
        at = s.indexOf(f, from, Qt::CaseSensitive);
    }
    out += QStringView(s).mid(from);
    return out;
}
