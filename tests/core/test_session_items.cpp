// The session's item operations without any window: what each does to the frame, the clipboard,
// the fields and the two dirty flags, for the rows it is given.
#include "TestSession.h"

#include <QSignalSpy>

#include <limits>
#include <optional>

namespace {

class SessionItems : public Session {
protected:
    // A current frame whose items are named by the letters (their paths).
    void Stack(const QString& letters) {
        S.ClearProject();
        S.AddFrame(-1);
        for (QChar c : letters)
            AddItem(S.CurFrame(), c);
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
        S.ItemClipboard().ClearItems();
        AddItem(&S.ItemClipboard(), "X");
        AddItem(&S.ItemClipboard(), "Y");
        V.ComposeDrawList();
        TVXRows selection;
        switch (c.Operation[0]) {
        case 'd':
            S.DeleteItems(c.Rows);
            break;
        case 'x':
            S.CutItems(c.Rows);
            EXPECT_EQ(Letters(S.ItemClipboard()), "BD"); // in row order
            break;
        case 'p':
            S.PasteItems(c.Rows.front());
            EXPECT_EQ(Letters(S.ItemClipboard()), "XY"); // kept for the next paste
            break;
        case 'b':
            selection = S.MoveItemsBack(c.Rows);
            break;
        case 'f':
            selection = S.MoveItemsFront(c.Rows);
            break;
        }
        EXPECT_EQ(Letters(*S.CurFrame()), c.After);
        if (c.Operation[0] == 'b' || c.Operation[0] == 'f') {
            EXPECT_EQ(selection, c.Selection);
        }
        EXPECT_EQ(V.DrawListDirty(), c.Changed);
    }
}

TEST_F(SessionItems, TheClipboardHoldsIndependentCopiesThatOutliveTheProject) {
    Stack("AB");
    TVXItem* a = S.CurFrame()->Items(0);
    a->Memo1 = "m";
    a->PosX = 5;
    S.CopyItems({0, 1});
    EXPECT_EQ(Letters(*S.CurFrame()), "AB"); // copy leaves the frame alone
    EXPECT_FALSE(V.DrawListDirty());
    a->Memo1 = "changed";
    S.DeleteItems({0});
    ASSERT_EQ(Letters(S.ItemClipboard()), "AB");
    EXPECT_EQ(S.ItemClipboard().Items(0)->Memo1, "m");
    EXPECT_EQ(S.ItemClipboard().Items(0)->PosX, 5);

    // A new project and an empty frame take the copies, again and again.
    S.ClearProject();
    S.PasteItems(-1); // no current frame: nothing
    S.AddFrame(-1);
    S.PasteItems(-1);
    S.PasteItems(0);
    EXPECT_EQ(Letters(*S.CurFrame()), "AABB");
    EXPECT_NE(S.CurFrame()->Items(0), S.CurFrame()->Items(1));
    EXPECT_NE(S.CurFrame()->Items(0), S.ItemClipboard().Items(0));
    S.OpenProject(Dir.filePath("none.kvt"));
    EXPECT_EQ(S.ItemClipboard().Count(), 2);
}

TEST_F(SessionItems, DeletedItemsLeaveNoMessageLineAndNoDrawListEntry) {
    Stack("AB");
    S.SetItemsVisible({0, 1}, true); // files that do not exist: visible, nothing loaded
    V.ComposeDrawList();
    ASSERT_EQ(V.DrawList().size(), 2u);
    const TVXInfoGroupId group = S.Infos().AddItemSearch("[Item検索] A");
    S.Infos().AddItemHit(group, 0, 0, S.CurFrame()->Items(0)->Id);
    S.Infos().AddItemHit(group, 0, 1, S.CurFrame()->Items(1)->Id);
    S.CutItems({0});
    const auto hit = [&](int line) {
        return S.FindItem(static_cast<const TVXInfoFindItemSub*>(S.Infos().LineAt(line))->ItemId);
    };
    EXPECT_EQ(hit(1), nullptr);
    EXPECT_EQ(hit(2), S.CurFrame()->Items(0));
    EXPECT_TRUE(V.DrawListDirty());
    EXPECT_EQ(V.DrawList(), TVXDrawList{S.CurFrame()->Items(0)});
}

TEST_F(SessionItems, NudgesMoveByOnePixelWithoutBound) {
    Stack("ABC");
    TChanges itemList(S, TChanges::ItemList);
    for (int i = 0; i < 3; ++i)
        S.NudgeItems({0, 2}, -1, 0);
    S.NudgeItems({0}, 0, +1);
    EXPECT_EQ(QPoint(S.CurFrame()->Items(0)->PosX, S.CurFrame()->Items(0)->PosY), QPoint(-3, 1));
    EXPECT_EQ(S.CurFrame()->Items(1)->PosX, 0);
    EXPECT_EQ(S.CurFrame()->Items(2)->PosX, -3);
    EXPECT_TRUE(V.ViewDirty());
    EXPECT_FALSE(V.DrawListDirty());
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
        for (TVXItem* item : S.CurFrame()->List())
            item->PosX = 7;
        V.ViewPainted();
        S.InputItems({0, 1}, TVXItemField::PosX, c.Answer);
        EXPECT_EQ(S.CurFrame()->Items(0)->PosX, c.X);
        EXPECT_EQ(S.CurFrame()->Items(1)->PosX, c.X);
        EXPECT_EQ(S.CurFrame()->Items(0)->PosY, 0);
        EXPECT_TRUE(V.ViewDirty()); // on Cancel and bad input as well
    }
}

