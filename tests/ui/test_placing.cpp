// Placing parts in the main window: snapping while dragging, panning with the middle button,
// nudges by ten pixels, the status bar and its switch across a restart.
#include "VXConst.h"
#include "VXItemPane.h"
#include "VXStatusBar.h"
#include "test_preview_support.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QScrollBar>

namespace {

// Sends mouse events to the preview and triggers menu actions, then checks where items end up,
// what the view shows and what is written for the next start. Positions are compared in picture
// pixels, while the mouse works in view pixels, so the zoom matters when both appear. Undo shows
// how many steps a gesture made. The restart test closes and starts the window repeatedly over the
// same directory, with the layout file carrying the switches across.
class Placing : public TPreviewFixture {
protected:
    // As in Qt, button is the one that changed and buttons are those held afterwards: a move
    // passes NoButton with the held button, a release the reverse.
    void MouseWith(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, QPointF(at), Form->PaintBoxView->mapToGlobal(QPointF(at)), button,
                          buttons, modifiers);
        QApplication::sendEvent(Form->PaintBoxView, &event);
    }
    QString LayoutText() {
        QFile file(QDir(Dir.path()).filePath(QStringLiteral("Setting/") + rsLayoutFile));
        // A file that cannot be opened gives an empty text, so a check that something is absent
        // also passes when no file was written.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// A 20 x 20 item dragged so that its left edge comes 4 pixels right of a 40 x 40 item's right
// edge: on with snapping, where the mouse put it without, or with Alt held.
TEST_F(Placing, ADraggedEdgeSnapsWithinSixPixelsUnlessAltIsHeld) {
    struct TCase {
        const char* What;
        bool Snap;
        Qt::KeyboardModifiers Modifiers;
        int X;
        bool Guide;
    };
    const TCase cases[] = {
        {"snapping off", false, Qt::NoModifier, 44, false},
        {"snapping on", true, Qt::NoModifier, 40, true},
        {"Alt held", true, Qt::AltModifier, 44, false},
    };
    for (const TCase& c : cases) {
        StartShown();
        TVXList* frame = AddFrame();
        AddPicture(frame, qRgb(0, 200, 0), 0, 0, 40, 40);
        TVXItem* dragged = AddPicture(frame, qRgb(200, 0, 0), 100, 100, 20, 20);
        Form->PreviewState.ComposeDrawList();
        // The action toggles, and each case starts a new window with snapping off, so one trigger
        // turns it on.
        if (c.Snap) Form->menu_show_Snap->trigger();
        EXPECT_EQ(Form->menu_show_Snap->isChecked(), c.Snap) << c.What;

        // The press is 5 pixels inside the item at 100. The last move to 49 shifts it by -56 to
        // 44, which is 4 pixels from the edge at 40 and so within reach of the snap.
        MouseWith(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {105, 105});
        MouseWith(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {80, 105}, c.Modifiers);
        MouseWith(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {49, 105}, c.Modifiers);
        EXPECT_EQ(Form->Preview->GuideX().has_value(), c.Guide) << c.What;
        // The guide shows across the view while the snap holds.
        const QImage shot = Grab();
        // The lowest row of the view is sampled. It must lie below the dragged item, which ends at
        // 120, so that the colour there is the guide's or the background's.
        const int below = Form->Preview->ViewRect().bottom();
        ASSERT_GT(below, 130);
        EXPECT_EQ(shot.pixel(40, below) == 0xFFFF00FFu, c.Guide) << c.What;
        // The next column has to be background, so the guide is one pixel wide.
        EXPECT_EQ(shot.pixel(41, below), Grey) << c.What;
        MouseWith(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {49, 105});
        EXPECT_EQ(Pos(dragged), QPoint(c.X, 100)) << c.What;
        EXPECT_FALSE(Form->Preview->GuideX().has_value());
        // One step takes the drag back.
        Form->Session.Undo();
        EXPECT_EQ(Pos(dragged), QPoint(100, 100)) << c.What;
    }
}

TEST_F(Placing, NudgesNeverSnapAndShiftMovesByTenInOneStep) {
    StartShown();
    TVXList* frame = AddFrame();
    AddPicture(frame, qRgb(0, 200, 0), 0, 0, 40, 40);
    // The left edge at 43 is 3 pixels from the other item's right edge, close enough for a drag to
    // snap. The nudges must ignore that.
    TVXItem* item = AddPicture(frame, qRgb(200, 0, 0), 43, 0, 20, 20);
    Form->menu_show_Snap->trigger();
    Form->Session.RefreshItemList();
    SelectRows({1});
    EXPECT_EQ(Form->menu_edit_PosR10->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right));
    // The idle update enables the nudge actions for the selected row; triggering a disabled action
    // does nothing.
    Form->AppEventsVXIdle();
    ASSERT_TRUE(Form->menu_edit_PosR10->isEnabled());
    for (int i = 0; i < 3; ++i)
        Form->menu_edit_PosR10->trigger();
    Form->menu_edit_PosU10->trigger();
    Form->Act_item_PosL->trigger();
    // Three steps of ten and one step back give 43 + 30 - 1 = 72, and one step up gives -10. A
    // single undo takes back all five nudges.
    EXPECT_EQ(Pos(item), QPoint(72, -10));
    Form->Session.Undo();
    EXPECT_EQ(Pos(item), QPoint(43, 0));
    EXPECT_FALSE(Form->Session.CanUndo());
}

TEST_F(Placing, TheMiddleButtonSelectsAndItsMovementScrollsWithoutMovingAnItem) {
    StartShown();
    TVXList* frame = AddFrame();
    TVXItem* item = AddPicture(frame, qRgb(200, 0, 0), 0, 0, 300, 300);
    Form->PreviewState.ComposeDrawList();
    Form->Preview->SetZoom(VXZoomNatural + 3, QPoint(0, 0)); // 400 %: far wider than the view
    ASSERT_EQ(Form->Preview->ViewMap().ScrollX, 0);

    MouseWith(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, {100, 100});
    EXPECT_EQ(Form->ItemPane->SelectedRows(), TVXRows{0});
    // The press selects the item but does not start panning yet; the closed hand appears with the
    // first movement.
    EXPECT_NE(Form->Preview->cursor().shape(), Qt::ClosedHandCursor);
    MouseWith(QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, {70, 80});
    EXPECT_EQ(Form->Preview->cursor().shape(), Qt::ClosedHandCursor);
    MouseWith(QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, {40, 60});
    // From 100, 100 to 40, 60 the pointer moved by -60 and -40, and the view scrolls the other way
    // by the same number of view pixels, even at 400 %.
    EXPECT_EQ(Form->Preview->ViewMap().ScrollX, 60);
    EXPECT_EQ(Form->Preview->ViewMap().ScrollY, 40);
    EXPECT_EQ(Form->Preview->ScrollBarH->value(), 60);
    MouseWith(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, {40, 60});
    EXPECT_NE(Form->Preview->cursor().shape(), Qt::ClosedHandCursor);
    EXPECT_EQ(Pos(item), QPoint(0, 0));
    EXPECT_FALSE(Form->Session.CanUndo());
    // Moving on afterwards neither pans nor drags.
    MouseWith(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {10, 10});
    EXPECT_EQ(Form->Preview->ViewMap().ScrollX, 60);
}

TEST_F(Placing, TheStatusBarTellsThePointerTheSelectionAndItsOffset) {
    StartShown();
    TVXList* frame = AddFrame();
    AddPicture(frame, qRgb(0, 0, 255), 0, 0, 100, 100);
    AddPicture(frame, qRgb(255, 0, 0), 10, 20, 30, 20, true); // alpha 128 over the blue
    Form->PreviewState.ComposeDrawList();
    TVXStatusBar& bar = *Form->StatusBar;
    ASSERT_TRUE(bar.isVisible());
    const auto text = [](const QLabel* l) { return l->text(); };

    MouseWith(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {15, 25});
    EXPECT_EQ(text(bar.LabelPos), QStringLiteral("位置 15, 25"));
    // Written as red, green, blue, alpha: red at 128 over blue gives 80 for red and 7F for the
    // remaining blue, and the result is opaque. Outside the items all four parts are zero.
    EXPECT_EQ(text(bar.LabelColor), QStringLiteral("色 #80007FFF"));
    EXPECT_EQ(text(bar.LabelItem), QStringLiteral("p2.png (%1)").arg(frame->Name));
    EXPECT_EQ(text(bar.LabelSelection), rsStatusNone);
    MouseWith(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {150, 150});
    EXPECT_EQ(text(bar.LabelColor), QStringLiteral("色 #00000000"));
    EXPECT_EQ(text(bar.LabelItem), rsStatusNone);

    // At 200 % the numbers are still picture pixels.
    Form->Preview->SetZoom(VXZoomNatural + 2, QPoint(0, 0));
    // 31 / 2 and 51 / 2 drop the fraction and give 15 and 25, the same picture pixel as before.
    MouseWith(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {31, 51});
    EXPECT_EQ(text(bar.LabelPos), QStringLiteral("位置 15, 25"));
    EXPECT_EQ(text(bar.LabelZoom), QStringLiteral("200%"));
    Form->Preview->ZoomNatural();

    Form->Session.RefreshItemList();
    SelectRows({0, 1});
    // The selection is described by the rectangle around its items; the small item lies inside the
    // large one, so that is 100 × 100 at 0, 0.
    EXPECT_EQ(text(bar.LabelSelection), QStringLiteral("選択 100 × 100 (0, 0)"));
    EXPECT_EQ(text(bar.LabelOffset), QStringLiteral("移動 0, 0"));
    Form->AppEventsVXIdle();
    Form->menu_edit_PosR10->trigger();
    Form->Act_item_PosU->trigger();
    EXPECT_EQ(text(bar.LabelSelection), QStringLiteral("選択 100 × 100 (10, -1)"));
    EXPECT_EQ(text(bar.LabelOffset), QStringLiteral("移動 +10, -1"));
    // A drag counts on from there; a new selection starts again.
    MouseWith(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {50, 50});
    MouseWith(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {55, 53});
    // Read while the button is still down: the drag adds 5 and 3 to the earlier +10 and -1.
    EXPECT_EQ(text(bar.LabelOffset), QStringLiteral("移動 +15, +2"));
    MouseWith(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {55, 53});
    SelectRows({1});
    EXPECT_EQ(text(bar.LabelOffset), QStringLiteral("移動 0, 0"));
}

TEST_F(Placing, TheViewSwitchesAreKeptAcrossARestartOnceChanged) {
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("Setting")));
    StartShown();
    // Closing without having touched a switch must not write the [View] section.
    Form->close();
    EXPECT_FALSE(LayoutText().contains(QStringLiteral("[View]")));

    StartShown();
    EXPECT_TRUE(Form->menu_show_StatusBar->isChecked());
    Form->menu_show_StatusBar->trigger();
    EXPECT_FALSE(Form->StatusBar->isVisible());
    Form->menu_show_Snap->trigger();
    // The grid action asks for its spacing, so the answer has to be queued before the trigger.
    Prompts.InputAnswers = {QStringLiteral("16")};
    Form->menu_show_Grid->trigger();
    Form->close();
    // The section ends the file, with CRLF line ends and a blank line after it.
    EXPECT_TRUE(LayoutText().endsWith(
        QStringLiteral("[View]\r\nStatusBar=0\r\nSnap=1\r\nGrid=16\r\n\r\n")));

    StartShown();
    EXPECT_FALSE(Form->StatusBar->isVisible());
    EXPECT_FALSE(Form->menu_show_StatusBar->isChecked());
    EXPECT_TRUE(Form->menu_show_Snap->isChecked());
    EXPECT_TRUE(Form->Preview->Snapping());
    EXPECT_EQ(Form->Preview->GridSize(), 16);

    // A spacing that is no number or too wide changes nothing and says so.
    const int lines = Form->Session.Infos().LineCount();
    // Covers text, a negative number and one that is too large. Each attempt keeps the spacing of
    // 16 and adds one message, three in all.
    for (const char* bad : {"abc", "-1", "5000"}) {
        Prompts.InputAnswers = {QString::fromLatin1(bad)};
        Form->menu_show_Grid->trigger();
        EXPECT_EQ(Form->Preview->GridSize(), 16) << bad;
    }
    EXPECT_EQ(Form->Session.Infos().LineCount(), lines + 3);
}

} // namespace
