// The preview's zoom and scrolling: levels, menu entries and shortcuts, the wheel, the scroll
// bars, panning with Space, and the mouse in picture coordinates at every level.
#include "VXComposeView.h"
#include "VXPicItems.h"
#include "test_preview_support.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Helpers for zoom tests that read the map, the draw list and the painted bitmap. View()
// dereferences Form, so Start() or StartShown() has to run before these helpers. Mouse positions
// given to Press, Move and Wheel are view pixels, while item positions are picture pixels; at 100
// % with no scroll the two agree.
class PreviewZoom : public TPreviewFixture {
protected:
    TVXPreview& View() { return *Form->Preview; }
    // A picture item, and the draw list to be built again.
    TVXItem* AddShown(TVXList* frame, QRgb color, int x, int y, int width, int height,
                      bool alpha = false) {
        TVXItem* item = AddPicture(frame, color, x, y, width, height, alpha);
        Form->PreviewState.InvalidateDrawList();
        return item;
    }
    // Returns a reference to the preview's own map, so a test that needs the values from before a
    // step has to copy them first.
    const TVXViewMap& Map() { return View().ViewMap(); }
    // Searches the ladder for the exact fraction. An unknown one is recorded as a non-fatal
    // failure and answered with the 100 % index, so the test goes on with a valid level.
    int Level(qint64 num, qint64 den) {
        for (int i = 0; i < VXZoomLevelCount; ++i)
            if (VXZoomLevels[i] == TVXZoom{num, den}) return i;
        ADD_FAILURE() << num << "/" << den;
        return VXZoomNatural;
    }
    // Sends one wheel event straight to the preview and returns once it is handled. Qt counts the
    // angle in eighths of a degree, so 120 is one notch of a common wheel. The pixel delta stays
    // empty, which leaves the handler the angle alone.
    void Wheel(QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWheelEvent event(at, View().mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&View(), &event);
    }
    // A picture whose pixels all differ, so that any misplaced pixel shows.
    TVXItem* AddPattern(TVXList* frame, int x, int y, int width, int height) {
        TVXItem* item = AddShown(frame, qRgb(0, 0, 0), x, y, width, height);
        QImage image(width, height, QImage::Format_RGB32);
        // Red follows the column and green the row. Steps of 20 modulo 256 repeat after 64, so
        // pixels are distinct up to 64 by 64. Pixel (11, 7) gets red 220, green 140 and blue 100.
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                image.setPixel(i, j, qRgb(i * 20 % 256, j * 20 % 256, 100 + (i + j) % 2 * 100));
        EXPECT_TRUE(image.save(item->Path));
        item->SetVisible(true);
        return item;
    }
    // What a whole repaint draws for the session as it is now.
    QImage WholeRepaint() {
        // The bitmap takes the size and format of ViewBitmap, because images of different size
        // never compare equal. The zoom cache is new, so nothing kept from earlier paints can leak
        // into the reference. Call Grab() before comparing, or ViewBitmap may still hold the
        // previous state.
        QImage bitmap(View().ViewBitmap.size(), VXViewBitmapFormat);
        TVXZoomCache cache;
        VXDrawView(bitmap, Form->PreviewState.DrawList(), View().SelectedItems(), Map(), cache);
        return bitmap;
    }
    // The view rectangle of an item, unclipped.
    QRect ViewRectOf(const TVXItem* item) {
        // The clip rectangle runs from -100000 to 99999 on both axes, far beyond the scaled items
        // measured here, so the result keeps the parts outside the view.
        return Map().ViewRect(item->PosX, item->PosY, item->Width, item->Height,
                              QRect(-100000, -100000, 200000, 200000), true);
    }
};

