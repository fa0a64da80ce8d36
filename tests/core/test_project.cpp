/*
 * Exercises the project text format through real files in a temporary folder. A test either builds
 * frames and items in memory and saves them with WriteProjectFile, or writes raw text by hand, and
 * then loads it with ReadProjectFile and compares objects or bytes. Faults in the content come
 * back as a list of lines while the rest is still read; a file that exists but cannot be read, or
 * cannot be written, throws EVXError. Saving over an existing file merges into it, so tests of a
 * pure write use a fresh name.
 */
#include "TestSupport.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXPicItems.h"
#include "VXProject.h"
#include "VXTextFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The item is handed to the frame, and the returned pointer is only for setting further fields;
// callers here do not delete it.
TVXItem* AddItem(TVXList* frame, const QString& path) {
    auto* item = new TVXItem;
    item->SetPath(path);
    frame->Add(item);
    return item;
}

// Section headers in file order, with their letter case and repeats kept. The split is at CRLF
// alone, so a file saved with other line ends would not give the expected list.
QStringList SectionLines(const QByteArray& bytes) {
    QStringList out;
    for (const QString& line : QString::fromUtf8(bytes).split("\r\n"))
        if (line.startsWith('[')) out << line;
    return out;
}

} // namespace

TEST(Project, WriterOrderAndByteExactRoundTrip) {
    QTemporaryDir dir;
    TVXFrames frames;
    TVXList* f1 = frames.AddFrame(-1);
    TVXList* f2 = frames.AddFrame(-1);
    AddItem(f1, "/pics/a.png")->PosX = -5;
    TVXItem* b = AddItem(f1, "/pics/b.bmp");
    // Values that simple quoting would damage: outer blanks are lost if the reader trims, inner
    // quotes must not end the value early, and a lone quote must not be taken for both the opening
    // and the closing one.
    b->Memo1 = "  blanks both ends  ";
    b->Memo2 = "\"quoted\" and \"inside\"";
    b->Memo3 = "\"";
    // Has a bit set above the low 24, so masking the value to a plain colour on either side would
    // fail the check below.
    b->TrColor = 0x02FFFFFF;
    b->Trans = true;
    AddItem(f2, "/pics/c.gif")->PosY = 7;
    f2->Name = " Frame with \"quotes\" ";
    f2->Visible = false;

    const QString path = dir.filePath("p.kvt");
    WriteProjectFile(frames, path);
    const QByteArray first = ReadTestFile(path);
    // Items are numbered in one run through all frames and follow their own frame's section, so
    // the first item of the second frame is Item_3, not Item_1.
    EXPECT_EQ(SectionLines(first),
              QStringList({"[KVT]", "[Frame_1]", "[Item_1]", "[Item_2]", "[Frame_2]", "[Item_3]"}));
    EXPECT_TRUE(first.startsWith("[KVT]\r\nFrameCount=2\r\nItemCount=3\r\n\r\n[Frame_1]\r\n"));
    // Section names count from 1 but the Frame value counts from 0: the item under [Frame_2] is
    // saved with Frame=1. An item whose visibility was never set is saved as hidden.
    EXPECT_TRUE(first.contains("[Item_3]\r\nName=\"/pics/c.gif\"\r\nVisible=0\r\nFrame=1\r\n"));

    TVXFrames back;
    EXPECT_TRUE(ReadProjectFile(back, path).isEmpty());
    ASSERT_EQ(back.Count(), 2);
    ASSERT_EQ(back.Frames(0)->Count(), 2);
    ASSERT_EQ(back.Frames(1)->Count(), 1);
    const TVXItem* rb = back.Frames(0)->Items(1);
    EXPECT_EQ(rb->Memo1, b->Memo1);
    EXPECT_EQ(rb->Memo2, b->Memo2);
    EXPECT_EQ(rb->Memo3, "\"");
    EXPECT_EQ(rb->TrColor, 0x02FFFFFF);
    EXPECT_TRUE(rb->Trans);
    EXPECT_EQ(back.Frames(0)->Items(0)->PosX, -5);
    EXPECT_EQ(back.Frames(1)->Name, f2->Name);
    EXPECT_FALSE(back.Frames(1)->Visible);

    // A new name matters here: saving over p.kvt would start from its old text, and a value lost
    // in reading could go unnoticed.
    const QString again = dir.filePath("q.kvt");
    WriteProjectFile(back, again);
    EXPECT_EQ(ReadTestFile(again), first);
}

TEST(Project, HandWrittenFileReadsWithDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath("hand.kvt");
    // Mixes what a person may type: LF and a lone CR as line ends, blanks around the equals sign,
    // names in any letter case, and numbers in hex as $3, 0x3 or 0X10.
    WriteTestFile(path, "stray line before any section\n"
                        "[kvt]\n"
                        "framecount=$3\n"
                        "; a comment\n"
                        "\n"
                        "ItemCount = 0x3\r"
                        "[Frame_1]\n"
                        "Visible=0\n"
                        "[Frame_2]\n"
                        "Name=unquoted name\n"
                        "[FRAME_2]\n"
                        "Name=\"second wins\"\n"
                        "[Item_1]\n"
                        "Frame=2\n"
                        "posx=0X10\n"
                        "PosY=-3\n"
                        "Memo1=\"\n"
                        "[Item_2]\n"
                        "Frame=oops\n"
                        "PosX=12abc\n"
                        "[Item_3]\n"
                        "Frame=1\n");
    TVXFrames frames;
    EXPECT_TRUE(ReadProjectFile(frames, path).isEmpty());
    ASSERT_EQ(frames.Count(), 3);
    EXPECT_EQ(frames.Frames(0)->Name, "Frame_1");
    EXPECT_FALSE(frames.Frames(0)->Visible);
    // [FRAME_2] repeats [Frame_2] in other letters, and the later one counts as a whole. It has no
    // Visible key, and a frame without one is visible, unlike an item.
    EXPECT_EQ(frames.Frames(1)->Name, "second wins");
    EXPECT_TRUE(frames.Frames(1)->Visible);
    // FrameCount is 3 but there is no [Frame_3], so the frame is still made, under its default
    // name.
    EXPECT_EQ(frames.Frames(2)->Name, "Frame_3");
    ASSERT_EQ(frames.Frames(2)->Count(), 1);
    const TVXItem* item = frames.Frames(2)->Items(0);
    EXPECT_EQ(item->PosX, 16);
    EXPECT_EQ(item->PosY, -3);
    EXPECT_EQ(item->Memo1, "\"");
    EXPECT_FALSE(item->Visible);
    ASSERT_EQ(frames.Frames(0)->Count(), 1); // "oops" gives the default frame 0
    // "12abc" is not a number as a whole, so PosX falls back to 0 instead of 12.
    EXPECT_EQ(frames.Frames(0)->Items(0)->PosX, 0);
    EXPECT_EQ(frames.Frames(1)->Count(), 1);
}

TEST(Project, ItemNamingNoFrameIsSkippedAndTheRestRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("bad%2.kvt"); // a place marker in the name stays
    WriteTestFile(path, "[KVT]\r\nFrameCount=1\r\nItemCount=3\r\n"
                        "[Item_1]\r\nName=\"a\"\r\nFrame=0\r\n"
                        "[Item_2]\r\nName=\"b\"\r\nFrame=4\r\n"
                        "[Item_3]\r\nName=\"c\"\r\nFrame=0\r\n");
    TVXFrames frames;
    const QStringList errors = ReadProjectFile(frames, path);
    ASSERT_EQ(errors.size(), 1);
    // The line names the file, the section and the value that names no frame.
    EXPECT_EQ(errors[0], rsItemFrameError.arg(path, "Item_2", "4"));
    // Compared with literal text as well, since the expectation above is built from the same
    // format string. The path holds "%2", which would be replaced if the arguments were filled in
    // one after another.
    EXPECT_TRUE(errors[0].startsWith(path + QStringLiteral("の[Item_2]")));
    // The skipped item leaves no gap: "a" is index 0 and "c" moves up to index 1.
    ASSERT_EQ(frames.Frames(0)->Count(), 2);
    // A relative name is taken from the project's folder, not the working folder.
    EXPECT_EQ(frames.Frames(0)->Items(1)->Path, QDir::toNativeSeparators(dir.filePath("c")));
}

// A file of anything else is an empty project with one warning line; an empty file is a new
// project and says nothing.
TEST(Project, AFileThatIsNoProjectSaysSo) {
    QTemporaryDir dir;
    // Repeatable noise. The factor is odd, so the low byte runs through all 256 values before
    // repeating: 13, 252, 235 and so on, each 16 times in 4096 bytes, zero bytes included.
    QByteArray junk(4096, 0);
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919 + 13) & 0xFF);
    struct Case {
        const char* Name;
        QByteArray Bytes;
        bool Warns;
    };
    // The second case is well-formed text without a [KVT] section and must warn; the last has the
    // section but no frames and must not.
    const Case cases[] = {
        {"junk.kvt", junk, true},
        {"other.kvt", "[Settings]\r\nA=1\r\n", true},
        {"empty.kvt", "", false},
        {"plain.kvt", "[KVT]\r\nFrameCount=0\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.filePath(c.Name);
        ASSERT_TRUE(WriteTestFile(path, c.Bytes));
        TVXFrames frames;
        const QStringList errors = ReadProjectFile(frames, path);
        EXPECT_EQ(frames.Count(), 0);
        EXPECT_EQ(errors.contains(rsNotAProjectWarning.arg(path)), c.Warns)
            << errors.join('\n').toStdString();
    }
}

