// The INI layer: reading rules, value encodings, writer order and update, bad input, and the
// files of plain name=value lines.
#include "TestSupport.h"
#include "VXIniFile.h"
#include "VXIniPairs.h"
#include "VXTextFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>

namespace {

// A hand-written file with everything the reader must cope with.
const QString HandWritten = u"junk=before the first section\r\n"
                            "[Form]\r\n"
                            "  Left = 200  \r\n"
                            "left=201\r\n"
                            "Top=$10\r\n"
                            "Width=0x20\n"
                            "Height=0X30\r"
                            ";Comment=5\r\n"
                            "\t; Indented=6\r\n"
                            "\r\n"
                            "NoEqualsLine\r\n"
                            "Bad=12abc\r\n"
                            "Neg=-7\r\n"
                            "Big=4294967296\r\n"
                            "Hex32=0xFFFFFFFF\r\n"
                            "=77\r\n"
                            "Eq=a=b\r\n"
                            "[ show ]\r\n"
                            "ItemList=3\r\n"
                            "OnlyFirst=1\r\n"
                            "[SHOW]\r\n"
                            "ItemList=0\r\n"
                            "[Empty]\r\n"_qs;

} // namespace

// The default -999 stands in the table for a value that is missing as well as for one that cannot
// be read as a 32-bit number, since ReadInteger answers both the same way.
TEST(IniFile, ReadingRules) {
    TVXIniFile ini;
    ini.LoadFromText(HandWritten);
    const struct {
        const char* Section;
        const char* Key;
        int Value; // -999 is the default, given when the key reads as missing
    } ints[] = {
        {"Form", "Left", 201},     // the last of two keys that differ in case
        {"FORM", "LEFT", 201},     // sections and keys match without regard to case
        {"form", "top", 16},       // "$"
        {"Form", "Width", 32},     // "0x", LF line end
        {"Form", "Height", 48},    // "0X", lone CR line end
        {"Form", "Comment", -999}, // comment lines are skipped
        {"Form", "Indented", -999},
        {"Form", "NoEqualsLine", -999},
        {"Form", "Bad", -999},
        {"Form", "Neg", -7},
        {"Form", "Big", -999},       // out of the 32-bit range
        {"Form", "Hex32", -1},       // the 32-bit pattern
        {"Form", "", 77},            // the empty key of a line that begins with "="
        {"Show", "ItemList", 0},     // a repeated section is read from its last occurrence
        {"show", "OnlyFirst", -999}, // ... and only from there
        {"", "junk", -999},          // lines before the first section are ignored
        {"Missing", "Left", -999},
        {"Empty", "Left", -999},
    };
    for (const auto& c : ints)
        EXPECT_EQ(ini.ReadInteger(QString::fromUtf8(c.Section), QString::fromUtf8(c.Key), -999),
                  c.Value)
            << c.Section << "/" << c.Key;

    // 4294967296 is 2^32: one above what 32 bits hold, so ReadInteger gave the default for the
    // same text that is read in full here.
    EXPECT_EQ(ini.ReadInt64(u"Form"_qs, u"Big"_qs, 0), 4294967296LL);
    // Only the first "=" separates key and value; later ones belong to the value.
    EXPECT_EQ(ini.ReadString(u"Form"_qs, u"Eq"_qs, {}), u"a=b"_qs);
    EXPECT_EQ(ini.ReadString(u"Form"_qs, u"Left"_qs, {}), u"201"_qs);
    EXPECT_EQ(ini.ReadString(u"Form"_qs, u"Missing"_qs, u"def"_qs), u"def"_qs);
    EXPECT_FALSE(ini.ReadBool(u"Show"_qs, u"ItemList"_qs, true));
    // "12abc" is no number, so the default comes back, while any number other than 0 counts as
    // true, as -7 does below.
    EXPECT_TRUE(ini.ReadBool(u"Form"_qs, u"Bad"_qs, true));
    EXPECT_TRUE(ini.ReadBool(u"Form"_qs, u"Neg"_qs, false));
    EXPECT_TRUE(ini.ValueExists(u"form"_qs, u"EQ"_qs));
    EXPECT_FALSE(ini.ValueExists(u"Form"_qs, u"NoEqualsLine"_qs));
    EXPECT_TRUE(ini.SectionExists(u"empty"_qs));
    // The line before the first section does not make a section with an empty name.
    EXPECT_FALSE(ini.SectionExists(u""_qs));

    // A repeated section is named once, where and as it was first written; its keys are those of
    // its last occurrence. Keys keep their first spelling.
    EXPECT_EQ(ini.SectionNames(), (QStringList{u"Form"_qs, u"show"_qs, u"Empty"_qs}));
    // Ten names: the two spellings of "Left" give one, the comments and the line without "=" give
    // none, and the empty key counts as a name.
    EXPECT_EQ(ini.KeyNames(u"FORM"_qs),
              (QStringList{u"Left"_qs, u"Top"_qs, u"Width"_qs, u"Height"_qs, u"Bad"_qs, u"Neg"_qs,
                           u"Big"_qs, u"Hex32"_qs, u""_qs, u"Eq"_qs}));
    EXPECT_EQ(ini.KeyNames(u"Show"_qs), QStringList{u"ItemList"_qs});
    EXPECT_TRUE(ini.KeyNames(u"Empty"_qs).isEmpty());
}