TEST_F(PreviewZoom, OneHundredPercentAtTheOriginIsTodaysPreviewAndOtherLevelsAreNamed) {
    TFormMain& form = StartShown();
    TVXList* frame = AddFrame();
    AddShown(frame, qRgb(255, 0, 0), 10, 10, 30, 20);
    AddShown(frame, qRgb(0, 0, 255), 25, 15, 30, 20, true);
    form.Session.RefreshItemList();
    SelectRows({0});
    form.PreviewState.InvalidateDrawList();
    // The reference shot holds an opaque picture, a half-transparent one over it and a dotted
    // outline, so the comparison after zooming away and back covers all three kinds of drawing.
    const QImage today = Grab();
    EXPECT_FALSE(View().LabelZoom->isVisible());

    View().SetZoom(Level(2, 1), QPoint(30, 20));
    Grab();
    EXPECT_TRUE(View().LabelZoom->isVisible());
    EXPECT_EQ(View().LabelZoom->text(), QStringLiteral("200%"));
    EXPECT_TRUE(View().ViewRect().contains(View().LabelZoom->geometry()));
    View().SetZoom(Level(1, 3), QPoint(30, 20));
    Grab();
    EXPECT_EQ(View().LabelZoom->text(), QStringLiteral("33%"));

    View().ZoomNatural();
    // The two zooms were made around (30, 20), not the origin. Going back to 100 % must therefore
    // clear the scroll as well as the level, or the shot would come out shifted.
    EXPECT_EQ(Map(), TVXViewMap());
    EXPECT_EQ(Grab(), today);
    EXPECT_FALSE(View().LabelZoom->isVisible());
}

TEST_F(PreviewZoom, MenuEntriesAndShortcutsStepThroughTheLadder) {
    TFormMain& form = StartShown();
    // Qt delivers window shortcuts to the active window alone, so without this wait the key clicks
    // further down could be lost.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    AddShown(AddFrame(), qRgb(255, 0, 0), 10, 10, 4, 4);
    const QList<QAction*> entries = View().ZoomActions();
    ASSERT_EQ(entries.size(), 4);
    const QStringList texts{"拡大", "縮小", "等倍 (100%)", "全体を表示"};
    const QList<QList<QKeySequence>> keys{
        {QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))},
        {QKeySequence(QStringLiteral("Ctrl+-"))},
        {QKeySequence(QStringLiteral("Ctrl+0"))},
        {QKeySequence(QStringLiteral("Ctrl+9"))}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i]->text(), texts[i]);
        EXPECT_EQ(entries[i]->shortcuts(), keys[i]);
        EXPECT_TRUE(form.menu_show->actions().contains(entries[i]));
        // Plain entries: the command list, and with it the shortcut file, keeps 41 lines.
        EXPECT_FALSE(form.ActionListMain->List().contains(entries[i]));
    }
    EXPECT_EQ(form.ActionListMain->List().size(), 41);

    // Each row depends on the level the row before it left. From 100 % the keys climb through 3/2
    // and 2/1 to 3/1, then step back to 2/1. Ctrl+9 reaches the top level because the single 4 by
    // 4 picture fits even there.
    const struct {
        Qt::Key Key;
        int Expected;
    } steps[] = {{Qt::Key_Plus, Level(3, 2)},  {Qt::Key_Plus, Level(2, 1)},
                 {Qt::Key_Equal, Level(3, 1)}, {Qt::Key_Minus, Level(2, 1)},
                 {Qt::Key_0, VXZoomNatural},   {Qt::Key_9, VXZoomLevelCount - 1},
                 {Qt::Key_0, VXZoomNatural}};
    for (const auto& step : steps) {
        // The keys go to the item list, not the preview, which shows that the shortcuts work while
        // another widget of the window receives the typing.
        QTest::keyClick(form.ListBoxItems, step.Key, Qt::ControlModifier);
        EXPECT_EQ(View().ZoomLevel(), step.Expected) << step.Key;
    }
    // The ends of the ladder hold.
    for (int i = 0; i < VXZoomLevelCount + 2; ++i)
        View().ZoomOut();
    EXPECT_EQ(View().ZoomLevel(), 0);
    // The surplus steps at the bottom are not stored up: one step in leads from level 0 directly
    // to level 1.
    entries[0]->trigger();
    EXPECT_EQ(View().ZoomLevel(), 1);
}