// Faults that many items share give one line per kind: the first, with how many more.
TEST(Project, EachKindOfFaultIsOneLineWithItsCount) {
    QTemporaryDir dir;
    // 72 bytes: no frame, a count of items far past its sections.
    const QString huge = dir.filePath("counts.kvt");
    WriteTestFile(huge, "[KVT]\r\nFrameCount=0\r\nItemCount=999999999\r\n[Item_1]\r\nFrame=3\r\n"
                        "Name=x\r\n");
    TVXFrames frames;
    QStringList errors = ReadProjectFile(frames, huge);
    ASSERT_EQ(errors.size(), 1);
    // With no frames even the default frame 0 is missing, so numbers without a section count as
    // faults too. One line plus 10001 more means 10002 items were tried, not the 999999999
    // claimed.
    EXPECT_EQ(errors[0], rsItemFrameError.arg(huge, "Item_1", "3") + rsMoreOfTheSame.arg(10001));

    const QString wmf = dir.filePath("drawing.wmf");
    WriteTestFile(wmf, QByteArray("\xd7\xcd\xc6\x9a", 4) + QByteArray(40, 0));
    QByteArray body = "[KVT]\r\nFrameCount=1\r\nItemCount=5\r\n";
    // The number is one more than the item sections already in body, giving Item_1 to Item_5.
    // Items 1, 3 and 5 name the existing frame 0; items 2 and 4 name 7 and 9, which do not exist.
    for (const char* frame : {"0", "7", "0", "9", "0"})
        body += "[Item_" + QByteArray::number(body.count("[Item_") + 1) + "]\r\nName=\"" +
                wmf.toUtf8() + "\"\r\nVisible=1\r\nFrame=" + frame + "\r\n";
    const QString mixed = dir.filePath("mixed.kvt");
    WriteTestFile(mixed, body);
    TVXFrames two;
    errors = ReadProjectFile(two, mixed);
    // Kinds come in the order of their first fault. Three picture faults give one line plus 2, two
    // frame faults one line plus 1. Items 2 and 4 name the same metafile but are dropped before it
    // is tried, or the first count would be 4.
    EXPECT_EQ(
        errors,
        (QStringList{rsPictureLoadError.arg(wmf) + rsMetafile.arg("wmf") + rsMoreOfTheSame.arg(2),
                     rsItemFrameError.arg(mixed, "Item_2", "7") + rsMoreOfTheSame.arg(1)}));
    // A picture that fails to load does not cost the item its place in the frame.
    EXPECT_EQ(two.Frames(0)->Count(), 3);
}

TEST(Project, CountsAreBoundedAndSurplusSectionsSurviveASave) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.kvt");
    WriteTestFile(path, "[KVT]\nFrameCount=2000000000\nItemCount=-5\n");
    TVXFrames frames;
    ReadProjectFile(frames, path);
    // Only a range is checked, so the reader's exact limit can change within it without breaking
    // this test.
    EXPECT_LE(frames.Count(), 20000);
    EXPECT_GE(frames.Count(), 1);

    WriteTestFile(path,
                  "[KVT]\nFrameCount=3\nItemCount=0\n[Frame_1]\n[Frame_2]\n[Frame_3]\nName=old\n");
    TVXFrames one;
    one.AddFrame(-1);
    WriteProjectFile(one, path);
    const QByteArray bytes = ReadTestFile(path);
    EXPECT_TRUE(bytes.contains("FrameCount=1"));
    // The surplus section stays in the file, with its line end turned from LF into CRLF.
    // FrameCount=1 keeps it from coming back as a frame.
    EXPECT_TRUE(bytes.contains("[Frame_3]\r\nName=old"));
    TVXFrames back;
    ReadProjectFile(back, path);
    EXPECT_EQ(back.Count(), 1);
}

