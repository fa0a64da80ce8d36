// The window layout file: exact order when written, reading over current values.
#include "TestSupport.h"
#include "VXLayoutFile.h"
#include "VXTextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The layout of a window that was never changed.
TVXLayoutData Design() {
    TVXLayoutData d;
    d.Width = 734;
    d.Height = 561;
    d.PanelFrameWidth = 105;
    d.ListItemsHeight = 116;
    d.PanelInfoHeight = 83;
    d.HeadFrame = {{"Frames", 87}, {"", 18}};
    // Tests address these entries by position: index 6 is Memo1 and index 9 is the last entry,
    // whose key is empty. Inserting a column or changing the order shifts those indexes.
    d.HeadItem = {{"ID", 40},      {"表示:Name", 105}, {"Type", 50},  {"X", 40},     {"Y", 40},
                  {"透過:色", 60}, {"Memo1", 150},     {"Memo2", 60}, {"Memo3", 60}, {"", 18}};
    return d;
}

TEST(LayoutFile, WrittenWholeInOrderAndReadBack) {
    TVXLayoutData layout = Design();
    layout.Maximized = true;
    layout.Left = -8;
    layout.Top = 20;
    // Memo1 goes from 150 to 220, which must show up as Memo1=220 in the text below.
    layout.HeadItem[6].Width = 220;
    layout.ShowItemList = false;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vextal2.ini"));
    // Whatever was there before is gone.
    WriteTestFile(path, "[Old]\r\nKey=1\r\n");
    ASSERT_TRUE(WriteLayoutFile(path, layout));
    // A blank line closes each section, the last one too, and switches are written as 1 or 0. No
    // [Memory] section is expected, since this layout sets no picture memory.
    const QString expected = QStringLiteral(
        "[Form]\r\nMaximized=1\r\nLeft=-8\r\nTop=20\r\nWidth=734\r\nHeight=561\r\n\r\n"
        "[PanelFrame]\r\nWidth=105\r\n\r\n"
        "[ListItems]\r\nHeight=116\r\n\r\n"
        "[PanelInfo]\r\nHeight=83\r\n\r\n"
        "[HeadFrame]\r\nFrames=87\r\n=18\r\n\r\n"
        "[HeadItem]\r\nID=40\r\n表示:Name=105\r\nType=50\r\nX=40\r\nY=40\r\n透過:色=60\r\n"
        "Memo1=220\r\nMemo2=60\r\nMemo3=60\r\n=18\r\n\r\n"
        "[Show]\r\nFrameList=1\r\nItemList=0\r\nInfoList=1\r\n\r\n");
    EXPECT_EQ(ReadTestFile(path), expected.toUtf8());

    // Reading starts from the unchanged design, so Left=-8 or Memo1=220 can only have come from
    // the file.
    TVXLayoutData read = Design();
    ASSERT_TRUE(ReadLayoutFile(path, read));
    EXPECT_EQ(read, layout);

    // The same file in code page 932, as the Windows program writes it, reads alike.
    WriteTestFile(path, EncodeCp932(expected));
    // Without this reset the values of the first read would hide a failed second one.
    read = Design();
    ASSERT_TRUE(ReadLayoutFile(path, read));
    EXPECT_EQ(read, layout);

    // The folder Setting does not exist in the temporary directory, and the writer reports failure
    // instead of creating it.
    EXPECT_FALSE(WriteLayoutFile(dir.filePath(QStringLiteral("Setting/Vextal2.ini")), layout));
}

TEST(LayoutFile, ReadingKeepsWhatIsMissingOrUnreadable) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vextal2.ini"));

    TVXLayoutData layout = Design();
    EXPECT_FALSE(ReadLayoutFile(path, layout)); // no file
    EXPECT_EQ(layout, Design());

    // Only one switch: everything else keeps its value.
    WriteTestFile(path, "[Show]\r\nItemList=0\r\n");
    ASSERT_TRUE(ReadLayoutFile(path, layout));
    TVXLayoutData expected = Design();
    expected.ShowItemList = false;
    EXPECT_EQ(layout, expected);

    // Section and key names match in any case, and blanks around key and value are dropped. Words
    // and a number too big for a 32-bit int leave the old value, so Width stays 734 and Height
    // 561. Unknown keys and sections are skipped.
    WriteTestFile(
        path,
        "[form]\r\nmaximized=2\r\nLEFT=0x10\r\nTop=$20\r\nWidth=wide\r\nHeight=99999999999\r\n"
        "[PanelFrame]\r\n  width  =  200  \r\n"
        "[headitem]\r\nmemo1=300\r\nMemo2=abc\r\n=25\r\nUnknown=5\r\n"
        "[Other]\r\nX=1\r\n"
        "[Show]\r\nFrameList=0x0\r\nInfoList=junk\r\n");
    layout = Design();
    ASSERT_TRUE(ReadLayoutFile(path, layout));
    expected = Design();
    expected.Maximized = true; // any number but 0
    // Both 0x and $ mark hexadecimal: 0x10 is 16 and $20 is 32.
    expected.Left = 16;
    expected.Top = 32;
    expected.PanelFrameWidth = 200;
    expected.HeadItem[6].Width = 300;
    expected.HeadItem[9].Width = 25; // the empty key
    // 0x0 reads as zero and turns the switch off, while InfoList=junk leaves its switch on.
    expected.ShowFrameList = false;
    EXPECT_EQ(layout, expected);
}

TEST(LayoutFile, ThePictureMemorySetByHandIsKeptAndOnlyWrittenWhenSet) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vextal2.ini"));
    for (const auto& [text, mb] :
         std::vector<std::pair<QByteArray, int>>{{"[Memory]\r\nPictureMB=300\r\n", 300},
                                                 {"[memory]\r\npicturemb=-5\r\n", 0},
                                                 {"[Memory]\r\nPictureMB=lots\r\n", 0}}) {
        SCOPED_TRACE(text.toStdString());
        WriteTestFile(path, text);
        TVXLayoutData layout = Design();
        ASSERT_TRUE(ReadLayoutFile(path, layout));
        EXPECT_EQ(layout.PictureMemoryMB, mb);
        // Writing replaces the input text, so the checks below see only what the writer produced.
        ASSERT_TRUE(WriteLayoutFile(path, layout));
        EXPECT_EQ(ReadTestFile(path).contains("[Memory]\r\nPictureMB=300\r\n"), mb == 300);
        // This also rules out a [Memory] section holding some other value, such as 0.
        EXPECT_EQ(ReadTestFile(path).contains("Memory"), mb > 0);
    }
}

} // namespace
