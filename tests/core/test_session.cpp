// The editing session without any window: the project, the current frame, the draw list and its
// dirty flags, the frame operations, and what the signals tell the lists.
#include "TestSession.h"
#include "TestSupport.h"
#include "VXConst.h"
#include "VXFileNames.h"
#include "VXProject.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

#include <limits>

namespace {

TEST_F(Session, OpeningAProjectSelectsTheFirstFrameAndComposesTheDrawList) {
    // Frame A (visible): a visible picture, a hidden one. Frame B (hidden): a visible picture.
    {
        TVXFrames frames;
        TVXList* a = frames.AddFrame(-1);
        TVXList* b = frames.AddFrame(-1);
        a->Name = "A";
        b->Name = "B";
        b->Visible = false;
        AddItem(a, Picture("a1.png"), true);
        AddItem(a, Picture("a2.png"));
        AddItem(b, Picture("b1.png"), true);
        WriteProjectFile(frames, Dir.filePath("p.kvt"));
    }
    S.Infos().AddMessage("old");
    V.InvalidateDrawList();
    QSignalSpy title(&S, &TVXSession::ProjectFileChanged);
    TChanges current(S, TChanges::CurrentFrame);
    TChanges frameList(S, TChanges::FrameList);
    QSignalSpy infoList(&S, &TVXSession::InfoListChanged);
    QSignalSpy preview(&V, &TVXPreviewState::Invalidated);

    S.OpenProject(Dir.filePath("p.kvt"));

    EXPECT_EQ(Names(), "AB");
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(S.ProjectFile(), Dir.filePath("p.kvt"));
    EXPECT_EQ(S.Infos().LineCount(), 0);
    ASSERT_EQ(V.DrawList().size(), 1u); // hidden items and hidden frames are not drawn
    EXPECT_EQ(V.DrawList()[0], S.Frames().Frames(0)->Items(0));
    EXPECT_FALSE(V.DrawListDirty());
    ASSERT_EQ(title.size(), 1);
    EXPECT_EQ(title[0][0].toString(), Dir.filePath("p.kvt"));
    ASSERT_GE(current.size(), 1);
    EXPECT_EQ(current.last().Frame, S.Frames().Frames(0)->Id);
    EXPECT_GE(frameList.size(), 1);
    EXPECT_GE(infoList.size(), 1);
    EXPECT_EQ(preview.size(), 1);

    // Another extension changes nothing; a name that does not exist opens as an empty project.
    S.OpenProject(Dir.filePath("p.txt"));
    EXPECT_EQ(Names(), "AB");
    S.OpenProject(Dir.filePath("none.KVT"));
    EXPECT_EQ(Names(), "");
    EXPECT_EQ(S.CurFrame(), nullptr);
    EXPECT_TRUE(V.DrawList().empty());
    EXPECT_EQ(S.ProjectFile(), Dir.filePath("none.KVT"));
}

TEST_F(Session, AnItemOfNoFrameIsReportedAndTheRestAgrees) {
    QFile file(Dir.filePath("bad.kvt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[KVT]\r\nFrameCount=1\r\nItemCount=2\r\n[Item_1]\r\nName=\"/x/a.png\"\r\n"
               "Frame=0\r\n[Item_2]\r\nName=\"/x/b.png\"\r\nFrame=7\r\n");
    file.close();
    S.OpenProject(file.fileName());
    ASSERT_EQ(S.Frames().Count(), 1);
    EXPECT_EQ(S.CurFrame(), S.Frames().Frames(0));
    EXPECT_EQ(S.CurFrame()->Count(), 1);
    EXPECT_EQ(S.Infos().LineCount(), 2); // and one line for the missing picture
    EXPECT_FALSE(V.DrawListDirty());
}

TEST_F(Session, ClearingKeepsTheClipboardAndNamesTheNewProject) {
    MakeFrames("AB");
    S.SelectFrame(S.Frames().Frames(1));
    AddItem(&S.ItemClipboard(), "/x/copy.png");
    S.Infos().AddError("e");
    V.ComposeDrawList();
    TChanges itemList(S, TChanges::ItemList);

    S.ClearProject();

    EXPECT_EQ(S.Frames().Count(), 0);
    EXPECT_EQ(S.CurFrame(), nullptr);
    EXPECT_EQ(S.Infos().LineCount(), 0);
    EXPECT_EQ(S.ItemClipboard().Count(), 1);
    EXPECT_TRUE(V.ViewDirty());
    EXPECT_EQ(S.ProjectFile(), "/program/newfile.kvt");
    EXPECT_GE(itemList.size(), 1);
}

TEST_F(Session, SaveWritesOnlyKvtPathsAndRenamesTheProject) {
    MakeFrames("A");
    QSignalSpy title(&S, &TVXSession::ProjectFileChanged);
    // A path with another extension writes nothing and leaves the title alone, so the three saves
    // together give a single title change.
    S.SaveProject(Dir.filePath("p.png"));
    EXPECT_FALSE(QFile::exists(Dir.filePath("p.png")));
    S.SaveProject(Dir.filePath("p.kvt"));
    EXPECT_TRUE(QFile::exists(Dir.filePath("p.kvt")));
    EXPECT_EQ(S.ProjectFile(), Dir.filePath("p.kvt"));
    S.SaveProject(Dir.filePath("p.kvt")); // the same name: no second title change
    EXPECT_EQ(title.size(), 1);
}

TEST_F(Session, SelectFrameTellsTheFrameBeforeAndRefreshesTheItems) {
    MakeFrames("AB");
    TChanges current(S, TChanges::CurrentFrame);
    TChanges itemList(S, TChanges::ItemList);
    S.SelectFrame(S.Frames().Frames(1));
    S.SelectFrame(S.Frames().Frames(1));
    S.SelectFrame(nullptr);
    ASSERT_EQ(current.size(), 3);
    EXPECT_EQ(current[0].Previous, 0u);
    EXPECT_EQ(current[1].Frame, current[1].Previous);
    EXPECT_EQ(current[2].Frame, 0u);
    EXPECT_EQ(itemList.size(), 3);
    EXPECT_FALSE(S.HasCurFrame());
}

TEST_F(Session, FrameOperations) {
    struct TCase {
        const char* Frames;
        const char* Operation; // a: add after row, d: delete, u: up, n: down, v: hide
        int Row;
        const char* After;
        const char* Current; // "-" for none; empty: as before
        bool DrawListDirty;
    };
    const TCase cases[] = {
        {"", "a", -1, "1", "1", false}, // named Frame1 (the test shows its last letter)
        {"AB", "a", 0, "A1B", "1", false}, {"AB", "a", -1, "AB1", "1", false},
        {"A", "d", 0, "", "-", true},      {"ABC", "d", 1, "AC", "C", true},
        {"ABC", "d", 2, "AB", "B", true},  {"ABC", "d", 3, "ABC", "", false},
        {"ABC", "u", 1, "BAC", "", true},  {"ABC", "u", 0, "ABC", "", false},
        {"ABC", "n", 1, "ACB", "", true},  {"ABC", "n", 2, "ABC", "", false},
        {"ABC", "v", 1, "ABC", "", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Frames) + " " + c.Operation + " " + std::to_string(c.Row));
        S.ClearProject();
        MakeFrames(QString::fromLatin1(c.Frames));
        if (S.Frames().Count() > 0) S.SelectFrame(S.Frames().Frames(0));
        const QString before = Current();
        V.ComposeDrawList();
        switch (c.Operation[0]) {
        case 'a':
            S.AddFrame(c.Row);
            break;
        case 'd':
            S.DeleteFrame(c.Row);
            break;
        case 'u':
            EXPECT_EQ(S.MoveFrame(c.Row, c.Row - 1), c.DrawListDirty);
            break;
        case 'n':
            EXPECT_EQ(S.MoveFrame(c.Row, c.Row + 1), c.DrawListDirty);
            break;
        case 'v':
            S.SetFrameVisible(c.Row, false);
            EXPECT_FALSE(S.Frames().Frames(c.Row)->Visible);
            break;
        }
        QString names = Names();
        names.replace("Frame", "");
        EXPECT_EQ(names, QString::fromLatin1(c.After));
        QString current = Current();
        current.replace("Frame", "");
        EXPECT_EQ(current, *c.Current ? QString::fromLatin1(c.Current) : before);
        EXPECT_EQ(V.DrawListDirty(), c.DrawListDirty);
    }
}

TEST_F(Session, RenameTakesAnyTextAndRefreshesTheFrameList) {
    MakeFrames("AB");
    TChanges frameList(S, TChanges::FrameList);
    S.RenameFrame(1, "");
    S.RenameFrame(0, "");
    S.RenameFrame(2, "x");
    EXPECT_EQ(Names(), "");
    EXPECT_EQ(S.Frames().Count(), 2);
    EXPECT_EQ(frameList.size(), 2);
}

// Message lines name items by their lasting ids: an item of a deleted frame is found nowhere,
// an item made later never answers for it, and the undo brings it back where it was.
TEST_F(Session, DeletingAFrameLeavesNoMessageLinePointingIntoIt) {
    MakeFrames("AB");
    TVXItem* gone = AddItem(S.Frames().Frames(1), "/x/a.png");
    TVXItem* kept = AddItem(S.Frames().Frames(0), "/x/a.png");
    const TVXItemId goneId = gone->Id;
    const TVXInfoGroupId group = S.Infos().AddItemSearch("[Item検索] a");
    S.Infos().AddItemHit(group, 1, 0, gone->Id);
    S.Infos().AddItemHit(group, 0, 0, kept->Id);

    S.SelectFrame(S.Frames().Frames(1));
    S.DeleteFrame(1);
    AddItem(S.Frames().Frames(0), "/x/a.png");

    const auto* first = static_cast<const TVXInfoFindItemSub*>(S.Infos().LineAt(1));
    const auto* second = static_cast<const TVXInfoFindItemSub*>(S.Infos().LineAt(2));
    int f = -1, i = -1;
    EXPECT_FALSE(S.FindItemOwner(first->ItemId, f, i));
    EXPECT_TRUE(S.FindItemOwner(second->ItemId, f, i));
    EXPECT_EQ(S.FindItem(second->ItemId), kept);
    EXPECT_EQ(V.DrawList().size(), 0u); // nothing visible, nothing freed reachable

    S.Undo();
    ASSERT_TRUE(S.FindItemOwner(goneId, f, i));
    EXPECT_EQ(f, 1);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(Current(), "B");
}

TEST_F(Session, AddItemFileNeedsACurrentFrameAndIsOneStep) {
    const QString picture = Picture("a.png");
    MakeFrames("A");
    TChanges itemList(S, TChanges::ItemList);
    S.AddItemFile(picture);
    EXPECT_EQ(S.Frames().Frames(0)->Count(), 0);
    S.SelectFrame(S.Frames().Frames(0));
    itemList.clear();
    S.AddItemFile(picture);
    S.AddItemFile(Dir.filePath("missing.png"));
    S.AddItemFile(Dir.path());
    ASSERT_EQ(S.CurFrame()->Count(), 1);
    EXPECT_FALSE(S.CurFrame()->Items(0)->Visible);
    EXPECT_FALSE(S.CurFrame()->Items(0)->Loaded);
    EXPECT_EQ(itemList.size(), 3); // the list is shown again, also when nothing was added
    EXPECT_EQ(S.History().count(), 1);
    S.AddItemFiles({picture, Dir.filePath("missing.png"), picture});
    EXPECT_EQ(S.CurFrame()->Count(), 3);
    EXPECT_EQ(S.History().count(), 2);
    EXPECT_EQ(S.UndoText(), rsStepAddItem);
}

TEST_F(Session, NamesThatAreNoTextAddNothingAndGiveOneLineEach) {
    TRawNames raw; // a Shift-JIS name, no UTF-8
    const QString odd = raw.MoveTo(Picture("made.png"), Dir.path(), "\x83\x65\x83\x58.png");
    const QString fine = Picture("b.png");
    MakeFrames("A");
    S.SelectFrame(S.Frames().Frames(0));
    const QString line = rsNameNotText.arg(VXDisplayName(odd));
    // Any other kind of line gives an empty string, so the comparison fails instead of reading the
    // line as a type that it is not.
    const auto lastLine = [&] {
        const TVXInfoItem* e = S.Infos().LineAt(S.Infos().LineCount() - 1);
        return e->Kind == ikError ? static_cast<const TVXInfoError*>(e)->Text : QString();
    };
    // The refused name does not stop the rest: the other file is still added and makes the one
    // step counted at the end.
    S.AddItemFiles({odd, fine});
    ASSERT_EQ(S.CurFrame()->Count(), 1);
    EXPECT_EQ(S.CurFrame()->Items(0)->Path, fine);
    ASSERT_EQ(S.Infos().LineCount(), 1);
    EXPECT_EQ(lastLine(), line);
    // Dropped files the same way; the item maker alone refuses it too.
    EXPECT_EQ(S.AddFilesAt({odd}, 0, 0), 0);
    ASSERT_EQ(S.Infos().LineCount(), 2);
    EXPECT_EQ(lastLine(), line);
    EXPECT_EQ(AddPictureItem(S.CurFrame(), odd), -1);
    EXPECT_EQ(S.CurFrame()->Count(), 1);
    EXPECT_EQ(S.History().count(), 1);
}

TEST_F(Session, VisibilityMarksTheDrawListAndMovesOnlyTheView) {
    MakeFrames("A");
    S.SelectFrame(S.Frames().Frames(0));
    TVXItem* a = AddItem(S.CurFrame(), Picture("a.png"));
    TVXItem* b = AddItem(S.CurFrame(), Picture("b.png"));
    V.ComposeDrawList();
    EXPECT_TRUE(V.DrawList().empty());

    S.SetItemsVisible({1, 5, -1}, true); // rows that name no item are passed over
    EXPECT_TRUE(V.DrawListDirty());
    S.WaitForPictures();
    EXPECT_TRUE(b->Loaded);
    EXPECT_FALSE(a->Visible);
    V.ComposeDrawList();
    EXPECT_EQ(V.DrawList(), (TVXDrawList{b}));

    S.SetItemsTrans({0}, true);
    EXPECT_TRUE(V.DrawListDirty());
    EXPECT_TRUE(a->Trans);

    V.ComposeDrawList();
    S.MoveItemsBy({0, 1}, -3, 2);
    EXPECT_TRUE(V.ViewDirty());
    EXPECT_FALSE(V.DrawListDirty());
    EXPECT_EQ(QPoint(a->PosX, a->PosY), QPoint(-3, 2));
    EXPECT_EQ(QPoint(b->PosX, b->PosY), QPoint(-3, 2));
    // Positions stop at the ends of their range instead of wrapping round.
    S.MoveItemsBy({0}, qint64(1) << 40, -(qint64(1) << 40));
    EXPECT_EQ(a->PosX, std::numeric_limits<qint32>::max());
    EXPECT_EQ(a->PosY, std::numeric_limits<qint32>::min());
}

} // namespace