TEST_F(PreviewZoom, CtrlWheelZoomsAroundTheCursorWithCrispPixels) {
    StartShown();
    AddPattern(AddFrame(), 30, 20, 12, 8);
    Grab();
    const QPoint cursor(34, 23); // picture pixel (34, 23)
    // A full notch goes from 100 % to 3/2. The next 60 changes nothing yet, and the second 60
    // completes 120 and gives 2/1.
    Wheel(cursor, QPoint(0, 120), Qt::ControlModifier);
    Wheel(cursor, QPoint(0, 60), Qt::ControlModifier); // half a notch waits for the other half
    EXPECT_EQ(View().ZoomLevel(), Level(3, 2));
    Wheel(cursor, QPoint(0, 60), Qt::ControlModifier);
    EXPECT_EQ(View().ZoomLevel(), Level(2, 1));
    EXPECT_EQ(Map().PictureX(cursor.x()), 34);
    EXPECT_EQ(Map().PictureY(cursor.y()), 23);

    // Every view pixel shows the picture pixel it lies on, whole pixels of two by two.
    const QImage shot = Grab();
    const QImage picture = Form->PreviewState.DrawList()[0]->Picture.Drawable();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // Turns a view pixel into the picture's own coordinates by taking off its position
            // (30, 20). The cursor pixel (34, 23) still lies on picture pixel (34, 23), so it must
            // show pixel (4, 3) of the pattern.
            const qint64 px = Map().PictureX(x) - 30, py = Map().PictureY(y) - 20;
            const bool in = px >= 0 && px < 12 && py >= 0 && py < 8;
            ASSERT_EQ(shot.pixel(x, y), in ? picture.pixel(int(px), int(py)) | 0xFF000000u : Grey)
                << x << "," << y;
        }
    // Two notches in one event take two steps, from 2/1 through 3/2 to 100 %.
    Wheel(cursor, QPoint(0, -240), Qt::ControlModifier);
    EXPECT_EQ(View().ZoomLevel(), VXZoomNatural);
}

