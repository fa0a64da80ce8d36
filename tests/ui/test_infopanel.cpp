// The message list panel: line texts worked out from the current document, painting, selecting
// hits, double clicks on item and file hits, Enter and arrow keys, and clearing.
#include "UiSupport.h"
#include "VXImageView.h"
#include "VXInfoPanel.h"
#include "VXListBox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Display lines of the fixture's message list.
enum : int {
    // The order mirrors the Add calls in SetUp. A line added there needs its place here too, or
    // the names after it point at the wrong lines. LCount is the number of lines and so the first
    // index past the end.
    LGroup,
    LHitA, // item a: frame 0, item 0
    LHitC, // item c: frame 1, item 0
    LSummary,
    LFileGroup,
    LFileD,
    LFileE,
    LFileGone,
    LMessage,
    LError,
    LCount
};

// Form, Dir and Prompts come from TMainWindowFixture. Every test starts with a.png and b.png in
// F0, c.png in F1, F0 as the current frame and the last message line as the current line.
class InfoPanel : public ::testing::Test, public TMainWindowFixture {
protected:
    void SetUp() override {
        TFormMain& form = Start();
        // Has to run before any hit is selected, because Shown() reads the image view that belongs
        // to the side windows.
        form.CreateSideWindows();
        form.resize(734, 760);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // 224 pixels leave room for the ten lines at 16 pixels a row, so that clicks on row
        // centres land inside the viewport.
        form.SetPanelInfoHeight(16 * 14);

        F0 = AddFrame();
        F0->Name = QStringLiteral("Frame0");
        A = AddPic(F0, QStringLiteral("a.png"));
        B = AddPic(F0, QStringLiteral("b.png"));
        F1 = AddFrame();
        F1->Name = QStringLiteral("Frame1");
        C = AddPic(F1, QStringLiteral("c.png"));
        D = MakePicture(Dir.path(), QStringLiteral("d.png"));
        E = MakePicture(Dir.path(), QStringLiteral("e.bmp"));
        // Never created on disk. It stands for a file that was found once and is gone by the time
        // its line is used.
        Gone = QDir::toNativeSeparators(Dir.filePath(QStringLiteral("gone.png")));

        TVXInfoList& infos = form.Session.Infos();
        const TVXInfoGroupId g = infos.AddItemSearch(QStringLiteral("[Item検索] png"));
        // A hit records both the place of the item, as frame index and item index, and its Id.
        // Labels and double clicks find the item by Id and follow it around, while a single click
        // shows whatever is at the recorded place now.
        infos.AddItemHit(g, 0, 0, A->Id);
        infos.AddItemHit(g, 1, 0, C->Id);
        infos.AddResultLine(g, QStringLiteral(" 2 件見つかりました"));
        const TVXInfoGroupId files = infos.AddFileSearch(QStringLiteral("[File検索] *.*"));
        infos.AddFileHit(files, D);
        infos.AddFileHit(files, E);
        infos.AddFileHit(files, Gone);
        infos.AddMessage(QStringLiteral("Shortcut.iniを保存しました。"));
        infos.AddError(QStringLiteral("Cannot read the file x.kvt"));
        // Adding to Infos() does not touch the list box; this call brings the lines over to it.
        form.Session.RefreshInfoList();
        form.Session.SelectFrame(F0);
    }

    TVXItem* AddPic(TVXList* frame, const QString& name) {
        return AddItem(frame, MakePicture(Dir.path(), name));
    }
    TVXListBox& List() const { return *Form->ListBoxInfos; }
    QString Shown() const { return Form->FormImageView->PicPath; }
    QPoint RowCentre(int line) const { return List().ItemRect(line).center(); }
    void Click(int line) {
        // ItemRect is in viewport coordinates, so the events go to the viewport and not to the
        // list box itself.
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, RowCentre(line));
    }
    void DblClick(int line) {
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, RowCentre(line));
    }
    QString Text(int line) const { return Form->InfoPanel->LineText(line); }

    // Plain pointers to objects that this fixture does not own. Once a test has deleted a frame or
    // item, its pointer must not be followed any more.
    TVXList* F0 = nullptr;
    TVXList* F1 = nullptr;
    TVXItem* A = nullptr;
    TVXItem* B = nullptr;
    TVXItem* C = nullptr;
    QString D, E, Gone;
};

