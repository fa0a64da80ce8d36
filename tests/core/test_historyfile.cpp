// The history files: read as the whole-file reader reads them, but only the kept lines held.
#include "TestSupport.h"
#include "VXHistoryFile.h"
#include "VXTextFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The byte-order mark goes first, then each UTF-16 unit as two bytes, low byte first unless
// bigEndian is set. An empty text therefore gives the two bytes of the mark alone.
QByteArray Utf16(const QString& text, bool bigEndian = false) {
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char16_t u = c.unicode();
        bytes += bigEndian ? char(u >> 8) : char(u & 0xFF);
        bytes += bigEndian ? char(u & 0xFF) : char(u >> 8);
    }
    return bytes;
}

// No expected lines are spelled out here: SplitTextLines over DecodeBomText of the same bytes is
// the reference. A change to those two rules moves the expectation along, and the history reader
// has to follow it.
TEST(HistoryFile, ReadsEveryEncodingAsTheWholeFileReaderDoes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("FindItemName.txt"));
    // Mixes CR LF, a lone CR, lone LFs and blank lines, and ends without a break.
    const QString text = QStringLiteral("写真\r\n\r\nold\rlast\n\nend");
    // A CR LF whose two halves fall in two blocks of the reader.
    const QString split = QString(32767, u'a') + QStringLiteral("\r\nb\r\n");
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"utf-16le", Utf16(text)},
        {"utf-16be", Utf16(text, true)},
        {"utf-16 ends in a break", Utf16(QStringLiteral("a\r\nb\r\n"))},
        {"utf-16 odd byte", Utf16(QStringLiteral("a\r\n")) + 'x'},
        {"utf-16 odd byte mid-line", Utf16(QStringLiteral("a\r\nb")) + 'x'},
        {"utf-16 across blocks", Utf16(split)},
        {"utf-16 mark alone", Utf16(QString())},
        {"utf-8 mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"utf-8", text.toUtf8()},
        {"code page 932", EncodeCp932(text)},
        {"damaged utf-8", "\xC3\xA4\xC3\xA4\r\n\xFF x\r\n"},
        {"marks inside", "\xEF\xBB\xBF\xEF\xBB\xBF\xC3\xA4\r\xEF\xBB\xBF\r\n\xEF\xBB\xBFx"},
        {"one byte", "x"},
        {"utf-8 mark alone", "\xEF\xBB\xBF"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteTestFile(path, c.Bytes));
        // The stale line must be gone afterwards, so a reader that appended to the list instead of
        // replacing it would fail in each case.
        QStringList lines{QStringLiteral("stale")};
        ASSERT_TRUE(ReadHistoryFile(path, lines)) << c.Name;
        EXPECT_EQ(lines, SplitTextLines(DecodeBomText(c.Bytes))) << c.Name;
    }
}

TEST(HistoryFile, KeepsTheFirstLinesAndPassesOverOverlongOnes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("FindItemName.txt"));
    const QString longLine(VXMaxHistoryEntryChars + 1, u'x');
    const QString longest(VXMaxHistoryEntryChars, u'y');
    QString text = QStringLiteral("a\r\n") + longLine + QStringLiteral("\r\n") + longest;
    QStringList expected{QStringLiteral("a"), longest};
    // Two entries are expected already, so the numbers kept run from 0 to VXMaxHistoryEntries - 3.
    // The overlong line takes up no place in that count.
    for (int i = 0; i < VXMaxHistoryEntries + 500; ++i) {
        text += QStringLiteral("\r\n%1").arg(i);
        if (expected.size() < VXMaxHistoryEntries) expected << QString::number(i);
    }
    // The length limit counts characters, not bytes: the longest kept line takes twice as many
    // bytes in UTF-16 as in the other two encodings and must still come through.
    for (const QByteArray& bytes : {Utf16(text), text.toUtf8(), EncodeCp932(text)}) {
        ASSERT_TRUE(WriteTestFile(path, bytes));
        QStringList lines;
        ASSERT_TRUE(ReadHistoryFile(path, lines));
        EXPECT_EQ(lines, expected);
        ASSERT_TRUE(ReadHistoryFile(path, lines, VXMaxTextFileBytes, 2));
        // With a limit of two the second place goes to the line after the overlong one.
        EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), longest}));
    }
}

TEST(HistoryFile, WhatCannotBeReadGivesFalseAndNoLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.txt"));
    // Ten bytes on disk: the mark and four characters of two bytes each, so the limit of 5 below
    // refuses it.
    ASSERT_TRUE(WriteTestFile(path, Utf16(QStringLiteral("a\r\nb"))));
    QStringList lines{QStringLiteral("stale")};
    EXPECT_FALSE(ReadHistoryFile(path, lines, 5)); // larger than allowed
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(ReadHistoryFile(dir.filePath(QStringLiteral("missing")), lines));
    EXPECT_FALSE(ReadHistoryFile(dir.path(), lines)); // a folder
}

} // namespace