TEST_F(PreviewZoom, ScrollBarsReachWhatLiesLeftOfAndAboveTheOrigin) {
    TFormMain& form = StartShown();
    TVXList* frame = AddFrame();
    AddShown(frame, qRgb(255, 0, 0), -300, -200, 20, 20);
    AddShown(frame, qRgb(0, 255, 0), 1500, 40, 10, 10);
    form.Session.RefreshItemList();
    form.PreviewState.InvalidateDrawList();
    Grab();
    ASSERT_TRUE(View().ScrollBarH->isVisible());
    ASSERT_TRUE(View().ScrollBarV->isVisible());
    EXPECT_EQ(View().ScrollBarH->minimum(), -300);
    // The right picture ends at 1500 + 10 = 1510. Taking off the view width makes the largest
    // scroll show that edge at the right border of the view.
    EXPECT_EQ(View().ScrollBarH->maximum(), 1510 - View().ViewRect().width());
    EXPECT_EQ(View().ScrollBarV->minimum(), -200);
    EXPECT_EQ(View().ScrollBarH->value(), 0);
    EXPECT_EQ(View().ViewBitmap.size(), View().ViewRect().size());

    View().ScrollBarH->setValue(-300);
    View().ScrollBarV->setValue(-200);
    Grab();
    EXPECT_EQ(View().ViewBitmap.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(View().ViewBitmap.pixel(20, 20), Grey);
    // With the scroll at (-300, -200), view pixel (5, 19) is picture pixel (-295, -181), in the
    // last row of the red picture. The move by (1, 1) then takes it to (-299, -199).
    Press(Qt::LeftButton, 5, 19);
    EXPECT_EQ(form.ListBoxItems->SelectedRows(), std::vector<int>{0});
    Move(6, 20);
    Release(Qt::LeftButton, 6, 20);
    EXPECT_EQ(Pos(frame->Items(0)), QPoint(-299, -199));

    // The wheel scrolls down, with Shift sideways.
    const QPoint scroll(int(Map().ScrollX), int(Map().ScrollY));
    // One notch towards the user adds 3 * 20 = 60 to the scroll copied above. With Shift the same
    // angle goes to the horizontal scroll and leaves the vertical one alone.
    Wheel(QPoint(50, 50), QPoint(0, -120));
    EXPECT_EQ(Map().ScrollY, scroll.y() + 3 * 20);
    Wheel(QPoint(50, 50), QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_EQ(Map().ScrollX, scroll.x() + 3 * 20);
    EXPECT_EQ(Map().ScrollY, scroll.y() + 3 * 20);

    // Back at the origin with nothing outside, the bars go.
    frame->Items(0)->SetVisible(false);
    frame->Items(1)->SetVisible(false);
    form.PreviewState.InvalidateDrawList();
    View().ZoomNatural();
    Grab();
    EXPECT_FALSE(View().ScrollBarH->isVisible());
    EXPECT_FALSE(View().ScrollBarV->isVisible());
    EXPECT_EQ(View().ViewBitmap.size(), View().size());
}

TEST_F(PreviewZoom, SpaceAndTheLeftButtonPanWithoutTouchingTheItems) {
    TFormMain& form = StartShown();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TVXList* frame = AddFrame();
    TVXItem* item = AddShown(frame, qRgb(255, 0, 0), 40, 40, 30, 30);
    // This far picture widens the scroll range; without it there might be no room to pan by 30 and
    // 40.
    AddShown(frame, qRgb(0, 255, 0), 2000, 1500, 10, 10);
    form.Session.RefreshItemList();
    SelectRows({1});
    form.ListBoxItems->setFocus();
    Grab();
    // Qt updates underMouse() from enter events, which come through the event loop, hence the wait
    // before Space is pressed.
    QTest::mouseMove(&View(), QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return View().underMouse(); }));

    QTest::keyPress(form.ListBoxItems, Qt::Key_Space);
    EXPECT_EQ(View().cursor().shape(), Qt::OpenHandCursor);
    Press(Qt::LeftButton, 50, 50); // on the item: no selection, no drag
    EXPECT_EQ(View().cursor().shape(), Qt::ClosedHandCursor);
    // The two moves add up to 30 left and 40 up, and the scroll grows by the same amounts because
    // the picture follows the hand.
    Move(30, 20);
    Move(20, 10);
    Release(Qt::LeftButton, 20, 10);
    QTest::keyRelease(form.ListBoxItems, Qt::Key_Space);
    EXPECT_EQ(Map().ScrollX, 30);
    EXPECT_EQ(Map().ScrollY, 40);
    EXPECT_EQ(Pos(item), QPoint(40, 40));
    EXPECT_FALSE(View().Dragging);
    EXPECT_EQ(form.ListBoxItems->SelectedRows(), std::vector<int>{1}); // Space never reached it
    EXPECT_EQ(View().cursor().shape(), Qt::ArrowCursor);

    // Without Space the left button selects and drags again, in picture coordinates.
    Press(Qt::LeftButton, 20, 20);
    // After the pan the item at (40, 40) appears at view (10, 0), so the press at (20, 20) falls
    // on picture pixel (50, 60) inside it.
    Move(25, 20);
    Release(Qt::LeftButton, 25, 20);
    EXPECT_EQ(Pos(item), QPoint(45, 40));
}

