// The preview: composition and paint, selection outlines, hit test, click and drag.
#include "VXListBox.h"
#include "VXPaintBox.h"
#include "test_preview_support.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Tests build stacks of single-coloured pictures at known places, then either grab the painted
// preview and compare pixels, or send mouse events and compare positions and selection. Frames are
// stacked in list order and items within a frame likewise, the later one on top; painting and hit
// testing both follow that order. After items are changed directly, the item list is refreshed
// before rows are selected, and the draw list is invalidated before a grab that should show the
// change.
class Preview : public TPreviewFixture {};

TEST_F(Preview, EmptyProjectPaintsUniformGreyThroughAReusedBitmap) {
    TFormMain& form = StartShown();
    const QImage shot = Grab();
    ASSERT_FALSE(shot.isNull());
    ASSERT_GT(shot.width(), 100);
    ASSERT_GT(shot.height(), 50);
    // ASSERT ends the test at the first wrong pixel, where EXPECT could report every pixel of the
    // image.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ASSERT_EQ(shot.pixel(x, y), Grey) << x << "," << y;
    EXPECT_EQ(form.Preview->ViewBitmap.size(), form.PaintBoxView->size());

    // Remembers the address of the pixels: the same address after a second paint means that the
    // bitmap was reused and not allocated again. constBits() reads it without detaching the image.
    const uchar* buffer = form.Preview->ViewBitmap.constBits();
    Grab();
    EXPECT_EQ(form.Preview->ViewBitmap.constBits(), buffer);
}

TEST_F(Preview, LaterFrameLiesOnTopAndHidingItShowsTheOneBelow) {
    TFormMain& form = StartShown();
    TVXList* lower = AddFrame();
    TVXList* upper = AddFrame();
    AddPicture(lower, qRgb(255, 0, 0), 10, 10, 8, 6);
    AddPicture(upper, qRgb(0, 255, 0), 10, 10, 8, 6);
    form.PreviewState.InvalidateDrawList();

    QImage shot = Grab();
    EXPECT_FALSE(form.PreviewState.DrawListDirty());
    EXPECT_EQ(shot.pixel(10, 10), qRgb(0, 255, 0));
    EXPECT_EQ(shot.pixel(17, 15), qRgb(0, 255, 0));
    EXPECT_EQ(shot.pixel(18, 15), Grey); // right and bottom limits excluded
    EXPECT_EQ(shot.pixel(17, 16), Grey);

    upper->Visible = false;
    form.PreviewState.InvalidateDrawList();
    shot = Grab();
    EXPECT_EQ(shot.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(17, 15), qRgb(255, 0, 0));
}

