// Text files: encodings, byte-order marks, line splitting and whole-file helpers.
#include "TestSupport.h"
#include "VXTextFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Without n the bytes end at the first NUL, as in any C string. Data with zero bytes inside, such
// as UTF-16, must give its length, not counting the literal's own terminator.
QByteArray B(const char* s, qsizetype n = -1) {
    return n < 0 ? QByteArray(s) : QByteArray(s, n);
}

struct TDecodeCase {
    const char* Name;
    QByteArray Bytes;
    QString Text;
};

} // namespace

// UTF-8 is taken when the bytes have its mark or are valid as UTF-8, otherwise code page 932. Some
// literals are split because a hex escape takes every hex digit after it: "\x80a" would be read as
// one escape, not as 0x80 and the letter a.
TEST(TextFile, DecodeIniTextPicksUtf8OrCp932) {
    const TDecodeCase cases[] = {
        {"ascii", B("a=1\r\n"), u"a=1\r\n"_qs},
        {"utf8 with mark", B("\xEF\xBB\xBF\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"), u"テスト"_qs},
        {"utf8 without mark", B("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"), u"テスト"_qs},
        {"cp932", B("\x83\x65\x83\x58\x83\x67"), u"テスト"_qs},
        {"cp932 path keeps backslash", B("C:\\\x83\x65\\a"), u"C:\\テ\\a"_qs},
        {"cp932 half-width kana", B("\xB1\x83\x65"), u"ｱテ"_qs},
        {"invalid bytes become U+FFFD, rest goes on",
         B("\x80"
           "a\xFD"
           "b"),
         u"\uFFFDa\uFFFDb"_qs},
        {"truncated double byte at end", B("a\x83"), u"a\uFFFD"_qs},
        {"lead byte before a line end",
         B("\x83\n"
           "b"),
         u"\uFFFD\nb"_qs},
        {"mark then invalid utf8",
         B("\xEF\xBB\xBF\xFF"
           "a"),
         u"\uFFFDa"_qs},
        {"NUL bytes kept", B("a\0b", 3), QString::fromUtf16(u"a\0b", 3)},
        {"empty", B(""), QString()},
    };
    // In the line-end case 0x83 asks for a second byte, but the line feed is no valid one. It must
    // stay in the text, or two lines would run together.
    for (const auto& c : cases)
        EXPECT_EQ(DecodeIniText(c.Bytes), c.Text) << c.Name;
}

TEST(TextFile, Cp932EncodeAndDecode) {
    // The sample holds awkward characters: the second byte of 表 is 0x5C, the same as a backslash,
    // ① is an extension that plain Shift_JIS lacks, and the half-width ｱ takes a single byte.
    const QString japanese = u"テスト表示～①ｱ\\~abc"_qs;
    EXPECT_EQ(EncodeCp932(u"テスト"_qs), B("\x83\x65\x83\x58\x83\x67"));
    EXPECT_EQ(DecodeCp932(EncodeCp932(japanese)), japanese);
    // One "?" per character the code page cannot hold, surrogate pairs and lone halves too.
    EXPECT_EQ(EncodeCp932(u"a€b😀c"_qs), B("a?b?c"));
    // A lone high half stands once before another character and once at the very end, so the
    // search for its partner must neither swallow the x nor run past the text.
    EXPECT_EQ(EncodeCp932(QString(QChar(0xD800)) + u"x"_qs), B("?x"));
    EXPECT_EQ(EncodeCp932(u"x"_qs + QChar(0xD800)), B("x?"));
    EXPECT_EQ(EncodeCp932(QString()), QByteArray());
    // Long texts are converted piecewise; no character may be cut at a piece's end.
    for (const QString& lead : {u""_qs, u"a"_qs}) {
        // The leading "a" shifts what follows by one position. A piece boundary that falls between
        // two characters in one run therefore falls inside one in the other, for the two-byte kana
        // as well as for the surrogate pairs.
        const QString kana = lead + u"テ"_qs.repeated(700);
        EXPECT_EQ(DecodeCp932(EncodeCp932(kana)), kana);
        EXPECT_EQ(EncodeCp932(lead + u"😀"_qs.repeated(300)),
                  lead.toLatin1() + QByteArray(300, '?'));
    }
}