// Writing changes single lines and leaves the others in their order. ToText then normalises the
// layout: blanks around keys and values go, line ends become CR LF, and one blank line closes each
// section. Lines without "=" inside a section are kept, but comments and whatever stood before the
// first section are not.
TEST(IniFile, WriterUpdatesTheLastOccurrenceAndDropsComments) {
    TVXIniFile ini;
    ini.LoadFromText(HandWritten);
    // Replaces the value of "left=201", the last match. The line keeps its own spelling, so it
    // becomes "left=5", not "LEFT=5", and "Left=200" stays.
    ini.WriteInteger(u"form"_qs, u"LEFT"_qs, 5);
    ini.WriteInteger(u"Form"_qs, u"top"_qs, 9);
    ini.WriteBool(u"New"_qs, u"On"_qs, true);
    // The key is new, so it is appended to the last "show" section, the one that reading uses. In
    // the earlier one it would not be found again.
    ini.WriteString(u"show"_qs, u"FrameList"_qs, u"1"_qs);
    EXPECT_EQ(ini.ReadInteger(u"Form"_qs, u"Left"_qs, 0), 5);
    // The earlier occurrence of "show" stays as it was, in its place.
    EXPECT_EQ(ini.ToText(), u"[Form]\r\n"
                            "Left=200\r\n"
                            "left=5\r\n"
                            "Top=9\r\n"
                            "Width=0x20\r\n"
                            "Height=0X30\r\n"
                            "NoEqualsLine\r\n"
                            "Bad=12abc\r\n"
                            "Neg=-7\r\n"
                            "Big=4294967296\r\n"
                            "Hex32=0xFFFFFFFF\r\n"
                            "=77\r\n"
                            "Eq=a=b\r\n"
                            "\r\n"
                            "[show]\r\n"
                            "ItemList=3\r\n"
                            "OnlyFirst=1\r\n"
                            "\r\n"
                            "[SHOW]\r\n"
                            "ItemList=0\r\n"
                            "FrameList=1\r\n"
                            "\r\n"
                            "[Empty]\r\n"
                            "\r\n"
                            "[New]\r\n"
                            "On=1\r\n"
                            "\r\n"_qs);
}

