// The editing session without any window: the project, the current frame, the draw list and its
// dirty flags, the frame operations, and what the signals tell the lists.
#include "VXProject.h"
#include "VXSession.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

class Session : public ::testing::Test {
protected:
    QString Picture(const QString& name) {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return QDir::toNativeSeparators(path);
    }
    TVXItem* AddItem(TVXList* frame, const QString& path, bool visible = false) {
        auto* item = new TVXItem;
        item->SetPath(path);
        frame->Add(item);
        if (visible) item->SetVisible(true);
        return item;
    }
    // Frames named by the letters, without touching the current frame.
    void MakeFrames(const QString& names) {
        for (QChar c : names)
            S.Frames.AddFrame(-1)->Name = c;
    }
    QString Names() const {
        QString names;
        for (const TVXList* f : S.Frames.List())
            names += f->Name;
        return names;
    }
    QString Current() const { return S.CurFrame ? S.CurFrame->Name : QStringLiteral("-"); }

    QTemporaryDir Dir;
    TVXSession S{QStringLiteral("/program/newfile.kvt")};
};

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
    S.Infos.AddMessage("old");
    S.DrawListDirty = true;
    QSignalSpy title(&S, &TVXSession::ProjectFileChanged);
    QSignalSpy current(&S, &TVXSession::CurFrameChanged);
    QSignalSpy frameList(&S, &TVXSession::FrameListChanged);
    QSignalSpy infoList(&S, &TVXSession::InfoListChanged);
    QSignalSpy preview(&S, &TVXSession::PreviewInvalidated);

    S.OpenProject(Dir.filePath("p.kvt"));

    EXPECT_EQ(Names(), "AB");
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(S.ProjectFile, Dir.filePath("p.kvt"));
    EXPECT_EQ(S.Infos.LineCount(), 0);
    ASSERT_EQ(S.DrawList.size(), 1u); // hidden items and hidden frames are not drawn
    EXPECT_EQ(S.DrawList[0], S.Frames.Frames(0)->Items(0));
    EXPECT_FALSE(S.DrawListDirty);
    ASSERT_EQ(title.size(), 1);
    EXPECT_EQ(title[0][0].toString(), Dir.filePath("p.kvt"));
    ASSERT_GE(current.size(), 1);
    EXPECT_EQ(current.last()[0].value<TVXList*>(), S.Frames.Frames(0));
    EXPECT_GE(frameList.size(), 1);
    EXPECT_GE(infoList.size(), 1);
    EXPECT_EQ(preview.size(), 1);

    // Another extension changes nothing; a name that does not exist opens as an empty project.
    S.OpenProject(Dir.filePath("p.txt"));
    EXPECT_EQ(Names(), "AB");
    S.OpenProject(Dir.filePath("none.KVT"));
    EXPECT_EQ(Names(), "");
    EXPECT_EQ(S.CurFrame, nullptr);
    EXPECT_TRUE(S.DrawList.empty());
    EXPECT_EQ(S.ProjectFile, Dir.filePath("none.KVT"));
}