TEST_F(Preview, HitTestIncludesBothLimitsAndFindsTheTopmostVisibleItem) {
    TFormMain& form = Start();
    TVXList* lower = AddFrame();
    TVXList* upper = AddFrame();
    TVXItem* a = AddPicture(lower, qRgb(255, 0, 0), 10, 20, 4, 3);     // frame 0 item 0
    TVXItem* b = AddPicture(lower, qRgb(0, 255, 0), 12, 20, 4, 3);     // frame 0 item 1
    AddPicture(upper, qRgb(0, 0, 255), 100, 100, 5, 5);                // frame 1 item 0
    TVXItem* d = AddPicture(upper, qRgb(9, 9, 9), 15, 22, 2, 2);       // frame 1 item 1
    TVXItem* never = AddItem(upper, QStringLiteral("/nowhere/x.png")); // frame 1 item 2
    never->Visible = true;
    never->PosX = 50;
    never->PosY = 60;
    form.PreviewState.InvalidateDrawList();
    (void)a;
    (void)b;
    (void)d;

    struct Case {
        int X, Y;
        bool Found;
        int Frame, Item;
    };
    const Case cases[] = {
        {10, 20, true, 0, 0},      {11, 23, true, 0, 0},
        {12, 20, true, 0, 1}, // later item wins
        {16, 23, true, 1, 1},      {15, 22, true, 1, 1},
        {17, 24, true, 1, 1}, // later frame wins
        {14, 20, true, 0, 1},      {16, 20, true, 0, 1},
        {17, 20, false, -1, -1}, // one past the limit
        {9, 21, false, -1, -1},    {11, 24, false, -1, -1},
        {11, 19, false, -1, -1},   {105, 105, true, 1, 0},
        {106, 105, false, -1, -1}, {50, 60, true, 1, 2},
        {51, 60, false, -1, -1}, // never loaded: a single point
    };
    for (const Case& c : cases) {
        // The pointer's test, from the draw list, gives the click's answer.
        for (const bool shown : {false, true}) {
            int f = -1, i = -1;
            const bool found = shown ? form.Preview->HitTestShown(c.X, c.Y, f, i)
                                     : form.Preview->HitTest(c.X, c.Y, f, i);
            EXPECT_EQ(found, c.Found) << c.X << "," << c.Y << (shown ? " shown" : "");
            if (c.Found) {
                EXPECT_EQ(f, c.Frame) << c.X << "," << c.Y;
                EXPECT_EQ(i, c.Item) << c.X << "," << c.Y;
            }
        }
    }

    // Hidden items and hidden frames are passed over; the click's test reads the items
    // themselves, so a draw list not yet made again plays no part.
    d->Visible = false;
    int f = -1, i = -1;
    ASSERT_TRUE(form.Preview->HitTest(16, 22, f, i));
    EXPECT_EQ(f, 0);
    EXPECT_EQ(i, 1);
    lower->Visible = false;
    EXPECT_FALSE(form.Preview->HitTest(16, 22, f, i));
    // The pointer's test once the draw list is made again, as every edit has it.
    form.PreviewState.InvalidateDrawList();
    EXPECT_FALSE(form.Preview->HitTestShown(16, 22, f, i));
}

TEST_F(Preview, LeftClickOnEmptySpaceDeselectsEverythingAndStartsNoDrag) {
    TFormMain& form = StartShown();
    TVXList* frame = AddFrame();
    TVXItem* a = AddPicture(frame, qRgb(255, 0, 0), 10, 10, 8, 8);
    TVXItem* b = AddPicture(frame, qRgb(0, 255, 0), 30, 10, 8, 8);
    form.Session.RefreshItemList();
    form.PreviewState.InvalidateDrawList();
    SelectRows({0, 1});
    // The outlines follow the selection at the next paint, whoever changes it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Preview->ViewBitmap.pixel(10, 10) == Blue; }));

    Press(Qt::LeftButton, 200, 200);
    EXPECT_EQ(form.ListBoxItems->SelCount(), 0);
    EXPECT_FALSE(form.Preview->Dragging);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return form.Preview->ViewBitmap.pixel(10, 10) == qRgb(255, 0, 0); }));
    Move(220, 180);
    Release(Qt::LeftButton, 220, 180);
    EXPECT_EQ(Pos(a), QPoint(10, 10));
    EXPECT_EQ(Pos(b), QPoint(30, 10));
    EXPECT_EQ(form.Session.CurFrame(), frame);
}