// Small sections are scanned, large ones hashed: both must follow the same rules.
TEST(IniFile, SmallAndLargeSectionsFollowTheSameRules) {
    // 3 keys make a small section and 40 a large one; a change to the limit between the two ways
    // of lookup must leave one count on each side.
    for (const int keys : {3, 40}) {
        QString text = u"[S]\n"_qs;
        for (int i = 0; i < keys; ++i)
            text += u"Key%1=%1\nraw line %1\n"_qs.arg(i);
        text += u"KEY1=first dup\nkey1=last dup\n[T]\nx=1\n"_qs;
        TVXIniFile ini;
        ini.LoadFromText(text);
        // Key 1 is left out because the two lines added above override it; it is checked by itself
        // below.
        for (int i = 0; i < keys; ++i)
            if (i != 1) {
                EXPECT_EQ(ini.ReadInteger(u"s"_qs, u"kEY%1"_qs.arg(i), -1), i) << keys;
            }
        EXPECT_EQ(ini.ReadString(u"S"_qs, u"Key1"_qs, {}), u"last dup"_qs) << keys;
        EXPECT_FALSE(ini.ValueExists(u"S"_qs, u"raw line 0"_qs)) << keys;
        // The two repeats of Key1 add no name and neither do the raw lines, so the count is that
        // of the loop.
        EXPECT_EQ(ini.KeyNames(u"S"_qs).size(), keys) << keys;

        ini.WriteString(u"S"_qs, u"key1"_qs, u"new"_qs); // replaces the last occurrence
        ini.WriteString(u"S"_qs, u"Added"_qs, u"a"_qs);  // appended after all lines
        const QStringList lines = SplitTextLines(ini.ToText());
        EXPECT_EQ(lines.count(u"KEY1=first dup"_qs), 1) << keys;
        EXPECT_EQ(lines.count(u"key1=new"_qs), 1) << keys;
        // "key1" was the last line of S, so the appended key must follow it directly. It may not
        // slip behind the header of T, nor may it disturb the lookup of x there.
        EXPECT_EQ(lines.at(lines.indexOf(u"key1=new"_qs) + 1), u"Added=a"_qs) << keys;
        EXPECT_EQ(ini.ReadString(u"s"_qs, u"ADDED"_qs, {}), u"a"_qs) << keys;
        EXPECT_EQ(ini.ReadInteger(u"T"_qs, u"x"_qs, 0), 1) << keys;
    }
}

// Sections stand in the order of their first write and keys in the order within their section.
// ItemCount, written after Item_1 was begun, still goes up into KVT. WriteText puts quotes around
// its value, and WriteBool writes 0 or 1.
TEST(IniFile, WriterOrderAndEncodings) {
    TVXIniFile ini;
    ini.WriteInteger(u"KVT"_qs, u"FrameCount"_qs, 2);
    ini.WriteText(u"Frame_1"_qs, u"Name"_qs, u"a"_qs);
    ini.WriteBool(u"Frame_1"_qs, u"Visible"_qs, false);
    ini.WriteInteger(u"Item_1"_qs, u"TrColor"_qs, -16777216);
    ini.WriteInteger(u"KVT"_qs, u"ItemCount"_qs, 1);
    ini.WriteInteger(u"KVT"_qs, u"FrameCount"_qs, 3); // replaced in place
    EXPECT_EQ(ini.ToText(), u"[KVT]\r\nFrameCount=3\r\nItemCount=1\r\n\r\n"
                            "[Frame_1]\r\nName=\"a\"\r\nVisible=0\r\n\r\n"
                            "[Item_1]\r\nTrColor=-16777216\r\n\r\n"_qs);
    EXPECT_EQ(ini.SectionNames(), (QStringList{u"KVT"_qs, u"Frame_1"_qs, u"Item_1"_qs}));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"p.kvt"_qs);
    ini.WriteText(u"Frame_1"_qs, u"Name"_qs, u"テスト"_qs);
    ASSERT_TRUE(ini.SaveToFile(path));
    // Compared as raw bytes, because reading the file back through the INI layer would hide a
    // mark, another encoding or changed line ends.
    const QByteArray bytes = ReadTestFile(path);
    EXPECT_TRUE(bytes.startsWith("[KVT]\r\nFrameCount=3\r\n")); // no byte-order mark
    EXPECT_TRUE(bytes.contains("Name=\"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\"\r\n"));
    // With CR LF throughout, even a blank line has a CR between its two LFs; two LFs in a row
    // would mean that a CR was lost.
    EXPECT_FALSE(bytes.contains("\n\n"));
}