TEST_F(Session, AnItemOfNoFrameIsReportedAndTheRestAgrees) {
    QFile file(Dir.filePath("bad.kvt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[KVT]\r\nFrameCount=1\r\nItemCount=2\r\n[Item_1]\r\nName=\"/x/a.png\"\r\n"
               "Frame=0\r\n[Item_2]\r\nName=\"/x/b.png\"\r\nFrame=7\r\n");
    file.close();
    S.OpenProject(file.fileName());
    ASSERT_EQ(S.Frames.Count(), 1);
    EXPECT_EQ(S.CurFrame, S.Frames.Frames(0));
    EXPECT_EQ(S.CurFrame->Count(), 1);
    EXPECT_EQ(S.Infos.LineCount(), 1);
    EXPECT_FALSE(S.DrawListDirty);
}

TEST_F(Session, ClearingKeepsTheClipboardAndNamesTheNewProject) {
    MakeFrames("AB");
    S.SelectFrame(S.Frames.Frames(1));
    AddItem(&S.ItemClipboard, "/x/copy.png");
    S.Infos.AddError("e");
    S.ComposeDrawList();
    QSignalSpy itemList(&S, &TVXSession::ItemListChanged);

    S.ClearProject();

    EXPECT_EQ(S.Frames.Count(), 0);
    EXPECT_EQ(S.CurFrame, nullptr);
    EXPECT_EQ(S.Infos.LineCount(), 0);
    EXPECT_EQ(S.ItemClipboard.Count(), 1);
    EXPECT_TRUE(S.ViewDirty);
    EXPECT_EQ(S.ProjectFile, "/program/newfile.kvt");
    EXPECT_GE(itemList.size(), 1);
}

TEST_F(Session, SaveWritesOnlyKvtPathsAndRenamesTheProject) {
    MakeFrames("A");
    QSignalSpy title(&S, &TVXSession::ProjectFileChanged);
    S.SaveProject(Dir.filePath("p.png"));
    EXPECT_FALSE(QFile::exists(Dir.filePath("p.png")));
    S.SaveProject(Dir.filePath("p.kvt"));
    EXPECT_TRUE(QFile::exists(Dir.filePath("p.kvt")));
    EXPECT_EQ(S.ProjectFile, Dir.filePath("p.kvt"));
    S.SaveProject(Dir.filePath("p.kvt")); // the same name: no second title change
    EXPECT_EQ(title.size(), 1);
}

TEST_F(Session, SelectFrameTellsTheFrameBeforeAndRefreshesTheItems) {
    MakeFrames("AB");
    QSignalSpy current(&S, &TVXSession::CurFrameChanged);
    QSignalSpy itemList(&S, &TVXSession::ItemListChanged);
    S.SelectFrame(S.Frames.Frames(1));
    S.SelectFrame(S.Frames.Frames(1));
    S.SelectFrame(nullptr);
    ASSERT_EQ(current.size(), 3);
    EXPECT_EQ(current[0][1].value<TVXList*>(), nullptr);
    EXPECT_EQ(current[1][0].value<TVXList*>(), current[1][1].value<TVXList*>());
    EXPECT_EQ(current[2][0].value<TVXList*>(), nullptr);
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
        if (S.Frames.Count() > 0) S.SelectFrame(S.Frames.Frames(0));
        const QString before = Current();
        S.DrawListDirty = false;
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
            EXPECT_FALSE(S.Frames.Frames(c.Row)->Visible);
            break;
        }
        QString names = Names();
        names.replace("Frame", "");
        EXPECT_EQ(names, QString::fromLatin1(c.After));
        QString current = Current();
        current.replace("Frame", "");
        EXPECT_EQ(current, *c.Current ? QString::fromLatin1(c.Current) : before);
        EXPECT_EQ(S.DrawListDirty, c.DrawListDirty);
    }
}

TEST_F(Session, RenameTakesAnyTextAndRefreshesTheFrameList) {
    MakeFrames("AB");
    QSignalSpy frameList(&S, &TVXSession::FrameListChanged);
    S.RenameFrame(1, "");
    S.RenameFrame(0, "");
    S.RenameFrame(2, "x");
    EXPECT_EQ(Names(), "");
    EXPECT_EQ(S.Frames.Count(), 2);
    EXPECT_EQ(frameList.size(), 2);
}

// A message line that pointed at a freed item never names an item made later, even one that
// happens to get the same address.
TEST_F(Session, DeletingAFrameLeavesNoMessageLinePointingIntoIt) {
    MakeFrames("AB");
    TVXItem* gone = AddItem(S.Frames.Frames(1), "/x/a.png");
    TVXItem* kept = AddItem(S.Frames.Frames(0), "/x/a.png");
    TVXInfoFindParent* group = S.Infos.AddItemSearch("[Item検索] a");
    S.Infos.AddItemHit(group, 1, 0, gone);
    S.Infos.AddItemHit(group, 0, 0, kept);

    S.DeleteFrame(1);

    const auto* first = static_cast<const TVXInfoFindItemSub*>(S.Infos.LineAt(1));
    const auto* second = static_cast<const TVXInfoFindItemSub*>(S.Infos.LineAt(2));
    EXPECT_EQ(first->Item, nullptr);
    EXPECT_EQ(second->Item, kept);
    int f = -1, i = -1;
    EXPECT_FALSE(S.FindItemOwner(first->Item, f, i));
    EXPECT_TRUE(S.FindItemOwner(kept, f, i));
}