TEST_F(Preview, LeftClickOnAnItemOfAnotherFrameMakesItCurrentSelectsAndDrags) {
    TFormMain& form = Start();
    TVXList* first = AddFrame();
    TVXList* second = AddFrame();
    AddPicture(first, qRgb(255, 0, 0), 0, 0, 8, 8);
    AddPicture(second, qRgb(0, 255, 0), 100, 100, 8, 8);
    TVXItem* target = AddPicture(second, qRgb(0, 0, 255), 40, 40, 8, 8);
    form.Session.SelectFrame(first);
    ASSERT_EQ(form.ListBoxItems->Count(), 1);

    Press(Qt::LeftButton, 42, 43);
    EXPECT_EQ(form.Session.CurFrame(), second);
    EXPECT_EQ(form.ListBoxFrames->ItemIndex(), 1);
    EXPECT_EQ(form.ListBoxItems->Count(), 2);
    EXPECT_EQ(form.ListBoxItems->ItemIndex(), 1);
    EXPECT_TRUE(form.ListBoxItems->Selected(1));
    EXPECT_TRUE(form.Preview->Dragging);

    Move(45, 41);
    EXPECT_EQ(Pos(target), QPoint(43, 38));
    EXPECT_EQ(Pos(second->Items(0)), QPoint(100, 100));
    Release(Qt::LeftButton, 45, 41);
    EXPECT_FALSE(form.Preview->Dragging);
    EXPECT_TRUE(form.PreviewState.ViewDirty());

    // A second left click in the same frame adds to the selection.
    Press(Qt::LeftButton, 101, 101);
    EXPECT_TRUE(form.ListBoxItems->Selected(0));
    EXPECT_TRUE(form.ListBoxItems->Selected(1));
    Release(Qt::LeftButton, 101, 101);
}

TEST_F(Preview, RightButtonDragsTheSelectionWithoutAHitTest) {
    TFormMain& form = Start();
    TVXList* frame = AddFrame();
    TVXItem* selected = AddPicture(frame, qRgb(255, 0, 0), 10, 10, 8, 8);
    TVXItem* other = AddPicture(frame, qRgb(0, 255, 0), 50, 50, 8, 8);
    form.Session.RefreshItemList();
    SelectRows({0});

    Press(Qt::RightButton, 52, 52); // on the other item
    EXPECT_TRUE(form.Preview->Dragging);
    // The press lands on the unselected picture, but the right button leaves the selection as it
    // is and moves what was already selected: travel (8, -3) takes it from (10, 10) to (18, 7).
    EXPECT_EQ(form.ListBoxItems->SelectedRows(), std::vector<int>{0});
    Move(60, 49);
    Release(Qt::RightButton, 60, 49);
    EXPECT_EQ(Pos(selected), QPoint(18, 7));
    EXPECT_EQ(Pos(other), QPoint(50, 50));
    EXPECT_EQ(form.ListBoxItems->SelectedRows(), std::vector<int>{0});

    // On empty space too.
    Press(Qt::RightButton, 300, 300);
    Move(299, 301);
    Release(Qt::RightButton, 299, 301);
    EXPECT_EQ(Pos(selected), QPoint(17, 8));
}

TEST_F(Preview, MiddleClickSelectsButNeverDrags) {
    TFormMain& form = Start();
    TVXList* first = AddFrame();
    TVXList* second = AddFrame();
    TVXItem* item = AddPicture(second, qRgb(255, 0, 0), 10, 10, 8, 8);
    form.Session.SelectFrame(first);

    Press(Qt::MiddleButton, 12, 12);
    EXPECT_EQ(form.Session.CurFrame(), second);
    EXPECT_TRUE(form.ListBoxItems->Selected(0));
    // The middle button shares the hit test, the frame change and the selection with the left one,
    // but stops short of starting a drag.
    EXPECT_FALSE(form.Preview->Dragging);
    Move(30, 30);
    Release(Qt::MiddleButton, 30, 30);
    EXPECT_EQ(Pos(item), QPoint(10, 10));

    // Middle on empty space deselects like the left button.
    Press(Qt::MiddleButton, 200, 200);
    EXPECT_EQ(form.ListBoxItems->SelCount(), 0);
}