TEST(Project, SavedTransparencyOverridesThePictureFile) {
    QTemporaryDir dir;
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    const QString pic = dir.filePath("w.bmp");
    ASSERT_TRUE(img.save(pic));
    const QString path = dir.filePath("t.kvt");
    const QString body = QStringLiteral("[KVT]\nFrameCount=1\nItemCount=2\n"
                                        "[Item_1]\nName=\"%1\"\nVisible=1\nTrans=1\nTrColor=255\n"
                                        "[Item_2]\nName=\"%1\"\nVisible=0\nTrans=1\nTrColor=7\n")
                             .arg(pic);
    WriteTestFile(path, body.toUtf8());
    TVXFrames frames;
    ReadProjectFile(frames, path);
    // Loading a visible picture sets the transparency from the file, so the saved Trans and
    // TrColor must be applied after the load. OrgTrColor still holds the value taken from the
    // white picture.
    TVXItem* shown = frames.Frames(0)->Items(0);
    EXPECT_TRUE(shown->Visible);
    EXPECT_TRUE(shown->Loaded);
    EXPECT_TRUE(shown->Trans);
    EXPECT_EQ(shown->TrColor, 255);
    EXPECT_EQ(shown->OrgTrColor, 0x00FFFFFF | VXBitmapColorFlag);
    // A hidden item is not loaded on reading, so its saved values stand until it is shown.
    TVXItem* hidden = frames.Frames(0)->Items(1);
    EXPECT_FALSE(hidden->Visible);
    EXPECT_TRUE(hidden->Trans);
    EXPECT_EQ(hidden->TrColor, 7);
    hidden->SetVisible(true); // showing takes the file's values again
    EXPECT_FALSE(hidden->Trans);
    EXPECT_EQ(hidden->TrColor, 0x00FFFFFF | VXBitmapColorFlag);
}

TEST(Project, Cp932FileReads) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sjis.kvt");
    // "テスト" and "画像" in code page 932.
    WriteTestFile(path,
                  "[KVT]\r\nFrameCount=1\r\n[Frame_1]\r\nName=\"\x83\x65\x83\x58\x83\x67\"\r\n"
                  "ItemCount=0\r\n");
    TVXFrames frames;
    // The name's bytes are not valid UTF-8, because 0x83 cannot start a character there, so the
    // reader has to fall back to code page 932.
    ReadProjectFile(frames, path);
    ASSERT_EQ(frames.Count(), 1);
    EXPECT_EQ(frames.Frames(0)->Name, QString::fromUtf8("テスト"));
}

TEST(Project, MissingFileAddsNothingAndUnwritablePathThrows) {
    QTemporaryDir dir;
    TVXFrames frames;
    EXPECT_TRUE(ReadProjectFile(frames, dir.filePath("none.kvt")).isEmpty());
    EXPECT_EQ(frames.Count(), 0);
    frames.AddFrame(-1);
    EXPECT_THROW(WriteProjectFile(frames, dir.filePath("no/such/folder/p.kvt")), EVXError);
    const QString locked = dir.filePath("locked.kvt");
    WriteTestFile(locked, "[KVT]\nFrameCount=0\n[Keep]\nA=1\n");
    // A save needs the old text to keep foreign sections such as [Keep]. If that text cannot be
    // read, the save must fail rather than replace the file, even though writing is permitted.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    if (!QFile(locked).open(QIODevice::ReadOnly)) { // root reads anything
        EXPECT_THROW(WriteProjectFile(frames, locked), EVXError);
        // Read permission has to return before the content can be checked.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_TRUE(ReadTestFile(locked).contains("[Keep]"));
    }
}