// These values would be changed or misread if written bare: outer blanks would be trimmed and
// outer quotes stripped. WriteText adds one pair of quotes and ReadText takes off exactly one, so
// a single quote is stored as three and comes back as one.
TEST(IniFile, TextsRoundTripThroughTheFile) {
    const QString values[] = {
        u""_qs,           u" a "_qs,       u"\""_qs,  u"\"\""_qs,           u"a\"b"_qs,
        u"\"quoted\""_qs, u"  "_qs,        u"x=y"_qs, u";semi"_qs,          u"[sec]"_qs,
        u"\tt\t"_qs,      u"テスト 表"_qs, u"😀"_qs,   u"C:\\dir\\a.png"_qs,
    };
    TVXIniFile ini;
    for (int i = 0; i < int(std::size(values)); ++i)
        ini.WriteText(u"T"_qs, u"K"_qs + QString::number(i), values[i]);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.kvt"_qs);
    ASSERT_TRUE(ini.SaveToFile(path));
    TVXIniFile back;
    ASSERT_TRUE(back.LoadFromFile(path));
    // The default differs from all the values, so the empty text at index 0 must come back as
    // present and empty, not as missing.
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(back.ReadText(u"t"_qs, u"k"_qs + QString::number(i), u"def"_qs), values[i]) << i;
    // The default is handed back as given; quotes are stripped only from a value that was read.
    EXPECT_EQ(back.ReadText(u"T"_qs, u"Missing"_qs, u"\"def\""_qs), u"\"def\""_qs);

    // Hand-written values without quotes, or with a quote at one end only, read unchanged.
    back.LoadFromText(u"[T]\nA=abc\nB=\"\nC=\"\"\nD=\"a\nE= \" x \" \n"_qs);
    EXPECT_EQ(back.ReadText(u"T"_qs, u"A"_qs, {}), u"abc"_qs);
    // One quote character is not a pair, though it both begins and ends the value. Stripping needs
    // at least two characters.
    EXPECT_EQ(back.ReadText(u"T"_qs, u"B"_qs, {}), u"\""_qs);
    EXPECT_EQ(back.ReadText(u"T"_qs, u"C"_qs, u"def"_qs), u""_qs);
    EXPECT_EQ(back.ReadText(u"T"_qs, u"D"_qs, {}), u"\"a"_qs);
    // The blanks outside the quotes are trimmed first, then the pair is taken off, which leaves
    // the blanks inside.
    EXPECT_EQ(back.ReadText(u"T"_qs, u"E"_qs, {}), u" x "_qs);
}

// Loading before writing is what keeps the rest: SaveToFile writes the whole content held, not
// just the keys that were set. Lowering FrameCount from 3 to 1 removes no section, so Frame_2 and
// Frame_3 stay in the file with their old values.
TEST(IniFile, SavingOverAnOlderFileKeepsItsSurplusSections) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"old.kvt"_qs);
    WriteTestFile(path, "; made by hand\r\n"
                        "[KVT]\r\nFrameCount=3\r\nItemCount=0\r\n\r\n"
                        "[Frame_1]\r\nName=\"one\"\r\n"
                        "[Frame_2]\r\nName=\"two\"\r\nVisible=0\r\n"
                        "[Frame_3]\r\nName=\"three\"\r\n");
    TVXIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(path));
    ini.WriteInteger(u"KVT"_qs, u"FrameCount"_qs, 1);
    ini.WriteText(u"Frame_1"_qs, u"Name"_qs, u"new"_qs);
    // Frame_1 had no such key, so it is appended below Name.
    ini.WriteBool(u"Frame_1"_qs, u"Visible"_qs, true);
    ini.WriteInteger(u"KVT"_qs, u"ItemCount"_qs, 0);
    ASSERT_TRUE(ini.SaveToFile(path));
    EXPECT_EQ(ReadTestFile(path), QByteArray("[KVT]\r\nFrameCount=1\r\nItemCount=0\r\n\r\n"
                                             "[Frame_1]\r\nName=\"new\"\r\nVisible=1\r\n\r\n"
                                             "[Frame_2]\r\nName=\"two\"\r\nVisible=0\r\n\r\n"
                                             "[Frame_3]\r\nName=\"three\"\r\n\r\n"));
}