TEST_F(PreviewZoom, HitTestAndOutlineWorkInPictureCoordinatesAtEveryLevel) {
    TFormMain& form = StartShown();
    TVXList* frame = AddFrame();
    TVXItem* a = AddShown(frame, qRgb(255, 0, 0), 20, 10, 9, 7);
    AddShown(frame, qRgb(0, 255, 0), 40, 10, 3, 3); // b
    form.Session.RefreshItemList();
    for (const auto& [num, den] : {std::pair{1, 2}, {2, 3}, {3, 2}, {2, 1}, {3, 1}, {8, 1}}) {
        View().SetZoom(Level(num, den), QPoint(0, 0));
        ASSERT_EQ(Map().ScrollX, 0);
        // The last picture pixel of b and the limit one past it hit; the next view pixel not.
        const int y = int(Map().ViewY(11));
        int inside = int(Map().ViewX(43));
        int outside = inside;
        // One picture pixel can span several view pixels, so the first miss is searched for. At
        // 200 % picture x 43 covers view pixels 86 and 87, and the loop stops at 88.
        while (Map().PictureX(outside) <= 43)
            ++outside;
        Press(Qt::LeftButton, inside, y);
        Release(Qt::LeftButton, inside, y);
        EXPECT_EQ(form.ListBoxItems->SelectedRows(), std::vector<int>{1}) << num << "/" << den;
        Press(Qt::LeftButton, outside, y); // empty space: nothing selected
        Release(Qt::LeftButton, outside, y);
        EXPECT_EQ(form.ListBoxItems->SelCount(), 0) << num << "/" << den;

        // The outline: one view pixel wide around the scaled rectangle, dotted from its corner.
        SelectRows({0});
        const QImage shot = Grab();
        const QRect r = ViewRectOf(a);
        // Dots are counted from the corner of the scaled rectangle, not from the view origin. At
        // 200 % it is 18 by 14, so the last corner is 17 + 13 = 30 steps away, an even number, and
        // blue.
        const auto dot = [&](int x, int y) { return (x - r.left() + y - r.top()) % 2 == 0; };
        EXPECT_EQ(shot.pixel(r.topLeft()), Blue) << num << "/" << den;
        EXPECT_EQ(shot.pixel(r.right(), r.bottom()),
                  dot(r.right(), r.bottom()) ? Blue : qRgb(255, 0, 0));
        EXPECT_EQ(shot.pixel(r.left() - 1, r.top()), Grey);
        EXPECT_EQ(shot.pixel(r.left() + 1, r.top() + 1), qRgb(255, 0, 0));
        EXPECT_EQ(shot.pixel(r.right() + 1, r.bottom()), Grey);
        SelectRows({});
    }
}

TEST_F(PreviewZoom, DragAtTwoHundredPercentMovesHalfTheTravelThroughTheDragCache) {
    TFormMain& form = StartShown();
    TVXList* frame = AddFrame();
    for (int i = 0; i < 6; ++i) // pictures below and above
        AddShown(frame, qRgb(40 * i, 200, 90), 5 + 9 * i, 8 + 5 * i, 40, 30, i % 2 == 1);
    TVXItem* item = frame->Items(3);
    form.Session.RefreshItemList();
    View().SetZoom(Level(2, 1), QPoint(0, 0));
    Grab();

    // Three view pixels inside item 3, at picture pixel (33, 24). The next picture starts at (41,
    // 28), so the press hits item 3 although later ones overlap it.
    const QPoint press(int(Map().ViewX(item->PosX)) + 3, int(Map().ViewY(item->PosY)) + 3);
    Press(Qt::LeftButton, press.x(), press.y());
    ASSERT_TRUE(View().Dragging);
    const QPoint start = Pos(item);
    // Each step is the whole travel since the press, not since the last move. Positions are
    // checked against that total, so rounding at 200 % cannot add up over many moves.
    for (const QPoint& step : {QPoint(5, 0), QPoint(9, -7), QPoint(20, -12)}) {
        Move(press.x() + step.x(), press.y() + step.y());
        EXPECT_EQ(Pos(item) - start, QPoint(int(VXDragDistance(step.x(), TVXZoom{2, 1})),
                                            int(VXDragDistance(step.y(), TVXZoom{2, 1}))));
        Grab();
        ASSERT_EQ(View().ViewBitmap, WholeRepaint());
    }
    EXPECT_EQ(Pos(item) - start, QPoint(10, -6));
    Move(press.x(), press.y()); // back where it was pressed: nothing moved
    EXPECT_EQ(Pos(item), start);
    Move(press.x() + 20, press.y() - 12);
    Grab();
    ASSERT_EQ(View().ViewBitmap, WholeRepaint());
    // Four paints during this drag share one preparation; a higher count would mean the cache was
    // built again while the mouse moved.
    EXPECT_EQ(View().DragCache().Preparations(), 1);
    Release(Qt::LeftButton, press.x() + 20, press.y() - 12);
    EXPECT_EQ(Pos(item) - start, QPoint(10, -6));
    Grab();
    EXPECT_EQ(View().DragCache().Preparations(), 0); // at rest the cache is let go

    // At 50 % one view pixel is two picture pixels.
    View().SetZoom(Level(1, 2), QPoint(0, 0));
    Press(Qt::RightButton, 0, 0);
    Move(7, -3);
    Release(Qt::RightButton, 7, -3);
    // The right button drags the selection from an empty spot. The travel (7, -3) doubles to (14,
    // -6) and adds to the earlier (10, -6).
    EXPECT_EQ(Pos(item) - start, QPoint(24, -12));
}