TEST_F(Session, AddItemFileNeedsACurrentFrameAndRefreshesNothing) {
    const QString picture = Picture("a.png");
    MakeFrames("A");
    QSignalSpy itemList(&S, &TVXSession::ItemListChanged);
    S.AddItemFile(picture);
    EXPECT_EQ(S.Frames.Frames(0)->Count(), 0);
    S.SelectFrame(S.Frames.Frames(0));
    itemList.clear();
    S.AddItemFile(picture);
    S.AddItemFile(Dir.filePath("missing.png"));
    S.AddItemFile(Dir.path());
    ASSERT_EQ(S.CurFrame->Count(), 1);
    EXPECT_FALSE(S.CurFrame->Items(0)->Visible);
    EXPECT_FALSE(S.CurFrame->Items(0)->Loaded);
    EXPECT_EQ(itemList.size(), 0);
}

TEST_F(Session, VisibilityMarksTheDrawListAndMovesOnlyTheView) {
    MakeFrames("A");
    S.SelectFrame(S.Frames.Frames(0));
    TVXItem* a = AddItem(S.CurFrame, Picture("a.png"));
    TVXItem* b = AddItem(S.CurFrame, Picture("b.png"));
    S.ComposeDrawList();
    EXPECT_TRUE(S.DrawList.empty());

    S.SetItemsVisible({1, 5, -1}, true); // rows that name no item are passed over
    EXPECT_TRUE(S.DrawListDirty);
    EXPECT_TRUE(b->Loaded);
    EXPECT_FALSE(a->Visible);
    S.ComposeDrawList();
    EXPECT_EQ(S.DrawList, (TVXDrawList{b}));

    S.SetItemsTrans({0}, true);
    EXPECT_TRUE(S.DrawListDirty);
    EXPECT_TRUE(a->Trans);

    S.DrawListDirty = false;
    S.MoveItemsBy({0, 1}, -3, 2);
    EXPECT_TRUE(S.ViewDirty);
    EXPECT_FALSE(S.DrawListDirty);
    EXPECT_EQ(QPoint(a->PosX, a->PosY), QPoint(-3, 2));
    EXPECT_EQ(QPoint(b->PosX, b->PosY), QPoint(-3, 2));
    // Positions stop at the ends of their range instead of wrapping round.
    S.MoveItemsBy({0}, qint64(1) << 40, -(qint64(1) << 40));
    EXPECT_EQ(a->PosX, std::numeric_limits<qint32>::max());
    EXPECT_EQ(a->PosY, std::numeric_limits<qint32>::min());
}

} // namespace

// ---------------------------------------------------------------------------- item operations