TEST(IniFile, ReadsCodePage932Files) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"sjis.kvt"_qs);
    // The second bytes of these three characters, 0x65, 0x58 and 0x67, are also the ASCII letters
    // e, X and g. The text must be decoded before names are compared without regard to case, or
    // those bytes would be folded as letters.
    WriteTestFile(path, "[KVT]\r\nFrameCount=1\r\n[Frame_1]\r\nName=\"" +
                            EncodeCp932(u"テスト"_qs) +
                            "\"\r\n[\x83\x65]\r\n\x83\x58=\x83\x67\r\n");
    TVXIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(path));
    EXPECT_EQ(ini.ReadInteger(u"KVT"_qs, u"FrameCount"_qs, 0), 1);
    EXPECT_EQ(ini.ReadText(u"Frame_1"_qs, u"Name"_qs, {}), u"テスト"_qs);
    EXPECT_EQ(ini.ReadString(u"テ"_qs, u"ス"_qs, {}), u"ト"_qs);
}

TEST(IniFile, IntegerParsing) {
    // Each text goes through both parsers. A hexadecimal number is taken as a bit pattern and a
    // decimal one as a signed value: "$80000000" gives INT_MIN in 32 bits, while "2147483648", the
    // same number, is refused. Leading zeros do not count towards the 16 hexadecimal digits that
    // 64 bits hold, and a sign before a hexadecimal number is refused.
    const struct {
        const char* Text;
        bool Ok64;
        qint64 Value64;
        bool Ok32;
        int Value32;
    } cases[] = {
        {"0", true, 0, true, 0},
        {"-0", true, 0, true, 0},
        {"+5", true, 5, true, 5},
        {" 12 ", true, 12, true, 12},
        {"$ff", true, 255, true, 255},
        {"0XfF", true, 255, true, 255},
        {"2147483647", true, 2147483647, true, INT_MAX},
        {"2147483648", true, 2147483648LL, false, 0},
        {"-2147483648", true, -2147483648LL, true, INT_MIN},
        {"-2147483649", true, -2147483649LL, false, 0},
        {"0xFFFFFFFF", true, 0xFFFFFFFFLL, true, -1},
        {"$80000000", true, 0x80000000LL, true, INT_MIN},
        {"0x100000000", true, 0x100000000LL, false, 0},
        {"9223372036854775807", true, LLONG_MAX, false, 0},
        {"-9223372036854775808", true, LLONG_MIN, false, 0},
        {"9223372036854775808", false, 0, false, 0},
        {"-9223372036854775809", false, 0, false, 0},
        {"0xFFFFFFFFFFFFFFFF", true, -1, false, 0},
        {"0x000000000000000001", true, 1, true, 1},
        {"0x10000000000000000", false, 0, false, 0},
        {"", false, 0, false, 0},
        {"-", false, 0, false, 0},
        {"$", false, 0, false, 0},
        {"0x", false, 0, false, 0},
        {"-$10", false, 0, false, 0},
        {"x10", false, 0, false, 0},
        {"0x1g", false, 0, false, 0},
        {"1 2", false, 0, false, 0},
        {"12abc", false, 0, false, 0},
        {"1.5", false, 0, false, 0},
        {"\xEF\xBC\x91\xEF\xBC\x92", false, 0, false, 0}, // full-width digits
    };
    for (const auto& c : cases) {
        qint64 v64 = 0;
        int v32 = 0;
        EXPECT_EQ(TryParseIniInt(QString::fromUtf8(c.Text), v64), c.Ok64) << c.Text;
        // The value is compared only after a success; what a failed parse leaves in the variable
        // is not laid down here.
        if (c.Ok64) {
            EXPECT_EQ(v64, c.Value64) << c.Text;
        }
        EXPECT_EQ(TryParseIniInt32(QString::fromUtf8(c.Text), v32), c.Ok32) << c.Text;
        if (c.Ok32) {
            EXPECT_EQ(v32, c.Value32) << c.Text;
        }
    }
}