// An item hit reads as frame name, position counted from 1, and file name. The summary line shows
// two blanks because its own text starts with one.
TEST_F(InfoPanel, LinesByKindNewestLineCurrent) {
    EXPECT_EQ(List().Count(), LCount);
    EXPECT_EQ(List().ItemIndex(), LError);
    const QStringList expected = {
        QStringLiteral("[Item検索] png"),
        QStringLiteral(" ├ Frame0 - 1 a.png"),
        QStringLiteral(" ├ Frame1 - 1 c.png"),
        QStringLiteral(" └  2 件見つかりました"),
        QStringLiteral("[File検索] *.*"),
        QStringLiteral(" ├ ") + D,
        QStringLiteral(" ├ ") + E,
        QStringLiteral(" ├ ") + Gone,
        QStringLiteral("Shortcut.iniを保存しました。"),
        QStringLiteral("Cannot read the file x.kvt"),
        QString(), // no such line
    };
    // Runs up to and including LCount, so the first index past the end is covered and must give an
    // empty text, as must -1.
    for (int line = 0; line <= LCount; ++line)
        EXPECT_EQ(Text(line), expected[line]) << line;
    EXPECT_EQ(Text(-1), QString());
}

// No refresh runs between the steps, so the labels must be worked out from the document each time
// they are asked for.
TEST_F(InfoPanel, ItemHitLabelsFollowTheDocument) {
    struct TStep {
        const char* Name;
        std::function<void()> Change;
        QString HitA, HitC;
    };
    // The steps build on each other and cannot be reordered. Item a goes to position 2 of F0, then
    // to the front of F1, which pushes c to 2; deleting a brings c back to 1. F1's index is looked
    // up for the last step because the swap has changed it.
    const TStep steps[] = {
        {"frame renamed", [&] { F0->Name = QStringLiteral("背景"); },
         QStringLiteral(" ├ 背景 - 1 a.png"), QStringLiteral(" ├ Frame1 - 1 c.png")},
        {"item moved down", [&] { F0->Move(0, 1); }, QStringLiteral(" ├ 背景 - 2 a.png"),
         QStringLiteral(" ├ Frame1 - 1 c.png")},
        {"frames swapped", [&] { Form->Session.MoveFrame(1, 0); },
         QStringLiteral(" ├ 背景 - 2 a.png"), QStringLiteral(" ├ Frame1 - 1 c.png")},
        {"item moved to another frame", [&] { F1->Insert(0, F0->Extract(F0->IndexOf(A))); },
         QStringLiteral(" ├ Frame1 - 1 a.png"), QStringLiteral(" ├ Frame1 - 2 c.png")},
        {"item deleted", [&] { F1->DeleteItem(0); }, QStringLiteral(" ├ ---"),
         QStringLiteral(" ├ Frame1 - 1 c.png")},
        {"frame deleted",
         [&] { Form->Session.DeleteFrame(int(Form->Session.Frames().IndexOf(F1))); },
         QStringLiteral(" ├ ---"), QStringLiteral(" ├ ---")},
    };
    for (const TStep& step : steps) {
        step.Change();
        EXPECT_EQ(Text(LHitA), step.HitA) << step.Name;
        EXPECT_EQ(Text(LHitC), step.HitC) << step.Name;
        List().grab(); // painting every line, the stale ones too
    }
}

// Calls the draw handler on an image instead of the list, so the colours can be checked pixel by
// pixel. The fill depends on Selected alone, the triangle on Focused alone.
TEST_F(InfoPanel, PaintsFillTextAndFocusTriangle) {
    const QPalette& pal = List().palette();
    struct TCase {
        bool Selected, Focused;
        QColor Fill;
    };
    for (const TCase& c :
         {TCase{true, true, pal.highlight().color()}, TCase{false, true, pal.base().color()},
          TCase{false, false, pal.base().color()}}) {
        QImage row(300, 16, QImage::Format_RGB32);
        // A colour that the handler does not use, so that any spot it leaves unpainted fails the
        // checks.
        row.fill(Qt::magenta);
        {
            // The inner block ends the painter before the pixels of its image are read.
            QPainter canvas(&row);
            Form->InfoPanel->ListBoxInfosDrawItem(canvas, LHitA, row.rect(),
                                                  {c.Selected, c.Focused});
        }
        EXPECT_EQ(row.pixelColor(2, 2), c.Fill);
        // A point inside the triangle, which takes the text colour, whereas the corner checked
        // next belongs to its black outline.
        EXPECT_EQ(row.pixelColor(10, 8), c.Focused ? pal.windowText().color() : c.Fill);
        EXPECT_EQ(row.pixelColor(8, 3), c.Focused ? QColor(Qt::black) : c.Fill); // a corner
        EXPECT_EQ(row.pixelColor(15, 8), c.Fill);
        // Nothing of the text left of its indent (the triangle aside); some of it right of it.
        const QRect triangleBox(8, 3, 6, 11);
        // Counts pixels that differ from the fill on both sides of x = 22, where the text starts.
        // The triangle's box is left out because it lies within the indent. The limit of 20 only
        // proves that some text was drawn, whatever the font.
        int left = 0, right = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 300; ++x)
                if (row.pixelColor(x, y) != c.Fill && !triangleBox.contains(x, y))
                    ++(x < 22 ? left : right);
        EXPECT_EQ(left, 0);
        EXPECT_GT(right, 20);
    }
}