namespace {

class SessionItems : public Session {
protected:
    // A current frame whose items are named by the letters (their paths).
    void Stack(const QString& letters) {
        S.ClearProject();
        S.AddFrame(-1);
        for (QChar c : letters)
            AddItem(S.CurFrame, c);
    }
    static QString Letters(const TVXList& frame) {
        QString s;
        for (const TVXItem* item : frame.List())
            s += item->Path;
        return s;
    }
};

TEST_F(SessionItems, DeleteCutPasteAndReorderAsTheRowsSay) {
    struct TCase {
        const char* Operation; // d delete, x cut, p paste after row, b to back, f to front
        TVXRows Rows;          // the selection; for p its first entry is the current row
        const char* After;
        TVXRows Selection; // rows marked afterwards (b, f)
        bool Changed;      // the draw list must be rebuilt
    };
    const TCase cases[] = {
        {"d", {1, 3}, "ACE", {}, true},
        {"d", {4, 1, 1, 9, -1}, "ACD", {}, true}, // unsorted, doubled and invalid rows
        {"d", {7}, "ABCDE", {}, false},
        {"x", {1, 3}, "ACE", {}, true},
        {"p", {0}, "AXYBCDE", {}, true},
        {"p", {-1}, "XYABCDE", {}, true}, // no current row: the top of the stack
        {"p", {4}, "ABCDEXY", {}, true},
        {"b", {1, 2}, "BCADE", {0, 1}, true},
        {"b", {2, 4}, "ACBED", {1, 3}, true},
        {"b", {0, 3}, "ABCDE", {0, 3}, false}, // row 0 selected: nothing moves
        {"f", {1, 2}, "ADBCE", {2, 3}, true},
        {"f", {0, 1, 3}, "CABED", {1, 2, 4}, true},
        {"f", {2, 4}, "ABCDE", {2, 4}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Operation) + " " + ::testing::PrintToString(c.Rows));
        Stack("ABCDE");
        S.ItemClipboard.ClearItems();
        AddItem(&S.ItemClipboard, "X");
        AddItem(&S.ItemClipboard, "Y");
        S.ComposeDrawList();
        TVXRows selection;
        switch (c.Operation[0]) {
        case 'd':
            S.DeleteItems(c.Rows);
            break;
        case 'x':
            S.CutItems(c.Rows);
            EXPECT_EQ(Letters(S.ItemClipboard), "BD"); // in row order
            break;
        case 'p':
            S.PasteItems(c.Rows.front());
            EXPECT_EQ(Letters(S.ItemClipboard), "XY"); // kept for the next paste
            break;
        case 'b':
            selection = S.MoveItemsBack(c.Rows);
            break;
        case 'f':
            selection = S.MoveItemsFront(c.Rows);
            break;
        }
        EXPECT_EQ(Letters(*S.CurFrame), c.After);
        if (c.Operation[0] == 'b' || c.Operation[0] == 'f') EXPECT_EQ(selection, c.Selection);
        EXPECT_EQ(S.DrawListDirty, c.Changed);
    }
}

TEST_F(SessionItems, TheClipboardHoldsIndependentCopiesThatOutliveTheProject) {
    Stack("AB");
    TVXItem* a = S.CurFrame->Items(0);
    a->Memo1 = "m";
    a->PosX = 5;
    S.CopyItems({0, 1});
    EXPECT_EQ(Letters(*S.CurFrame), "AB"); // copy leaves the frame alone
    EXPECT_FALSE(S.DrawListDirty);
    a->Memo1 = "changed";
    S.DeleteItems({0});
    ASSERT_EQ(Letters(S.ItemClipboard), "AB");
    EXPECT_EQ(S.ItemClipboard.Items(0)->Memo1, "m");
    EXPECT_EQ(S.ItemClipboard.Items(0)->PosX, 5);

    // A new project and an empty frame take the copies, again and again.
    S.ClearProject();
    S.PasteItems(-1); // no current frame: nothing
    S.AddFrame(-1);
    S.PasteItems(-1);
    S.PasteItems(0);
    EXPECT_EQ(Letters(*S.CurFrame), "AABB");
    EXPECT_NE(S.CurFrame->Items(0), S.CurFrame->Items(1));
    EXPECT_NE(S.CurFrame->Items(0), S.ItemClipboard.Items(0));
    S.OpenProject(Dir.filePath("none.kvt"));
    EXPECT_EQ(S.ItemClipboard.Count(), 2);
}