namespace {

// A section written twice is read from its last occurrence; a save updates that one and leaves
// the other where it was.
TEST(Project, RepeatedSectionIsReadAndSavedAtItsLastOccurrence) {
    QTemporaryDir dir;
    const QString path = dir.filePath("twice.kvt");
    WriteTestFile(path, "[KVT]\r\nFrameCount=1\r\nItemCount=1\r\n[Frame_1]\r\nName=\"F\"\r\n"
                        "[Item_1]\r\nName=\"a.png\"\r\nPosX=1\r\nMemo1=\"first only\"\r\n"
                        "[Frame_1]\r\nVisible=0\r\n"
                        "[item_1]\r\nName=\"b.png\"\r\nPosX=2\r\n");
    TVXFrames frames;
    EXPECT_TRUE(ReadProjectFile(frames, path).isEmpty());
    ASSERT_EQ(frames.Count(), 1);
    EXPECT_EQ(frames.Frames(0)->Name, "Frame_1"); // the first occurrence's name is not read
    EXPECT_FALSE(frames.Frames(0)->Visible);
    ASSERT_EQ(frames.Frames(0)->Count(), 1);
    const TVXItem* item = frames.Frames(0)->Items(0);
    EXPECT_EQ(item->Path, QDir::toNativeSeparators(dir.filePath("b.png")));
    EXPECT_EQ(item->PosX, 2);
    // Occurrences are not merged: a key found only in the first one is left at its default.
    EXPECT_TRUE(item->Memo1.isEmpty());

    frames.Frames(0)->Items(0)->PosX = 5;
    WriteProjectFile(frames, path);
    const QString text = QString::fromUtf8(ReadTestFile(path));
    EXPECT_EQ(SectionLines(ReadTestFile(path)),
              (QStringList{"[KVT]", "[Frame_1]", "[Item_1]", "[Frame_1]", "[item_1]"}));
    EXPECT_TRUE(text.contains("[Item_1]\r\nName=\"a.png\"\r\nPosX=1\r\nMemo1=\"first only\"\r\n"));
    // Path became absolute on reading, yet the name is saved relative to the project's folder
    // again, so the folder can be moved.
    EXPECT_TRUE(text.contains("[item_1]\r\nName=\"b.png\"\r\nPosX=5\r\n"));
    TVXFrames back;
    ReadProjectFile(back, path);
    EXPECT_EQ(back.Frames(0)->Items(0)->PosX, 5);
}

// An existing file that cannot be read is an error naming it, before anything is added.
TEST(Project, UnreadableFileThrowsAndAddsNothing) {
    QTemporaryDir dir;
    const QString big = dir.filePath("big.kvt");
    {
        // The inner block closes the file before it is read. Its start is a valid project with one
        // frame, so a reader that took the beginning and ignored the size would fail the count
        // check below.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[KVT]\r\nFrameCount=1\r\n");
        ASSERT_TRUE(f.resize(VXMaxTextFileBytes + 1)); // sparse: costs no disk
    }
    TVXFrames frames;
    // Caught by hand because the message is checked too; EXPECT_THROW would only check the type.
    try {
        ReadProjectFile(frames, big);
        ADD_FAILURE() << "no error";
    } catch (const EVXError& e) {
        EXPECT_TRUE(e.Message.contains(big)) << e.Message.toStdString();
    }
    EXPECT_EQ(frames.Count(), 0);
    EXPECT_THROW(CheckProjectReadable(big), EVXError);
    // A missing file passes, just as ReadProjectFile takes it for an empty project.
    EXPECT_NO_THROW(CheckProjectReadable(dir.filePath("missing.kvt")));

    const QString locked = dir.filePath("locked.kvt");
    WriteTestFile(locked, "[KVT]\r\nFrameCount=1\r\n");
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    if (!QFile(locked).open(QIODevice::ReadOnly)) { // root reads anything
        EXPECT_THROW(ReadProjectFile(frames, locked), EVXError);
    }
    EXPECT_EQ(frames.Count(), 0);
}

// Metafiles are never decoded: a visible one is read hidden with an error line naming it.
TEST(Project, VisibleMetafileGivesAnErrorLine) {
    QTemporaryDir dir;
    const QString wmf = dir.filePath("drawing.wmf");
    WriteTestFile(wmf, QByteArray("\xd7\xcd\xc6\x9a", 4) + QByteArray(40, 0));
    const QString path = dir.filePath("meta.kvt");
    // With no [Frame_1] section and no Frame key, the item goes to the default frame 0.
    WriteTestFile(path, "[KVT]\r\nFrameCount=1\r\nItemCount=1\r\n[Item_1]\r\nName=\"" +
                            wmf.toUtf8() + "\"\r\nVisible=1\r\n");
    TVXFrames frames;
    const QStringList errors = ReadProjectFile(frames, path);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], rsPictureLoadError.arg(wmf) + rsMetafile.arg("wmf"));
    ASSERT_EQ(frames.Frames(0)->Count(), 1);
    EXPECT_FALSE(frames.Frames(0)->Items(0)->Visible);
    EXPECT_FALSE(frames.Frames(0)->Items(0)->Loaded);
    // Neither file exists, so the answer comes from the name alone. The extension is matched in
    // any letter case and reported in lower case.
    EXPECT_EQ(TVXPicture::UndecodedReason(dir.filePath("x.EMF")), rsMetafile.arg("emf"));
    EXPECT_TRUE(TVXPicture::UndecodedReason(dir.filePath("x.png")).isEmpty());
}

} // namespace