TEST_F(InfoPanel, SelectingAHitShowsThePictureAtTheRecordedPlace) {
    Click(LHitA);
    EXPECT_EQ(Shown(), A->Path);
    Click(LFileD);
    EXPECT_EQ(Shown(), D);
    Click(LHitC);
    EXPECT_EQ(Shown(), C->Path);
    // A click on the line that is already current shows its picture again.
    Form->ShowInImageView(D);
    // The line is current already, so the index does not change; the click itself has to show the
    // picture.
    Click(LHitC);
    EXPECT_EQ(Shown(), C->Path);

    // After a move, the recorded place holds another item: that one is shown.
    F0->Move(0, 1);
    Click(LHitA);
    // Copied because ClearItems removes the item B points to, while the path is still needed after
    // it.
    const QString pathB = B->Path;
    EXPECT_EQ(Shown(), pathB);
    // Out of range: nothing happens.
    F0->ClearItems();
    // Leaves the hit's line first, so that the next click on it is a real change of line.
    Click(LMessage);
    Click(LHitA);
    EXPECT_EQ(Shown(), pathB);
    // A vanished file still goes to the image view, which empties.
    Click(LFileGone);
    EXPECT_EQ(Shown(), QString());
    EXPECT_EQ(Form->FormImageView->windowTitle(), QStringLiteral("ImageView - gone.png"));
    // A line set from code shows nothing.
    List().SetItemIndex(LFileE);
    // The view is empty at this point, so showing e.bmp would have filled in its path.
    EXPECT_EQ(Shown(), QString());
}

TEST_F(InfoPanel, EnterAndArrowKeysShowEachPictureInTurn) {
    List().setFocus();
    // Setting the line from code shows nothing, so the picture that appears next is due to the
    // Return key.
    List().SetItemIndex(LFileD);
    QTest::keyClick(List().viewport(), Qt::Key_Return);
    EXPECT_EQ(Shown(), D);
    QTest::keyClick(List().viewport(), Qt::Key_Down);
    EXPECT_EQ(Shown(), E);
    QTest::keyClick(List().viewport(), Qt::Key_Up);
    EXPECT_EQ(Shown(), D);
    // The group and summary lines show nothing.
    QTest::keyClick(List().viewport(), Qt::Key_Up);
    // The second step up from the file group line, reaching the summary. The view keeps the last
    // picture over both lines.
    QTest::keyClick(List().viewport(), Qt::Key_Up);
    EXPECT_EQ(List().ItemIndex(), LSummary);
    EXPECT_EQ(Shown(), D);
    QTest::keyClick(List().viewport(), Qt::Key_Up);
    EXPECT_EQ(Shown(), C->Path);
    QTest::keyClick(List().viewport(), Qt::Key_Enter);
    EXPECT_EQ(List().ItemIndex(), LHitC); // consumed: the line stays
}

TEST_F(InfoPanel, DoubleClickOnAnItemHitSelectsItsFrameAndRow) {
    TVXListBox& items = *Form->ListBoxItems;
    DblClick(LHitC);
    EXPECT_EQ(Form->Session.CurFrame(), F1);
    EXPECT_EQ(Form->ListBoxFrames->ItemIndex(), 1);
    EXPECT_EQ(items.ItemIndex(), 0);
    EXPECT_EQ(items.SelectedRows(), std::vector<int>{0});

    // Moved one place down: the jump finds it at its new place and adds it to the selection.
    F0->Move(0, 1);
    // F1 is current after the first jump. Going back to F0 and selecting row 0 sets up a selection
    // that the next jump must extend, not replace.
    Form->Session.SelectFrame(F0);
    items.SetSelected(0, true);
    DblClick(LHitA);
    EXPECT_EQ(Form->Session.CurFrame(), F0);
    EXPECT_EQ(items.ItemIndex(), 1);
    EXPECT_EQ(items.SelectedRows(), (std::vector<int>{0, 1}));
}