TEST_F(SessionItems, DeletedItemsLeaveNoMessageLineAndNoDrawListEntry) {
    Stack("AB");
    S.SetItemsVisible({0, 1}, true); // files that do not exist: visible, nothing loaded
    S.ComposeDrawList();
    ASSERT_EQ(S.DrawList.size(), 2u);
    TVXInfoFindParent* group = S.Infos.AddItemSearch("[Item検索] A");
    S.Infos.AddItemHit(group, 0, 0, S.CurFrame->Items(0));
    S.Infos.AddItemHit(group, 0, 1, S.CurFrame->Items(1));
    S.CutItems({0});
    EXPECT_EQ(static_cast<const TVXInfoFindItemSub*>(S.Infos.LineAt(1))->Item, nullptr);
    EXPECT_EQ(static_cast<const TVXInfoFindItemSub*>(S.Infos.LineAt(2))->Item,
              S.CurFrame->Items(0));
    EXPECT_TRUE(S.DrawList.empty());
    EXPECT_TRUE(S.DrawListDirty);
}

TEST_F(SessionItems, NudgesMoveByOnePixelWithoutBound) {
    Stack("ABC");
    QSignalSpy itemList(&S, &TVXSession::ItemListChanged);
    for (int i = 0; i < 3; ++i)
        S.NudgeItems({0, 2}, -1, 0);
    S.NudgeItems({0}, 0, +1);
    EXPECT_EQ(QPoint(S.CurFrame->Items(0)->PosX, S.CurFrame->Items(0)->PosY), QPoint(-3, 1));
    EXPECT_EQ(S.CurFrame->Items(1)->PosX, 0);
    EXPECT_EQ(S.CurFrame->Items(2)->PosX, -3);
    EXPECT_TRUE(S.ViewDirty);
    EXPECT_FALSE(S.DrawListDirty);
    EXPECT_EQ(itemList.size(), 4);
}

TEST_F(SessionItems, TypedPositionsFollowTheNumberRules) {
    struct TCase {
        std::optional<QString> Answer; // none: Cancel
        qint32 X;                      // 7: unchanged
    };
    const TCase cases[] = {
        {"abc", 7},         {"", 7},           {"12 ", 7}, // nothing may follow the number
        {"-99999", 7},      {"1 2", 7},        {"+-5", 7},
        {"0x", 7},          {"2147483648", 7}, {std::nullopt, 7},
        {"-5", -5},         {" 12", 12},       {"+12", 12},
        {"$10", 16},        {"0x1f", 31},      {"0XFF", 255},
        {"-$10", -16},      {"$FFFFFFFF", -1}, {"-2147483648", std::numeric_limits<qint32>::min()},
        {"-99998", -99998},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Answer ? c.Answer->toStdString() : "<Cancel>");
        Stack("AB");
        for (TVXItem* item : S.CurFrame->List())
            item->PosX = 7;
        S.ViewDirty = false;
        S.InputItems({0, 1}, TVXItemField::PosX, c.Answer);
        EXPECT_EQ(S.CurFrame->Items(0)->PosX, c.X);
        EXPECT_EQ(S.CurFrame->Items(1)->PosX, c.X);
        EXPECT_EQ(S.CurFrame->Items(0)->PosY, 0);
        EXPECT_TRUE(S.ViewDirty); // on Cancel and bad input as well
    }
}

TEST_F(SessionItems, PromptsStartFromTheCurrentRowAndMemosTakeAnyText) {
    Stack("AB");
    S.CurFrame->Items(1)->PosX = -4;
    S.CurFrame->Items(1)->PosY = 9;
    S.CurFrame->Items(1)->Memo2 = "two";
    S.ViewDirty = false;
    EXPECT_EQ(S.ItemFieldText(1, TVXItemField::PosX), "-4");
    EXPECT_EQ(S.ItemFieldText(1, TVXItemField::PosY), "9");
    EXPECT_EQ(S.ItemFieldText(1, TVXItemField::Memo2), "two");
    EXPECT_EQ(S.ItemFieldText(-1, TVXItemField::PosY), "0");
    EXPECT_EQ(S.ItemFieldText(-1, TVXItemField::Memo2), "");

    S.InputItems({0, 1}, TVXItemField::Memo3, QString("note"));
    S.InputItems({1}, TVXItemField::Memo2, QString());
    S.InputItems({0, 1}, TVXItemField::Memo1, std::nullopt);
    for (const TVXItem* item : S.CurFrame->List()) {
        EXPECT_EQ(item->Memo3, "note");
        EXPECT_EQ(item->Memo2, "");
        EXPECT_EQ(item->Memo1, "");
    }
    EXPECT_FALSE(S.ViewDirty); // memos do not touch the preview
    EXPECT_FALSE(S.DrawListDirty);
}