TEST_F(Preview, DragMovesEverySelectedItemByExactlyTheMouseTravel) {
    TFormMain& form = Start();
    TVXList* frame = AddFrame();
    TVXItem* a = AddPicture(frame, qRgb(255, 0, 0), 10, 10, 20, 20);
    TVXItem* b = AddPicture(frame, qRgb(0, 255, 0), -5, 40, 8, 8);
    TVXItem* c = AddPicture(frame, qRgb(0, 0, 255), 60, 60, 8, 8);
    form.Session.RefreshItemList();
    SelectRows({1});

    // The left click adds the picture under it to the selection, so rows 0 and 1 are dragged
    // together and row 2 stays where it is.
    Press(Qt::LeftButton, 15, 15); // adds row 0
    // The path wanders, even to a negative x, but only its two ends count: from (15, 15) to (25,
    // 10) is (10, -5). That takes a to (20, 5) and b from (-5, 40) to (5, 35), with nothing gained
    // or lost in the single steps.
    for (const QPoint& p : {QPoint(16, 14), QPoint(30, 2), QPoint(-3, 40), QPoint(25, 10)})
        Move(p.x(), p.y());
    EXPECT_TRUE(form.Preview->Dragging);
    Release(Qt::LeftButton, 25, 10);
    EXPECT_EQ(Pos(a), QPoint(20, 5));
    EXPECT_EQ(Pos(b), QPoint(5, 35));
    EXPECT_EQ(Pos(c), QPoint(60, 60));
    EXPECT_FALSE(form.Preview->Dragging);

    // Positions never wrap around.
    a->PosX = std::numeric_limits<qint32>::max() - 2;
    SelectRows({0});
    // The item now lies far outside the view, so the right button is used, which drags without
    // having to hit anything.
    Press(Qt::RightButton, 0, 0);
    Move(10, 0);
    Release(Qt::RightButton, 10, 0);
    EXPECT_EQ(a->PosX, std::numeric_limits<qint32>::max());
}

TEST_F(Preview, MovesWithoutACurrentFrameChangeNothing) {
    TFormMain& form = Start();
    TVXList* frame = AddFrame();
    TVXItem* a = AddPicture(frame, qRgb(255, 0, 0), 10, 10, 8, 8);
    form.Session.RefreshItemList();
    SelectRows({0});
    Press(Qt::RightButton, 0, 0);
    // The current frame disappears in the middle of a drag. The moves that follow have nothing to
    // act on and must leave the item alone.
    form.Session.SelectFrame(nullptr);
    Move(5, 5);
    Release(Qt::RightButton, 5, 5);
    EXPECT_EQ(Pos(a), QPoint(10, 10));
}

// The outline runs along the outermost pixels of the picture, dotted, and pictures higher in the
// stack cover it.
TEST_F(Preview, OutlineOfASelectedItemIsCoveredByLaterPictures) {
    TFormMain& form = StartShown();
    TVXList* frame = AddFrame();
    AddPicture(frame, qRgb(255, 0, 0), 10, 10, 10, 10);
    AddPicture(frame, qRgb(0, 255, 0), 15, 15, 10, 10);
    form.Session.RefreshItemList();
    SelectRows({0});
    form.PreviewState.InvalidateDrawList();
    const QImage shot = Grab();

    // Every other pixel of the outline is a dot, starting at the top-left corner.
    const QRect upper(15, 15, 10, 10);
    for (int y = 9; y <= 20; ++y)
        for (int x = 9; x <= 20; ++x) {
            const bool inside = x >= 10 && x <= 19 && y >= 10 && y <= 19;
            const bool edge = inside && (x == 10 || x == 19 || y == 10 || y == 19);
            QRgb want = inside ? qRgb(255, 0, 0) : Grey;
            if (upper.contains(x, y))
                want = qRgb(0, 255, 0);
            else if (edge && (x + y) % 2 == 0)
                want = Blue;
            EXPECT_EQ(shot.pixel(x, y), want) << x << "," << y;
        }

    // Deselected, the outline is gone at the next paint.
    SelectRows({});
    EXPECT_EQ(Grab().pixel(10, 10), qRgb(255, 0, 0));
    (void)form;
}