TEST(IniFile, StripQuotesAndReplaceText) {
    // One outer pair is removed and no more, so two pairs around "a" leave one. A quote at one end
    // only, or blanks outside the quotes, leave the text as it is.
    const struct {
        QString In, Out;
    } strips[] = {
        {u""_qs, u""_qs},         {u"\""_qs, u"\""_qs},           {u"\"\""_qs, u""_qs},
        {u"\"a\""_qs, u"a"_qs},   {u"\"a"_qs, u"\"a"_qs},         {u"a\""_qs, u"a\""_qs},
        {u"\"\"\""_qs, u"\""_qs}, {u" \"a\" "_qs, u" \"a\" "_qs}, {u"\"\"a\"\""_qs, u"\"a\""_qs},
    };
    for (const auto& c : strips)
        EXPECT_EQ(StripQuotes(c.In), c.Out) << c.In.toStdString();

    // The search goes on behind each replaced piece: in "aaa" the first two letters become "b" and
    // the single one left no longer matches, which gives "ba". The row with the NUL passes a
    // length of 3, since a text read up to its terminator would end after "a".
    const struct {
        QString S, F, R, Out;
    } replaces[] = {
        {u"a|b|c"_qs, u"|"_qs, u","_qs, u"a,b,c"_qs},
        {u"aa"_qs, u"a"_qs, u"aa"_qs, u"aaaa"_qs}, // the inserted text is not searched again
        {u"abc"_qs, u""_qs, u"x"_qs, u"abc"_qs},   // empty search text
        {u""_qs, u"a"_qs, u"b"_qs, u""_qs},
        {u"aaa"_qs, u"aa"_qs, u"b"_qs, u"ba"_qs}, // no overlaps, from the left
        {u"AbA"_qs, u"a"_qs, u"x"_qs, u"AbA"_qs}, // case-sensitive
        {u"$(exedir)$(EXEDIR)x$(EXEDIR)"_qs, u"$(EXEDIR)"_qs, u"/p/"_qs, u"$(exedir)/p/x/p/"_qs},
        {u"abc"_qs, u"abc"_qs, u""_qs, u""_qs},
        {u"a|b"_qs, u"|"_qs, QString(QChar(0)), QString::fromUtf16(u"a\0b", 3)},
    };
    for (const auto& c : replaces)
        EXPECT_EQ(ReplaceText(c.S, c.F, c.R), c.Out) << c.S.toStdString();
}

// Names are compared by Unicode case folding. Lower-casing would not be enough: capital sigma
// becomes the ordinary small one, while the final sigma stays as it is, and only folding makes
// them equal. The second section name takes two UTF-16 units, so folding unit by unit would miss
// it.
TEST(IniFile, UnicodeCaseFolding) {
    TVXIniFile ini;
    ini.LoadFromText(u"[ÄÖ]\nＭｅｍｏ=1\n[𐐀]\nΣ=2\n"_qs);
    EXPECT_EQ(ini.ReadInteger(u"äö"_qs, u"ｍｅｍｏ"_qs, 0), 1);
    EXPECT_EQ(ini.ReadInteger(u"𐐨"_qs, u"ς"_qs, 0), 2); // non-BMP section, final sigma
    // A name that only begins like an existing section must not match it.
    EXPECT_EQ(ini.ReadInteger(u"äöx"_qs, u"ｍｅｍｏ"_qs, 0), 0);
}

TEST(IniFile, EraseClearAndFileFailures) {
    TVXIniFile ini;
    ini.LoadFromText(u"[A]\nk=1\n[B]\nk=2\n[a]\ni=0\n"_qs); // every occurrence goes
    // Takes both "[A]" and "[a]". If only the last one went, the earlier one would show through
    // and k would be found again.
    ini.EraseSection(u"a"_qs);
    EXPECT_FALSE(ini.SectionExists(u"A"_qs));
    EXPECT_FALSE(ini.ValueExists(u"A"_qs, u"k"_qs));
    ini.WriteInteger(u"A"_qs, u"j"_qs, 3); // comes back as a new section, at the end
    EXPECT_EQ(ini.ToText(), u"[B]\r\nk=2\r\n\r\n[A]\r\nj=3\r\n\r\n"_qs);
    // The new section holds only what was written since; the erased key does not come back with
    // it.
    EXPECT_EQ(ini.ReadInteger(u"A"_qs, u"k"_qs, -1), -1);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"x.ini"_qs);
    ASSERT_TRUE(ini.SaveToFile(path));
    // Saving does not create the missing folder, and a path that is itself a folder is refused
    // too.
    EXPECT_FALSE(ini.SaveToFile(dir.filePath(u"missing/x.ini"_qs)));
    EXPECT_FALSE(ini.SaveToFile(dir.path()));

    // A failed load leaves an empty content, never the previous one.
    EXPECT_FALSE(ini.LoadFromFile(dir.filePath(u"missing.ini"_qs)));
    // The sections B and A were still held before that load, so the empty list shows that the
    // failure dropped them.
    EXPECT_TRUE(ini.SectionNames().isEmpty());
    ASSERT_TRUE(ini.LoadFromFile(path));
    EXPECT_EQ(ini.SectionNames(), (QStringList{u"B"_qs, u"A"_qs}));
    ini.Clear();
    EXPECT_TRUE(ini.ToText().isEmpty());
}