// A Save while pictures are still being read writes each item's colour key as its picture gives
// it, exactly as a Save after the load: the file left the key to the picture.
TEST_F(Session, SaveWhilePicturesLoadWritesThePicturesOwnColourKey) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 2, qRgb(255, 0, 0)); // the bottom-left pixel keys a bitmap
    const QString bmp = SavePicture(Dir.path(), "red.bmp", image);
    const QString project = Dir.filePath("p.kvt");
    WriteTestFile(project, QStringLiteral("[KVT]\r\nFrameCount=1\r\nItemCount=1\r\n"
                                          "[Frame_1]\r\nName=\"A\"\r\nVisible=1\r\n"
                                          "[Item_1]\r\nName=\"%1\"\r\nVisible=1\r\nFrame=0\r\n")
                               .arg(bmp)
                               .toUtf8());
    S.OpenProject(project);
    ASSERT_TRUE(S.Frames().Frames(0)->Items(0)->Pending); // nothing has come in yet
    const QString saved = Dir.filePath("saved.kvt");
    S.SaveProject(saved);
    TVXFrames read;
    ReadProjectFile(read, saved);
    ASSERT_EQ(read.Count(), 1);
    ASSERT_EQ(read.Frames(0)->Count(), 1);
    const TVXItem* item = read.Frames(0)->Items(0);
    EXPECT_EQ(item->TrColor, 33554687u); // red, as the picture's own key
    EXPECT_FALSE(S.IsModified());
}