TEST_F(Preview, ItemWithoutPictureDrawsNothingButIsOutlinedAtItsLastSize) {
    TFormMain& form = StartShown();
    TVXList* frame = AddFrame();
    TVXItem* item = AddPicture(frame, qRgb(255, 0, 0), 20, 20, 12, 9);
    item->SetVisible(false);
    ASSERT_TRUE(QFile::remove(item->Path));
    item->SetVisible(true); // the file is gone: visible, no picture
    ASSERT_TRUE(item->Visible);
    ASSERT_TRUE(item->Picture.IsEmpty());
    TVXItem* never = AddItem(frame, QStringLiteral("/nowhere/n.png"));
    never->Visible = true;
    never->PosX = 60;
    never->PosY = 20;
    form.Session.RefreshItemList();
    SelectRows({0, 1});
    form.PreviewState.InvalidateDrawList();
    const QImage shot = Grab();

    for (int y = 18; y <= 31; ++y)
        for (int x = 18; x <= 33; ++x) {
            const bool edge = x >= 20 && x <= 31 && y >= 20 && y <= 28 &&
                              (x == 20 || x == 31 || y == 20 || y == 28);
            EXPECT_EQ(shot.pixel(x, y), edge && (x + y) % 2 == 0 ? Blue : Grey) << x << "," << y;
        }
    // Never loaded: no size, so no outline either.
    for (int y = 18; y <= 22; ++y)
        for (int x = 58; x <= 62; ++x)
            EXPECT_EQ(shot.pixel(x, y), Grey) << x << "," << y;
}

// Pictures hidden under opaque ones are left out of the paint; that must never change a pixel.
// Random stacks of opaque and half-transparent pictures, some selected, some reaching out of the
// preview, against drawing every item whole in order.
TEST_F(Preview, LeavingOutHiddenPicturesChangesNoPixel) {
    Start();
    TVXList* frame = AddFrame();
    // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    QRandomGenerator rng(7);
    for (int i = 0; i < 60; ++i) {
        // Small ones are drawn whole; from 64 x 64 on the hidden parts are left out.
        const int w = 1 + int(rng.bounded(i % 2 ? 30 : 150));
        const int h = 1 + int(rng.bounded(i % 2 ? 30 : 150));
        // Positions run from -60 to 199 across and from -60 to 139 down, against a 200 x 160 view,
        // so some pictures are cut by its edges.
        AddPicture(frame, qRgb(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256))),
                   int(rng.bounded(260)) - 60, int(rng.bounded(200)) - 60, w, h,
                   rng.bounded(3) == 0);
    }
    const TVXDrawList list = ComposeItemList(Form->Session.Frames());
    for (int round = 0; round < 5; ++round) {
        std::vector<const TVXItem*> selected;
        for (const TVXItem* item : list)
            if (rng.bounded(4) == 0) selected.push_back(item);
        // The binary search below needs sorted pointers, and the drawing function is handed the
        // same sorted list.
        std::sort(selected.begin(), selected.end());

        // A new QImage has undefined pixels and nothing fills this one, so the comparison also
        // covers the background, which VXDrawPreview has to paint itself.
        QImage culled(200, 160, VXViewBitmapFormat);
        VXDrawPreview(culled, list, selected);

        QImage whole(200, 160, VXViewBitmapFormat);
        whole.fill(Grey);
        QPainter painter(&whole);
        for (const TVXItem* item : list) {
            // The reference draws each item in full and puts its outline on straight after it,
            // before the next item, so later pictures cover outlines just as they cover pictures.
            item->DrawTo(painter);
            if (std::binary_search(selected.begin(), selected.end(), item))
                VXDrawOutline(painter, item->PosX, item->PosY, item->Width, item->Height);
        }
        painter.end();
        // Compares image contents pixel by pixel. Each round keeps the same stack and changes only
        // the selection.
        ASSERT_EQ(culled, whole) << "round " << round;
    }
}

} // namespace