TEST_F(PreviewZoom, FitShowsEveryVisibleItemAtTheHighestLevelThatHoldsThem) {
    TFormMain& form = StartShown();
    View().ZoomFit(); // nothing visible: 100 %
    EXPECT_EQ(Map(), TVXViewMap());
    TVXList* frame = AddFrame();
    TVXItem* small = AddShown(frame, qRgb(255, 0, 0), 300, 100, 6, 4);
    form.PreviewState.InvalidateDrawList();
    View().ZoomFit();
    EXPECT_EQ(View().ZoomLevel(), VXZoomLevelCount - 1);
    EXPECT_TRUE(View().ViewRect().contains(ViewRectOf(small)));

    const std::vector<TVXItem*> items{small, AddShown(frame, qRgb(0, 255, 0), -700, 40, 30, 30),
                                      AddShown(frame, qRgb(0, 0, 255), 900, 600, 50, 50)};
    // A hidden item this far out must not count towards the fit, or the level would have to drop
    // much further.
    TVXItem* hidden = AddShown(frame, qRgb(9, 9, 9), 90000, 90000, 5, 5);
    hidden->SetVisible(false);
    form.PreviewState.InvalidateDrawList();
    View().ZoomFit();
    const QImage shot = Grab();
    EXPECT_LT(View().ZoomLevel(), VXZoomNatural);
    for (const TVXItem* item : items) {
        EXPECT_TRUE(View().ViewRect().contains(ViewRectOf(item)));
        const QRect r = ViewRectOf(item);
        EXPECT_NE(shot.pixel(r.center()), Grey);
    }
    // One level up they would not fit.
    const int level = View().ZoomLevel();
    View().SetZoom(level + 1, QPoint(0, 0));
    // The visible items span x from -700 to 900 + 50 = 950 and y from 40 to 600 + 50 = 650.
    // Exceeding the view in one direction is enough to rule the next level out.
    const qint64 width = Map().Scale(950) - Map().Scale(-700);
    const qint64 height = Map().Scale(650) - Map().Scale(40);
    EXPECT_TRUE(width > View().ViewRect().width() || height > View().ViewRect().height());
}

TEST_F(PreviewZoom, ZoomingAndScrollingNeverDecodeAgain) {
    TFormMain& form = StartShown();
    TVXList* frame = AddFrame();
    std::vector<qint64> keys;
    for (int i = 0; i < 5; ++i) {
        TVXItem* item = AddShown(frame, qRgb(50 * i, 0, 0), 100 * i - 150, 30 * i, 90, 60, i % 2);
        // A QImage gets a new cache key when its pixels are replaced or changed, so an equal key
        // at the end proves the same decoded picture is still in use.
        keys.push_back(item->Picture.Drawable().cacheKey());
        ASSERT_TRUE(QFile::remove(item->Path)); // a decode now would fail and empty the item
    }
    form.PreviewState.InvalidateDrawList();
    for (int level = 0; level < VXZoomLevelCount; ++level) {
        View().SetZoom(level, QPoint(10, 10));
        Grab();
        // The extra scroll at each level brings other parts of the pictures into view, so painting
        // them is tested as well as the zoom itself.
        View().ScrollTo(Map().ScrollX + 37, Map().ScrollY - 11);
        Grab();
    }
    View().ZoomFit();
    Grab();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(frame->Items(i)->Visible);
        EXPECT_EQ(frame->Items(i)->Picture.Drawable().cacheKey(), keys[size_t(i)]);
    }
}

} // namespace