TEST_F(SessionItems, PromptsStartFromTheCurrentRowAndMemosTakeAnyText) {
    Stack("AB");
    S.CurFrame()->Items(1)->PosX = -4;
    S.CurFrame()->Items(1)->PosY = 9;
    S.CurFrame()->Items(1)->Memo2 = "two";
    V.ViewPainted();
    EXPECT_EQ(S.ItemFieldText(1, TVXItemField::PosX), "-4");
    EXPECT_EQ(S.ItemFieldText(1, TVXItemField::PosY), "9");
    EXPECT_EQ(S.ItemFieldText(1, TVXItemField::Memo2), "two");
    EXPECT_EQ(S.ItemFieldText(-1, TVXItemField::PosY), "0");
    EXPECT_EQ(S.ItemFieldText(-1, TVXItemField::Memo2), "");

    S.InputItems({0, 1}, TVXItemField::Memo3, QString("note"));
    S.InputItems({1}, TVXItemField::Memo2, QString());
    S.InputItems({0, 1}, TVXItemField::Memo1, std::nullopt);
    for (const TVXItem* item : S.CurFrame()->List()) {
        EXPECT_EQ(item->Memo3, "note");
        EXPECT_EQ(item->Memo2, "");
        EXPECT_EQ(item->Memo1, "");
    }
    EXPECT_FALSE(V.ViewDirty()); // memos do not touch the preview
    EXPECT_FALSE(V.DrawListDirty());
}

TEST_F(SessionItems, VisibleOnReloadsThePictureAndKeepsTheUsersTransparency) {
    Stack("");
    const QString path = Picture("p.png");
    AddItem(S.CurFrame(), path, true);
    TVXItem* item = S.CurFrame()->Items(0);
    item->SetTrans(true);
    item->SetTrColor(0x00123456);
    QImage bigger(6, 5, QImage::Format_RGB32);
    bigger.fill(Qt::blue);
    ASSERT_TRUE(bigger.save(path));

    S.SetItemsVisible({0}, true); // already visible: loaded again
    S.WaitForPictures();
    EXPECT_EQ(item->Width, 6);
    EXPECT_TRUE(item->Trans); // only the first load takes the file's values
    EXPECT_EQ(item->TrColor, 0x00123456);
    EXPECT_TRUE(V.DrawListDirty());

    V.ComposeDrawList();
    S.SetItemsTrans({0}, true);
    EXPECT_TRUE(item->Trans);
    EXPECT_TRUE(V.DrawListDirty());
    S.SetItemsVisible({0}, false);
    EXPECT_TRUE(item->Picture.IsEmpty());
}

TEST_F(SessionItems, TheTransparentColourGoesToHiddenItemsTooAndOnlyRepaints) {
    Stack("AB");
    S.CurFrame()->Items(1)->TrColor = 0x02FFFFFF;
    EXPECT_EQ(S.ItemTrColor(1), 0x02FFFFFFu);
    EXPECT_EQ(S.ItemTrColor(-1), 0u); // black without a current row
    S.SetItemsTrColor({0, 1}, 0x00FF00FF);
    for (const TVXItem* item : S.CurFrame()->List())
        EXPECT_EQ(item->TrColor, 0x00FF00FFu);
    EXPECT_TRUE(V.ViewDirty());
    EXPECT_FALSE(V.DrawListDirty());
}

TEST_F(SessionItems, FileNameListsListHiddenFramesAndItemsToo) {
    MakeFrames("AB");
    AddItem(S.Frames().Frames(0), "p1");
    AddItem(S.Frames().Frames(0), "p2");
    S.Frames().Frames(0)->Visible = false;
    EXPECT_EQ(S.AllFileNames(), (QStringList{"A", "p1", "p2", "", "B", ""}));
    EXPECT_TRUE(S.FileNames({0, 1}).isEmpty()); // no current frame
    S.SelectFrame(S.Frames().Frames(0));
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
    EXPECT_FALSE(V.ViewDirty());
    EXPECT_FALSE(V.DrawListDirty());
    Stack("AB");
    V.ViewPainted();
    S.NudgeItems({}, 1, 1);
    S.InputItems({5}, TVXItemField::PosX, std::nullopt);
    EXPECT_FALSE(V.ViewDirty());
}

} // namespace