// Undo and redo of a frame move leave the current frame current, wherever its row went.
TEST_F(Session, UndoOfAFrameMoveKeepsTheCurrentFrameAndTellsItsRow) {
    MakeFrames("ABC");
    S.SelectFrame(S.Frames().Frames(2));
    TChanges frames(S, TChanges::FrameList);
    ASSERT_TRUE(S.MoveFrame(2, 1));
    EXPECT_EQ(Names(), "ACB");
    S.Undo();
    EXPECT_EQ(Names(), "ABC");
    EXPECT_EQ(Current(), "C");
    EXPECT_EQ(S.FrameRow(S.CurFrame()->Id), 2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames.last().Rows, (TVXRows{1, 2})); // C went from row 1 back to row 2
    ASSERT_TRUE(S.MoveFrame(2, 1));
    EXPECT_EQ(Names(), "ACB");
}

// Another program's write of the project file is told once, by one message line; the program's
// own saves tell nothing.
TEST_F(Session, AProjectWrittenByAnotherProgramIsToldOnce) {
    const QString project = Dir.filePath("p.kvt");
    ASSERT_TRUE(WriteTestFile(project, "[KVT]\r\nFrameCount=1\r\n[Frame_1]\r\nName=\"A\"\r\n"));
    S.ProjectWatch().SetSettleTime(20);
    S.OpenProject(project);
    const int lines = S.Infos().LineCount();
    S.RenameFrame(0, "B");
    S.SaveProject(project); // its own write: nothing to tell
    QTest::qWait(200);
    EXPECT_EQ(S.Infos().LineCount(), lines);

    // Written in place, then replaced through a temporary file: one line for both.
    ASSERT_TRUE(WriteTestFile(project, "[KVT]\r\nFrameCount=0\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return S.Infos().LineCount() == lines + 1; }, 5000));
    const QString temp = Dir.filePath("p.tmp");
    ASSERT_TRUE(WriteTestFile(temp, "[KVT]\r\nFrameCount=2\r\n"));
    ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(project).constData()),
              0);
    QTest::qWait(300);
    EXPECT_EQ(S.Infos().LineCount(), lines + 1);
    const auto* line = static_cast<const TVXInfoMessage*>(S.Infos().LineAt(lines));
    EXPECT_EQ(line->Text, rsProjectChangedOnDisk.arg(project));

    // Saved again: the file is this project's own again, and a later write is told again.
    S.SaveProject(project);
    QTest::qWait(200);
    EXPECT_EQ(S.Infos().LineCount(), lines + 1);
    ASSERT_TRUE(WriteTestFile(project, "[KVT]\r\nFrameCount=3\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return S.Infos().LineCount() == lines + 2; }, 5000));
}