// Each CR and each LF in a value or a name turns into a blank, so "x\r\n[KVT]" is stored as "x
// [KVT]" with two blanks. Without that, the text would be read back as a section header and a
// FrameCount key.
TEST(IniFile, WrittenLineBreaksCannotForgeLines) {
    TVXIniFile ini;
    ini.WriteText(u"A"_qs, u"Name"_qs, u"x\r\n[KVT]\r\nFrameCount=999"_qs);
    // Section and key names get the same treatment: the break inside the section name becomes a
    // blank, and the one at the end of the key is gone when it is read back as "k".
    ini.WriteString(u"B\nC"_qs, u"k\r"_qs, u"v"_qs);
    TVXIniFile back;
    back.LoadFromText(ini.ToText());
    EXPECT_EQ(back.SectionNames(), (QStringList{u"A"_qs, u"B C"_qs}));
    EXPECT_EQ(back.ReadText(u"A"_qs, u"Name"_qs, {}), u"x  [KVT]  FrameCount=999"_qs);
    EXPECT_EQ(back.ReadString(u"B C"_qs, u"k"_qs, {}), u"v"_qs);
}

TEST(IniFile, HostileInput) {
    TVXIniFile ini;
    // NULs, lone CRs and control characters: NUL inside a value stays, at the ends it is a blank.
    ini.LoadFromText(QString::fromUtf16(u"[A]\rk=a\0b\r\0j=2\0\r[\0B\0]\nx=1", 25));
    EXPECT_EQ(ini.ReadString(u"A"_qs, u"k"_qs, {}), QString::fromUtf16(u"a\0b", 3));
    // The line has a NUL on both sides of "j=2". Both are trimmed like blanks, otherwise the key
    // would be another name and the value no number.
    EXPECT_EQ(ini.ReadInteger(u"A"_qs, u"j"_qs, 0), 2);
    EXPECT_EQ(ini.ReadInteger(u"B"_qs, u"x"_qs, 0), 1);

    // A 10 MB line: its value is cut to the longest kept, a quoted one stays quoted, and the
    // lines after it read as they stand.
    const QString big(10 * 1024 * 1024, u'v');
    ini.LoadFromText(u"[A]\r\nk="_qs + big + u"\r\nq=\""_qs + big + u"\"\r\n[B]\r\nk=1"_qs);
    EXPECT_EQ(ini.ReadString(u"A"_qs, u"k"_qs, {}), big.left(VXMaxIniValueChars));
    // The limit counts the stored value with its two quotes, so the text inside is two characters
    // shorter than a bare one.
    EXPECT_EQ(ini.ReadText(u"A"_qs, u"q"_qs, {}), big.left(VXMaxIniValueChars - 2));
    EXPECT_EQ(ini.ReadInteger(u"B"_qs, u"k"_qs, 0), 1);
    EXPECT_EQ(ini.ReadNotes().CutCount, 2);
    // The lines counted from 1 are the header, k and q. Both values are cut, and the note names
    // the first of them.
    EXPECT_EQ(ini.ReadNotes().CutLine, 2);

    // Arbitrary bytes from a file: read without a crash, and what is read writes back stably.
    QByteArray junk;
    // A fixed start value makes the same bytes on each run, so a failure can be repeated.
    quint32 x = 12345;
    for (int i = 0; i < 200000; ++i) {
        x = x * 1103515245u + 12345u;
        const char pick[] = {'[', ']', '=', ';', '\r', '\n', ' ', '\0', 'a', 'B', '\x83', '\xFF'};
        // The upper bits pick the byte, because the low bits of such a generator repeat after a
        // short cycle. sizeof gives the number of entries, as each is one byte.
        junk.append(pick[(x >> 16) % sizeof(pick)]);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"junk.ini"_qs);
    WriteTestFile(path, junk);
    ASSERT_TRUE(ini.LoadFromFile(path));
    // The first pass may drop or normalise a good part of the junk, so the text is not compared
    // with the input. It is the written form that must come out unchanged when it is read and
    // written again.
    const QString once = ini.ToText();
    TVXIniFile again;
    again.LoadFromText(once);
    EXPECT_EQ(again.ToText(), once);
}