TEST_F(SessionItems, VisibleOnReloadsThePictureAndTransparencyComesFromTheFile) {
    Stack("");
    const QString path = Picture("p.png");
    AddItem(S.CurFrame, path, true);
    TVXItem* item = S.CurFrame->Items(0);
    item->SetTrans(true);
    item->SetTrColor(0x00123456);
    QImage bigger(6, 5, QImage::Format_RGB32);
    bigger.fill(Qt::blue);
    ASSERT_TRUE(bigger.save(path));

    S.SetItemsVisible({0}, true); // already visible: loaded again
    EXPECT_EQ(item->Width, 6);
    EXPECT_FALSE(item->Trans);
    EXPECT_EQ(item->TrColor, 0u);
    EXPECT_TRUE(S.DrawListDirty);

    S.DrawListDirty = false;
    S.SetItemsTrans({0}, true);
    EXPECT_TRUE(item->Trans);
    EXPECT_TRUE(S.DrawListDirty);
    S.SetItemsVisible({0}, false);
    EXPECT_TRUE(item->Picture.IsEmpty());
}

TEST_F(SessionItems, TheTransparentColourGoesToHiddenItemsTooAndOnlyRepaints) {
    Stack("AB");
    S.CurFrame->Items(1)->TrColor = 0x02FFFFFF;
    EXPECT_EQ(S.ItemTrColor(1), 0x02FFFFFFu);
    EXPECT_EQ(S.ItemTrColor(-1), 0u); // black without a current row
    S.SetItemsTrColor({0, 1}, 0x00FF00FF);
    for (const TVXItem* item : S.CurFrame->List())
        EXPECT_EQ(item->TrColor, 0x00FF00FFu);
    EXPECT_TRUE(S.ViewDirty);
    EXPECT_FALSE(S.DrawListDirty);
}

TEST_F(SessionItems, FileNameListsListHiddenFramesAndItemsToo) {
    MakeFrames("AB");
    AddItem(S.Frames.Frames(0), "p1");
    AddItem(S.Frames.Frames(0), "p2");
    S.Frames.Frames(0)->Visible = false;
    EXPECT_EQ(S.AllFileNames(), (QStringList{"A", "p1", "p2", "", "B", ""}));
    EXPECT_TRUE(S.FileNames({0, 1}).isEmpty()); // no current frame
    S.SelectFrame(S.Frames.Frames(0));
    EXPECT_EQ(S.FileNames({1}), QStringList{"p2"});
    EXPECT_EQ(S.FileNames({0, 1}), (QStringList{"p1", "p2"}));
}

TEST_F(SessionItems, OperationsWithoutAnItemDoNothing) {
    MakeFrames("A"); // no current frame
    S.DeleteItems({0});
    S.CutItems({0});
    S.NudgeItems({0}, 1, 1);
    S.InputItems({0}, TVXItemField::PosX, QString("5"));
    S.SetItemsVisible({0}, true);
    S.SetItemsTrColor({0}, 1);
    EXPECT_EQ(S.MoveItemsBack({1}), TVXRows{});
    EXPECT_FALSE(S.ViewDirty);
    EXPECT_FALSE(S.DrawListDirty);
    Stack("AB");
    S.ViewDirty = false;
    S.NudgeItems({}, 1, 1);
    S.InputItems({5}, TVXItemField::PosX, std::nullopt);
    EXPECT_FALSE(S.ViewDirty);
}

} // namespace
