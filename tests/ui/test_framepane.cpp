// The frame list: the frame commands, their enabling, the visibility box and the row drawing.
#include "UiSupport.h"
#include "VXConst.h"
#include "VXDrawUtils.h"
#include "VXFramePane.h"
#include "VXListBox.h"

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <optional>

#include <gtest/gtest.h>

namespace {

// Each test gets its own started and exposed main window and drives it mostly through the real
// actions, clicks and keys. Three views of the state must agree afterwards: the session's frame
// list (Names), its current frame (CurName) and the highlighted row of ListBoxFrames. PreviewState
// shows whether a step changed the drawing. Tests call ComposeDrawList just before the step, which
// clears the dirty flag, so a flag set later comes from that step alone.
class FramePane : public ::testing::Test, public TMainWindowFixture {
protected:
    void SetUp() override {
        Start();
        Form->show();
        // Clicks, item rectangles and grabs need a window that is really on screen. A failed
        // ASSERT in SetUp also makes googletest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    // Frames with these names, appended without touching the selection.
    void Frames(const QStringList& names) {
        for (const QString& name : names)
            AppendFrame(name);
    }
    // Goes through the session and not through the list box, so tests that use it also rely on the
    // list taking over the highlight.
    void Select(int row) { Form->Session.SelectFrame(Form->Session.Frames().Frames(row)); }
    QStringList Names() const {
        QStringList names;
        for (const TVXList* f : Form->Session.Frames().List())
            names << f->Name;
        return names;
    }
    QString CurName() const {
        return Form->Session.CurFrame() ? Form->Session.CurFrame()->Name : "<none>";
    }
    // Only y comes from the row; x is a viewport coordinate used as given. It decides which part
    // of the row is hit: below 24 the visibility box, from 24 on the rest.
    void Click(int row, int x, Qt::MouseButton button = Qt::LeftButton) {
        const QRect r = Form->ListBoxFrames->ItemRect(row);
        QTest::mouseClick(Form->ListBoxFrames->viewport(), button, {}, QPoint(x, r.center().y()));
    }
    // Cuts the row out of a grab of the whole viewport, so the image includes the selection
    // colours. ItemRect is used directly as image pixels, which fits a device pixel ratio of 1.
    QImage Row(int row) {
        QCoreApplication::processEvents(); // the view lays out inserted rows first
        const QImage image = Form->ListBoxFrames->viewport()->grab().toImage();
        return image.copy(Form->ListBoxFrames->ItemRect(row));
    }
};

TEST_F(FramePane, AddNamesTheFrameAndInsertsAfterTheSelectedRow) {
    Form->Act_frame_Add->trigger(); // empty project: appended, current
    EXPECT_EQ(Names(), QStringList{"Frame1"});
    EXPECT_EQ(CurName(), "Frame1");
    EXPECT_TRUE(Form->Session.CurFrame()->Visible);
    EXPECT_EQ(Form->ListBoxFrames->ItemIndex(), 0);

    Frames({"Frame3", "frame2"}); // lower case does not block Frame2
    Select(1);
    // Frame1 and Frame3 are taken, so the gap is filled with Frame2 instead of counting on. Row 1
    // is selected, so the new frame goes in at index 2 and pushes frame2 to index 3.
    Form->Act_frame_Add->trigger();
    EXPECT_EQ(Names(), (QStringList{"Frame1", "Frame3", "Frame2", "frame2"}));
    EXPECT_EQ(CurName(), "Frame2");
    EXPECT_EQ(Form->ListBoxFrames->ItemIndex(), 2);
    EXPECT_EQ(Form->ListBoxFrames->Count(), 4);
    EXPECT_FALSE(Form->PreviewState.DrawListDirty()); // an empty frame draws nothing
    EXPECT_FALSE(Form->PreviewState.ViewDirty());
}

TEST_F(FramePane, AddWithoutSelectedRowAppends) {
    Frames({"A", "B"});
    // Appending highlights no row, and this test depends on that: with a selected row the new
    // frame would go in behind it. A and B use up no number, so the name is Frame1.
    ASSERT_EQ(Form->ListBoxFrames->ItemIndex(), -1);
    Form->Act_frame_Add->trigger();
    EXPECT_EQ(Names(), (QStringList{"A", "B", "Frame1"}));
    EXPECT_EQ(Form->ListBoxFrames->ItemIndex(), 2);
}

TEST_F(FramePane, DeleteChoosesTheNextCurrentFrame) {
    struct TCase {
        QStringList Frames;
        int Row;
        QStringList Left;
        QString Current; // "<none>" when no frame is left
    };
    // The new current row is the deleted row, limited to the last one left. Deleting row 2 of
    // three leaves two, so min(2, 1) = 1 gives B; deleting row 1 gives row 1 again, now C.
    const TCase cases[] = {
        {{"A"}, 0, {}, "<none>"},
        {{"A", "B", "C"}, 2, {"A", "B"}, "B"}, // the last one: the new last one
        {{"A", "B", "C"}, 1, {"A", "C"}, "C"}, // the one that moved up into the row
        {{"A", "B", "C"}, 0, {"B", "C"}, "B"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Frames.join(',').toStdString() + " row " + std::to_string(c.Row));
        // All cases share one window, so each must start from an empty project.
        Form->Session.ClearProject();
        Frames(c.Frames);
        Select(c.Row);
        // Only the frame about to be deleted gets an item. The item list shows it after the
        // refresh, so a count of 0 later proves that the list went over to another frame.
        AddItem(Form->Session.CurFrame(), "/a.png");
        Form->Session.RefreshItemList();
        Form->PreviewState.ComposeDrawList();
        Prompts.Log.clear();
        Prompts.ConfirmAnswers = {true};
        Form->Act_frame_Delete->trigger();
        // The log is compared as a whole, so this also proves that the question came only once.
        EXPECT_EQ(Prompts.Log, QStringList{"Confirm|Frame削除確認|選択中のFrameを削除しますか？"});
        EXPECT_EQ(Names(), c.Left);
        EXPECT_EQ(CurName(), c.Current);
        EXPECT_EQ(Form->ListBoxFrames->Count(), c.Left.size());
        // Without a frame there is no index to compare the highlight with.
        if (Form->Session.CurFrame()) {
            EXPECT_EQ(Form->ListBoxFrames->ItemIndex(),
                      Form->Session.Frames().IndexOf(Form->Session.CurFrame()));
        }
        EXPECT_EQ(Form->ListBoxItems->Count(), 0); // the remaining frames are empty
        EXPECT_TRUE(Form->PreviewState.DrawListDirty());
    }
}

TEST_F(FramePane, DeleteCancelledOrWithoutRowChangesNothing) {
    Frames({"A", "B"});
    Select(1);
    Prompts.ConfirmAnswers = {false};
    Form->Act_frame_Delete->trigger();
    EXPECT_EQ(Names(), (QStringList{"A", "B"}));
    EXPECT_EQ(CurName(), "B");
    EXPECT_EQ(Form->ListBoxFrames->ItemIndex(), 1);
    EXPECT_FALSE(Form->PreviewState.DrawListDirty());

    Form->ListBoxFrames->SetItemIndex(-1);
    // The log still holds the question refused above. Without a highlighted row neither command
    // may get as far as a prompt, so the log has to stay empty.
    Prompts.Log.clear();
    Form->Act_frame_Delete->trigger();
    Form->Act_frame_Rename->trigger();
    EXPECT_TRUE(Prompts.Log.isEmpty());
    EXPECT_EQ(Names(), (QStringList{"A", "B"}));
}

TEST_F(FramePane, EnablingAtTheEnds) {
    struct TCase {
        int Count, Row;
        bool Delete, Up, Down;
    };
    // Delete and Rename need a row, Up needs Row > 0, and Down needs a row with Row < Count - 1.
    // With 3 frames, row 1 allows both moves, row 0 only Down and row 2 only Up.
    const TCase cases[] = {
        {0, -1, false, false, false}, {1, 0, true, false, false}, {3, 0, true, false, true},
        {3, 1, true, true, true},     {3, 2, true, true, false},  {3, -1, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Count) + " frames, row " + std::to_string(c.Row));
        Form->Session.ClearProject();
        for (int i = 0; i < c.Count; ++i)
            AppendFrame(QStringLiteral("Frame") + QString::number(i + 1));
        Form->ListBoxFrames->SetItemIndex(c.Row);
        // Enabling is worked out in the idle handler. Without this call the actions could still
        // show the state of the previous case.
        Form->AppEventsVXIdle();
        EXPECT_EQ(Form->Act_frame_Delete->isEnabled(), c.Delete);
        EXPECT_EQ(Form->Act_frame_Rename->isEnabled(), c.Delete);
        EXPECT_EQ(Form->Act_frame_MoveUp->isEnabled(), c.Up);
        EXPECT_EQ(Form->Act_frame_MoveDown->isEnabled(), c.Down);
        EXPECT_TRUE(Form->Act_frame_Add->isEnabled());
    }
}

TEST_F(FramePane, MoveUpAndDownByShortcutKeepTheCurrentFrame) {
    // Qt delivers shortcuts only to the active window, so the key clicks below would do nothing
    // without this.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Frames({"A", "B", "C"});
    Select(0);
    Form->AppEventsVXIdle();
    QTest::keyClick(Form->ListBoxFrames, Qt::Key_U, Qt::ControlModifier); // disabled on row 0
    EXPECT_EQ(Names(), (QStringList{"A", "B", "C"}));
    EXPECT_FALSE(Form->PreviewState.DrawListDirty());

    QTest::keyClick(Form->ListBoxFrames, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(Names(), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(Form->ListBoxFrames->ItemIndex(), 1);
    EXPECT_EQ(CurName(), "A");
    EXPECT_TRUE(Form->PreviewState.DrawListDirty());

    Form->PreviewState.ComposeDrawList();
    Form->Act_frame_MoveDown->trigger();
    EXPECT_EQ(Names(), (QStringList{"B", "C", "A"}));
    Form->PreviewState.ComposeDrawList();
    // A is now on the last row. This one idle call disables Down for the next key and enables Up
    // for the Ctrl+U further below.
    Form->AppEventsVXIdle();
    QTest::keyClick(Form->ListBoxFrames, Qt::Key_J, Qt::ControlModifier); // disabled at the end
    Form->FramePane->Act_frame_MoveDownExecute(); // the command checks for itself as well
    EXPECT_EQ(Names(), (QStringList{"B", "C", "A"}));
    EXPECT_FALSE(Form->PreviewState.DrawListDirty());

    QTest::keyClick(Form->ListBoxFrames, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(Names(), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(Form->ListBoxFrames->ItemIndex(), 1);
    EXPECT_EQ(CurName(), "A");
    EXPECT_TRUE(Form->PreviewState.DrawListDirty());
}

// The highlight follows the current frame's row whatever moved it, an undo included: the next
// move and delete work on the frame that is shown current.
TEST_F(FramePane, UndoOfAMoveKeepsTheHighlightOnTheCurrentFrame) {
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Frames({"A", "B", "C"});
    // x = 40 is right of the visibility box, so the click selects the frame without hiding it.
    Click(2, 40);
    ASSERT_EQ(CurName(), "C");
    Form->AppEventsVXIdle();
    QTest::keyClick(Form->ListBoxFrames, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(Names(), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(Form->ListBoxFrames->ItemIndex(), 1);
    Form->AppEventsVXIdle();
    QTest::keyClick(Form->ListBoxFrames, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Names(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(CurName(), "C");
    EXPECT_EQ(Form->ListBoxFrames->ItemIndex(), 2);
    Form->AppEventsVXIdle();
    // Shows which row the command really works on. Had the highlight stayed on row 1 after the
    // undo, B would move and give B, A, C; with C highlighted on row 2 the result is A, C, B.
    QTest::keyClick(Form->ListBoxFrames, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(Names(), (QStringList{"A", "C", "B"}));
    Form->AppEventsVXIdle();
    // The new move has dropped the undone one from the steps to redo. After this key the undo
    // gives A, B, C and the redo gives A, C, B again.
    QTest::keyClick(Form->ListBoxFrames, Qt::Key_Y, Qt::ControlModifier); // nothing to redo
    QTest::keyClick(Form->ListBoxFrames, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Form->ListBoxFrames, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Names(), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(Form->ListBoxFrames->ItemIndex(), 1);
}

// A click below the last row leaves the selected frame selected, highlighted and current: the
// frame commands work on the frame the list shows.
TEST_F(FramePane, AClickBelowTheRowsKeepsTheSelectedFrame) {
    Frames({"A", "B", "C"});
    Click(1, 40);
    ASSERT_EQ(CurName(), "B");
    const QRect last = Form->ListBoxFrames->ItemRect(2);
    QTest::mouseClick(Form->ListBoxFrames->viewport(), Qt::LeftButton, {},
                      QPoint(40, last.bottom() + 3 * last.height()));
    EXPECT_EQ(Form->ListBoxFrames->ItemIndex(), 1);
    // Current row and selection are separate states in a Qt item view: a click on empty space can
    // clear the selection and leave the current row, so both are checked.
    EXPECT_TRUE(Form->ListBoxFrames->Selected(1));
    EXPECT_EQ(CurName(), "B");
    Form->AppEventsVXIdle();
    EXPECT_TRUE(Form->Act_frame_Delete->isEnabled());
    Prompts.ConfirmAnswers.push_back(true);
    Form->Act_frame_Delete->trigger();
    EXPECT_EQ(Names(), (QStringList{"A", "C"}));
}

TEST_F(FramePane, RenameTakesAnyTextAndDoubleClickAsks) {
    Frames({"A", "B"});
    Select(1);
    struct TCase {
        // nullopt is a cancelled prompt; an empty string is an accepted empty name.
        std::optional<QString> Answer;
        QString Name;
    };
    // The cases build on each other, as all rename the same frame. B becomes a second "A", so
    // duplicates are allowed; then the name is empty; cancelling keeps it empty; and " x " keeps
    // its blanks.
    const TCase cases[] = {{"A", "A"}, {"", ""}, {std::nullopt, ""}, {" x ", " x "}};
    for (const TCase& c : cases) {
        const QString before = CurName();
        Prompts.Log.clear();
        Prompts.InputAnswers = {c.Answer};
        Form->Act_frame_Rename->trigger();
        EXPECT_EQ(Prompts.Log,
                  QStringList{"Input|フレーム名変更|名前を入力してください|" + before});
        EXPECT_EQ(CurName(), c.Name);
    }
    EXPECT_FALSE(Form->PreviewState.DrawListDirty());
    EXPECT_FALSE(Form->PreviewState.ViewDirty());

    Prompts.Log.clear();
    Prompts.InputAnswers = {"Z"};
    const QRect r = Form->ListBoxFrames->ItemRect(0);
    // Row 0 is not the current frame here. The double click has to select it before the rename
    // starts, otherwise " x " would be renamed instead of A.
    QTest::mouseDClick(Form->ListBoxFrames->viewport(), Qt::LeftButton, {},
                       QPoint(60, r.center().y()));
    EXPECT_EQ(Prompts.Log.size(), 1);
    EXPECT_EQ(Names(), (QStringList{"Z", " x "}));
    EXPECT_EQ(CurName(), "Z");
}

TEST_F(FramePane, VisibilityBoxLeftOfX24WithTheLeftButton) {
    Frames({"A", "B"});
    Select(0);
    struct TCase {
        int Row, X;
        Qt::MouseButton Button;
        bool Toggles;
    };
    // The box reacts to x from 0 to 23, so 23 and 24 test both sides of its edge. Right and middle
    // buttons never toggle, even inside it.
    const TCase cases[] = {
        {0, 23, Qt::LeftButton, true},    {0, 24, Qt::LeftButton, false},
        {0, 0, Qt::LeftButton, true},     {0, 10, Qt::RightButton, false},
        {0, 80, Qt::LeftButton, false},   {1, 12, Qt::LeftButton, true}, // selects, then toggles
        {1, 12, Qt::MiddleButton, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.Row) + " x " + std::to_string(c.X));
        TVXList* frame = Form->Session.Frames().Frames(c.Row);
        const bool before = frame->Visible;
        Form->PreviewState.ComposeDrawList();
        Click(c.Row, c.X, c.Button);
        // With a bool, != flips the expectation: a frame visible before must be hidden when
        // Toggles is true and unchanged when it is false.
        EXPECT_EQ(frame->Visible, before != c.Toggles);
        EXPECT_EQ(Form->PreviewState.DrawListDirty(), c.Toggles);
    }
    EXPECT_EQ(CurName(), "B"); // the left click on row 1 made it current

    // Below the last row there is no row to toggle.
    Form->PreviewState.ComposeDrawList();
    // x = 10 would hit the box on any row, so only the missing row can stop the toggle.
    QTest::mouseClick(Form->ListBoxFrames->viewport(), Qt::LeftButton, {},
                      QPoint(10, Form->ListBoxFrames->ItemRect(1).bottom() + 20));
    EXPECT_FALSE(Form->PreviewState.DrawListDirty());
}

TEST_F(FramePane, SelectingARowMakesItsFrameCurrent) {
    Frames({"A", "B"});
    // Only B has items, so the item count tells which frame the item list shows: 2 for B, 0 for A.
    AddItem(Form->Session.Frames().Frames(1), "/x.png");
    AddItem(Form->Session.Frames().Frames(1), "/y.png");
    Click(1, 60);
    EXPECT_EQ(CurName(), "B");
    EXPECT_EQ(Form->ListBoxItems->Count(), 2);
    // The keyboard must switch the frame just as the mouse does.
    QTest::keyClick(Form->ListBoxFrames, Qt::Key_Up);
    EXPECT_EQ(CurName(), "A");
    EXPECT_EQ(Form->ListBoxItems->Count(), 0);
}

// The box: blue 14 x 14 outline, white inside, and the green tick only when checked.
TEST(DrawCheckBox, BoxAndTick) {
    for (bool checked : {false, true}) {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter canvas(&image);
        DrawCheckBox(canvas, {2, 2, 22, 16}, checked); // centre (12, 9)
        canvas.end();
        const QRgb blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255), green = qRgb(0, 128, 0);
        // An even size has no middle pixel, so the box reaches from centre - 7 to centre + 6: 12
        // gives columns 5 to 18, and 9 gives rows 2 to 15. Columns 4 and 19 and row 16 must stay
        // black.
        EXPECT_EQ(image.pixel(5, 2), blue);
        EXPECT_EQ(image.pixel(18, 15), blue);
        EXPECT_EQ(image.pixel(4, 9), qRgb(0, 0, 0)); // just outside
        EXPECT_EQ(image.pixel(19, 9), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(12, 16), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(6, 3), white);
        EXPECT_EQ(image.pixel(17, 14), white);
        // Inside the tick: (mx - 1, my + 2) and (mx + 2, my - 1).
        EXPECT_EQ(image.pixel(11, 11), checked ? green : white);
        EXPECT_EQ(image.pixel(14, 8), checked ? green : white);
        EXPECT_EQ(image.pixel(8, 5), white);
    }
}

TEST_F(FramePane, RowShowsBoxNameAndBlueCount) {
    Frames({"A", "B"});
    Select(1);
    Form->Session.Frames().Frames(0)->Visible = false;
    // Looks for one exact pixel of the colour from column fromX on. The calls for blue start at 26
    // to skip the check box, whose outline is blue as well.
    const auto hasColour = [](const QImage& image, QRgb colour, int fromX) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = fromX; x < image.width(); ++x)
                if (image.pixel(x, y) == colour) return true;
        return false;
    };
    const QRgb blue = qRgb(0, 0, 255), green = qRgb(0, 128, 0);
    QImage row0 = Row(0), row1 = Row(1);
    EXPECT_TRUE(hasColour(row0, blue, 26));  // the count of an unselected row
    EXPECT_FALSE(hasColour(row1, blue, 26)); // the selected row draws it in the text colour
    EXPECT_FALSE(hasColour(row0, green, 0)); // hidden frame: no tick
    EXPECT_TRUE(hasColour(row1, green, 0));
    EXPECT_EQ(row1.pixel(row1.width() - 2, 1),
              Form->ListBoxFrames->palette().color(QPalette::Highlight).rgb());

    // The count follows the items of the frame.
    AddItem(Form->Session.CurFrame(), "/a.png");
    // AddItem changes only the frame, so the lists have to be told before the new count can show.
    Form->Session.RefreshItemList();
    EXPECT_NE(Row(1), row1);
}

} // namespace