// A hit of a deleted item reads "---"; the undo brings the item back, its label and the jump.
TEST_F(InfoPanel, AHitOfADeletedItemComesBackWithTheUndo) {
    TVXListBox& items = *Form->ListBoxItems;
    Form->Session.SelectFrame(F0);
    // Deleted through the session, which records an undo step.
    Form->Session.DeleteItems({0});
    EXPECT_EQ(Text(LHitA), QStringLiteral(" ├ ---"));
    DblClick(LHitA);
    EXPECT_EQ(Form->Session.CurFrame(), F0);
    EXPECT_TRUE(items.SelectedRows().empty());

    // Makes another frame current, so the undo has to switch back by itself.
    Form->Session.SelectFrame(F1);
    Form->menu_edit_Undo->trigger();
    EXPECT_EQ(Form->Session.CurFrame(), F0); // the frame of the step
    // The label can return only if the restored item answers to the Id that the hit holds.
    EXPECT_EQ(Text(LHitA), QStringLiteral(" ├ Frame0 - 1 a.png"));
    Form->Session.SelectFrame(F1);
    DblClick(LHitA);
    EXPECT_EQ(Form->Session.CurFrame(), F0);
    EXPECT_EQ(items.ItemIndex(), 0);
    EXPECT_EQ(items.SelectedRows(), std::vector<int>{0});
}

TEST_F(InfoPanel, DoubleClicksOnStaleOrPlainLinesChangeNothing) {
    // Item a is removed while its hit stays in the list, which makes LHitA stale. The item count
    // is taken after this.
    F0->DeleteItem(F0->IndexOf(A));
    Form->Session.RefreshItemList();
    Form->Session.SelectFrame(F1);
    const qsizetype itemsBefore = F0->Count() + F1->Count();
    for (int line :
         {int(LHitA), int(LGroup), int(LSummary), int(LFileGone), int(LMessage), int(LError)}) {
        DblClick(line);
        EXPECT_EQ(Form->Session.CurFrame(), F1) << line;
        EXPECT_EQ(F0->Count() + F1->Count(), itemsBefore) << line;
    }
    // Lines beyond the message list, should the count ever disagree with it.
    List().SetCount(LCount + 3);
    List().grab();
    Click(LCount + 1);
    DblClick(LCount + 2);
    EXPECT_EQ(Form->Session.CurFrame(), F1);
    EXPECT_EQ(F0->Count() + F1->Count(), itemsBefore);
}

// Each double click appends a new item, even for a path the frame already holds: two items and two
// double clicks give four. The new items start hidden and unloaded.
TEST_F(InfoPanel, DoubleClickOnAFileHitAddsItToTheCurrentFrame) {
    DblClick(LFileD);
    DblClick(LFileD);
    ASSERT_EQ(F0->Count(), 4);
    EXPECT_EQ(F0->Items(2)->Path, D);
    EXPECT_EQ(F0->Items(3)->Path, D);
    EXPECT_FALSE(F0->Items(3)->Visible);
    EXPECT_FALSE(F0->Items(3)->Loaded);
    EXPECT_EQ(Form->ListBoxItems->Count(), 4);

    // The file is not on disk, so no item is made for it.
    DblClick(LFileGone);
    EXPECT_EQ(F0->Count(), 4);
    Form->Session.SelectFrame(nullptr);
    DblClick(LFileE);
    // Four items in F0 and one in F1: without a current frame the double click added nothing.
    EXPECT_EQ(F0->Count() + F1->Count(), 5);
    EXPECT_EQ(Form->ListBoxItems->Count(), 0);
}

TEST_F(InfoPanel, MessageClearEmptiesTheListWithoutAsking) {
    Form->menu_tool_MsgClear->trigger();
    EXPECT_EQ(Form->Session.Infos().LineCount(), 0);
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(List().ItemIndex(), -1);
    // An empty log proves that no question was asked.
    EXPECT_TRUE(Prompts.Log.isEmpty());
    EXPECT_EQ(F0->Count(), 2); // the items the hits named stay
    Form->Session.Infos().AddMessage(QStringLiteral("again"));
    Form->Session.RefreshInfoList();
    EXPECT_EQ(Text(0), QStringLiteral("again"));
}

} // namespace