// The mark decides the byte order: FF FE then 3D D8 00 DE reads as D83D DE00, one surrogate pair.
// Without a mark, UTF-8 is tried before code page 932. A byte left over after the last whole unit
// becomes one U+FFFD instead of vanishing.
TEST(TextFile, DecodeBomTextDetectsAllFourKinds) {
    const TDecodeCase cases[] = {
        {"utf16 le",
         B("\xFF\xFE"
           "a\0\xC6\x30",
           6),
         u"aテ"_qs},
        {"utf16 be", B("\xFE\xFF\0a\x30\xC6", 6), u"aテ"_qs},
        {"utf16 le surrogate pair", B("\xFF\xFE\x3D\xD8\x00\xDE", 6), u"😀"_qs},
        {"utf8 mark", B("\xEF\xBB\xBF\xE3\x83\x86"), u"テ"_qs},
        {"no mark, utf8", B("\xE3\x83\x86"), u"テ"_qs},
        {"no mark, cp932", B("\x83\x65"), u"テ"_qs},
        {"odd byte count",
         B("\xFF\xFE"
           "a\0b",
           5),
         u"a\uFFFD"_qs},
        {"mark only", B("\xFF\xFE"), QString()},
        {"mark and one byte",
         B("\xFE\xFF"
           "a"),
         u"\uFFFD"_qs},
        {"empty", B(""), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeBomText(c.Bytes), c.Text) << c.Name;
}

// A line end closes a line and does not open another, so "a\r\n" is one line and "\r\n" is one
// empty line. CR LF counts as one end, but LF CR as two: "a\n\rb" has an empty line in the middle.
TEST(TextFile, SplitTextLines) {
    const struct {
        QString Text;
        QStringList Lines;
    } cases[] = {
        {u""_qs, {}},
        {u"a"_qs, {u"a"_qs}},
        {u"a\r\n"_qs, {u"a"_qs}},
        {u"a\r\nb"_qs, {u"a"_qs, u"b"_qs}},
        {u"a\rb\nc\r\nd"_qs, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}},
        {u"a\r\n\r\nb\r\n"_qs, {u"a"_qs, u""_qs, u"b"_qs}},
        {u"\r\n"_qs, {u""_qs}},
        {u"\n\n"_qs, {u""_qs, u""_qs}},
        {u"a\r\r\nb"_qs, {u"a"_qs, u""_qs, u"b"_qs}},
        {u"a\n\rb"_qs, {u"a"_qs, u""_qs, u"b"_qs}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitTextLines(c.Text), c.Lines) << c.Text.toStdString();
}

TEST(TextFile, Utf16LinesWrittenLittleEndianWithMarkAndReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"h.txt"_qs);
    const QStringList lines{u"ab"_qs, u""_qs, u"テ😀"_qs};
    ASSERT_TRUE(WriteUtf16Lines(path, lines));
    // The 24 bytes are 2 for the mark, 8 for "ab" and its line end, 4 for the empty line, and 10
    // for テ, the surrogate pair and the last line end.
    EXPECT_EQ(ReadTestFile(path), B("\xFF\xFE"
                                    "a\0b\0\r\0\n\0"
                                    "\r\0\n\0"
                                    "\xC6\x30\x3D\xD8\x00\xDE\r\0\n\0",
                                    24));
    QStringList back;
    ASSERT_TRUE(ReadUtf16Lines(path, back));
    EXPECT_EQ(back, lines);

    // Files of other tools: big-endian, UTF-8 with mark, code page 932 without one.
    WriteTestFile(path, B("\xFE\xFF\0x\0\r\0y", 8));
    // The list still holds the lines of the previous read. Equality below shows that a read
    // replaces them instead of appending.
    ASSERT_TRUE(ReadUtf16Lines(path, back));
    EXPECT_EQ(back, (QStringList{u"x"_qs, u"y"_qs}));
    WriteTestFile(path, B("\xEF\xBB\xBF"
                          "C:\\a\r\n\xE3\x83\x86\n"));
    ASSERT_TRUE(ReadUtf16Lines(path, back));
    EXPECT_EQ(back, (QStringList{u"C:\\a"_qs, u"テ"_qs}));
    WriteTestFile(path, B("\x83\x65\x83\x58\x83\x67\r\nz"));
    ASSERT_TRUE(ReadUtf16Lines(path, back));
    EXPECT_EQ(back, (QStringList{u"テスト"_qs, u"z"_qs}));
}

