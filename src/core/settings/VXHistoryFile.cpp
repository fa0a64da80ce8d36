#include "VXHistoryFile.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

constexpr char16_t ReplacementChar = 0xFFFD;

// The lines of the text as it comes, piece by piece; only the kept lines are held.
class TLineCollector {
public:
    TLineCollector(QStringList& lines, qsizetype keep) : FLines(lines), FKeep(keep) {}

    bool Full() const { return FLines.size() >= FKeep; }

    void Add(const char16_t* p, qsizetype n) {
        for (qsizetype i = 0; i < n && !Full(); ++i) {
            const char16_t c = p[i];
            if (FAfterCr && c == u'\n') {
                FAfterCr = false;
                continue;
            }
            FAfterCr = c == u'\r';
            if (c == u'\r' || c == u'\n') {
                EndLine();
                continue;
            }
            FStarted = true;
            if (FLine.size() <= VXMaxHistoryEntryChars) FLine.append(QChar(c));
        }
    }

    // The end of the text: a line without its break still counts.
    void Finish() {
        if (FStarted && !Full()) EndLine();
    }

private:
    void EndLine() {
        if (FLine.size() <= VXMaxHistoryEntryChars) FLines.append(FLine);
        FLine.clear();
        FStarted = false;
    }

    QStringList& FLines;
    qsizetype FKeep;
    QString FLine;
    bool FStarted = false; // a line without its break has begun
    bool FAfterCr = false;
};

bool ReadUtf16(QFile& file, bool bigEndian, QStringList& lines, qsizetype keep) {
    TLineCollector collector(lines, keep);
    constexpr qsizetype Block = 1 << 16;
    std::vector<char> bytes(Block + 1);
    std::vector<char16_t> units(Block / 2 + 1);
    qsizetype carry = 0; // an odd byte left from the block before
    while (!collector.Full()) {
        const qint64 got = file.read(bytes.data() + carry, Block);
        if (got < 0) return false;
        const qsizetype have = carry + qsizetype(got);
        const qsizetype n = have / 2;
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        for (qsizetype i = 0; i < n; ++i)
            units[size_t(i)] = bigEndian ? char16_t(b[2 * i] << 8 | b[2 * i + 1])
                                         : char16_t(b[2 * i + 1] << 8 | b[2 * i]);
        collector.Add(units.data(), n);
        carry = have % 2;
        if (carry) bytes[0] = bytes[size_t(have - 1)];
        if (got == 0) {
            // A text of an odd number of bytes ends in a replacement character.
            if (carry) collector.Add(&ReplacementChar, 1);
            break;
        }
    }
    collector.Finish();
    return true;
}

// Without a UTF-16 mark: UTF-8 or code page 932, decided over the whole file as the INI-form
// files are, then the kept lines decoded.
bool ReadNarrow(const QString& path, qint64 maxBytes, QStringList& lines, qsizetype keep) {
    // A longer line decodes to more characters than an entry may hold.
    TVXLineReader reader(3 * VXMaxHistoryEntryChars + 3);
    if (!reader.Open(path, maxBytes)) return false;
    QByteArrayView line;
    bool cut = false;
    bool mark = false;
    TVXUtf8Count count;
    for (qint64 n = 0; reader.Next(line, cut); ++n) {
        if (n == 0 && line.startsWith("\xEF\xBB\xBF")) {
            mark = true;
            break;
        }
        count.Add(line.data(), line.size());
    }
    if (reader.Failed() || !reader.Rewind()) return false;
    // The mark alone is an empty text, no empty line.
    if (mark && QFileInfo(path).size() == 3) return true;
    const bool utf8 = mark || count.ReadsAsUtf8();
    TVXTextDecoder decoder(utf8);
    for (qint64 n = 0; lines.size() < keep && reader.Next(line, cut); ++n) {
        if (n == 0 && mark) line = line.sliced(3);
        if (cut) continue;
        QString text = decoder.Decode(line.data(), line.size());
        // Decoding UTF-8 drops a mark at the start of what it is given; inside the file that is
        // a character of the line.
        if (utf8 && n > 0 && line.startsWith("\xEF\xBB\xBF")) text.prepend(QChar(0xFEFF));
        if (text.size() <= VXMaxHistoryEntryChars) lines.append(std::move(text));
    }
    return !reader.Failed();
}

} // namespace

bool ReadHistoryFile(const QString& path, QStringList& lines, qint64 maxBytes, qsizetype keep) {
    lines.clear();
    QFile file;
    if (!VXOpenRegularFile(file, path) || file.size() > maxBytes) return false;
    char mark[2] = {};
    const qint64 got = file.read(mark, 2);
    if (got < 0) return false;
    bool ok;
    if (got == 2 && mark[0] == '\xFF' && mark[1] == '\xFE')
        ok = ReadUtf16(file, false, lines, keep);
    else if (got == 2 && mark[0] == '\xFE' && mark[1] == '\xFF')
        ok = ReadUtf16(file, true, lines, keep);
    else {
        file.close();
        ok = ReadNarrow(path, maxBytes, lines, keep);
    }
    if (!ok) lines.clear();
    return ok;
}