// ---------------------------------------------------------------- files without sections

TEST(IniPairs, ReadingTakesLinesAsTheyStandAndTheFirstOfANameCounts) {
    TVXIniPairs pairs;
    pairs.LoadFromText(u"[Window]\r\n"
                       "left=10\r\n"
                       "Left=11\n"
                       " Top=20\r"
                       "Top = 21\r\n"
                       "NoPair\r\n"
                       "Width= 0x20 \r\n"
                       "Height=12abc\r\n"
                       "Eq=a=b\r\n"
                       "=empty name"_qs);
    // Ten lines, eight pairs: the bracket line and "NoPair" have no "=". "left" and "Left" are
    // both kept as pairs, which is why " Top" stands at index 2.
    EXPECT_EQ(pairs.Pairs().size(), 8);
    EXPECT_EQ(pairs.Pairs()[2].Name, u" Top"_qs);
    // The first match counts here, whereas TVXIniFile takes the last.
    EXPECT_EQ(pairs.ReadInteger(u"LEFT"_qs, -1), 10);
    EXPECT_EQ(pairs.ReadInteger(u"Top"_qs, -1), -1); // " Top" and "Top " are other names
    // The blank after "=" stays in the value. A number may still have blanks around it, since the
    // parser skips them, as the next check shows.
    EXPECT_EQ(pairs.ReadString(u"Top "_qs, {}), u" 21"_qs);
    EXPECT_EQ(pairs.ReadInteger(u"Width"_qs, -1), 32); // numbers as the INI reader takes them
    EXPECT_EQ(pairs.ReadInteger(u"Height"_qs, -1), -1);
    EXPECT_EQ(pairs.ReadString(u"Eq"_qs, {}), u"a=b"_qs);
    EXPECT_EQ(pairs.ReadString(u""_qs, {}), u"empty name"_qs);
    // A bracket line is no section here, just a line without a pair, so its name gives the
    // default.
    EXPECT_EQ(pairs.ReadString(u"[Window]"_qs, u"none"_qs), u"none"_qs);
}

TEST(IniPairs, WritingReplacesTheFirstOfANameAndKeepsEveryLineOneLine) {
    TVXIniPairs pairs;
    pairs.LoadFromText(u"a=1\r\nb=2\r\nA=3\r\n"_qs);
    // Changes "a=1", the line that reading uses, and keeps its spelling. The later "A=3" stays as
    // it is.
    pairs.WriteInteger(u"A"_qs, -5);
    pairs.WriteString(u"New"_qs, u"x\r\nInjected=1"_qs);
    EXPECT_EQ(pairs.ToText(), u"a=-5\r\nb=2\r\nA=3\r\nNew=x  Injected=1\r\n"_qs);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"pairs.ini"_qs);
    pairs.WriteString(u"Text"_qs, u"日本語"_qs);
    ASSERT_TRUE(pairs.SaveToFile(path));
    EXPECT_TRUE(ReadTestFile(path).endsWith("Text=\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\n"));
    TVXIniPairs back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.ReadString(u"text"_qs, {}), u"日本語"_qs);
    // a, b, A, New and Text: the line break written into New made no sixth pair.
    EXPECT_EQ(back.Pairs().size(), 5);

    // Missing and oversized files give no pairs; an unwritable path is refused.
    EXPECT_FALSE(back.LoadFromFile(path, 8));
    // The file is longer than the 8 bytes allowed, and the five pairs loaded before must be gone
    // as well.
    EXPECT_TRUE(back.Pairs().isEmpty());
    EXPECT_FALSE(back.LoadFromFile(dir.filePath(u"missing.ini"_qs)));
    EXPECT_FALSE(pairs.SaveToFile(dir.filePath(u"missing/pairs.ini"_qs)));
}