TEST(TextFile, IniTextLinesAreUtf8WithCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.ini"_qs);
    ASSERT_TRUE(WriteIniTextLines(path, {u"Left=1"_qs, u"名=テ"_qs, u""_qs}));
    // No mark is written, and the last line gets its CR LF too. Without that, the empty third line
    // would be lost on reading back.
    EXPECT_EQ(ReadTestFile(path), B("Left=1\r\n\xE5\x90\x8D=\xE3\x83\x86\r\n\r\n"));
    QStringList back;
    ASSERT_TRUE(ReadIniTextLines(path, back));
    EXPECT_EQ(back, (QStringList{u"Left=1"_qs, u"名=テ"_qs, u""_qs}));

    WriteTestFile(path, B("Act_frame_Rename=F2\r\n\x83\x65=1"));
    // The encoding is chosen for the whole file: the first line alone would pass as UTF-8, but the
    // 0x83 in the second makes all of it code page 932.
    ASSERT_TRUE(ReadIniTextLines(path, back));
    EXPECT_EQ(back, (QStringList{u"Act_frame_Rename=F2"_qs, u"テ=1"_qs}));
}

TEST(TextFile, ReadFileBytesFailures) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"f.bin"_qs);
    WriteTestFile(path, QByteArray(100, 'x'));
    QByteArray bytes("old");
    // The cap is inclusive: 100 bytes pass with a cap of 100 and fail with 99. A failed read also
    // empties the output, so a caller never sees old or partial content.
    EXPECT_TRUE(ReadFileBytes(path, bytes, 100));
    EXPECT_EQ(bytes.size(), 100);
    EXPECT_FALSE(ReadFileBytes(path, bytes, 99)); // over the cap
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_FALSE(ReadFileBytes(dir.filePath(u"missing"_qs), bytes));
    EXPECT_FALSE(ReadFileBytes(dir.path(), bytes)); // a folder
    EXPECT_FALSE(ReadFileBytes(QString(), bytes));
    QStringList lines{u"kept?"_qs};
    EXPECT_FALSE(ReadUtf16Lines(dir.filePath(u"missing"_qs), lines));
    EXPECT_TRUE(lines.isEmpty());
}

TEST(TextFile, WriteFileBytesReplacesWholeFileOrFailsCleanly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"f.txt"_qs);
    ASSERT_TRUE(WriteFileBytes(path, QByteArray(1000, 'a')));
    ASSERT_TRUE(WriteFileBytes(path, B("short")));
    EXPECT_EQ(ReadTestFile(path), B("short")); // no tail of the longer old content

    EXPECT_FALSE(WriteFileBytes(dir.filePath(u"no/such/dir/f.txt"_qs), B("x")));
    EXPECT_FALSE(QDir(dir.filePath(u"no"_qs)).exists());       // no folder is created
    EXPECT_FALSE(WriteFileBytes(path + u"/child"_qs, B("x"))); // parent is a file
    EXPECT_FALSE(WriteFileBytes(dir.path(), B("x")));          // target is a folder
    EXPECT_FALSE(WriteUtf16Lines(dir.filePath(u"no/h.txt"_qs), {u"a"_qs}));
    // Checked after the failed writes, one of which used this file as a parent folder: a failure
    // must leave existing content as it was.
    EXPECT_EQ(ReadTestFile(path), B("short"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"f.txt"_qs}); // no temp left
}

TEST(TextFile, HostileBytes) {
    // A 10 MB line with an invalid byte at its end goes the code page 932 way in one pass.
    QByteArray big(10 * 1024 * 1024, 'v');
    big.append('\xFF');
    const QString text = DecodeIniText(big);
    // Each byte, the bad one included, gives exactly one character, so nothing is dropped. The
    // size is asserted because the next line needs a text that is not empty.
    ASSERT_EQ(text.size(), big.size());
    EXPECT_EQ(text.back(), QChar(0xFFFD));
    EXPECT_EQ(SplitTextLines(text).size(), 1);

    // Lone CRs, NULs and invalid bytes all read as lines without loss of the valid parts.
    const QStringList lines = SplitTextLines(DecodeBomText(B("a\rb\0c\r\xFF\r\n", 9)));
    EXPECT_EQ(lines, (QStringList{u"a"_qs, QString::fromUtf16(u"b\0c", 3), u"\uFFFD"_qs}));

    // Every byte value once, in both byte orders: decoding never stops early.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // The 256 bytes make 128 units, some of them surrogate halves without a partner, and each must
    // still count as one. With the extra x below, the odd byte adds a replacement character,
    // giving 129.
    EXPECT_EQ(DecodeBomText(B("\xFF\xFE") + all).size(), 128);
    EXPECT_EQ(DecodeBomText(B("\xFE\xFF") + all + 'x').size(), 129);
    EXPECT_FALSE(DecodeIniText(all).isEmpty());
    EXPECT_FALSE(DecodeCp932(all + all).isEmpty());
}
