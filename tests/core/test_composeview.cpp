// The zoom ladder, the mapping between picture and view pixels, and drawing the view at a zoom.
#include "TestSupport.h"
#include "VXComposeView.h"
#include "VXPicBudget.h"
#include "VXPicItems.h"
#include "VXZoom.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr QRgb Grey = VXViewBackground;
constexpr QRgb Blue = VXSelectionOutline;

// Finds the index of a zoom by its exact fraction, so that the tests need no knowledge of the
// ladder's positions. A fraction that is not on the ladder fails the test and falls back to 100 %.
int LevelOf(qint64 num, qint64 den) {
    for (int i = 0; i < VXZoomLevelCount; ++i)
        if (VXZoomLevels[i] == TVXZoom{num, den}) return i;
    ADD_FAILURE() << num << "/" << den << " is no level";
    return VXZoomNatural;
}

TVXViewMap Map(qint64 num, qint64 den, qint64 scrollX = 0, qint64 scrollY = 0) {
    return TVXViewMap{LevelOf(num, den), scrollX, scrollY};
}

TEST(Zoom, LadderRunsFromAnEighthToSixteenTimesAndNamesItsLevels) {
    EXPECT_EQ(VXZoomLevels[0], (TVXZoom{1, 8}));
    EXPECT_EQ(VXZoomLevels[VXZoomLevelCount - 1], (TVXZoom{16, 1}));
    EXPECT_EQ(VXZoomLevels[VXZoomNatural], (TVXZoom{1, 1}));
    // Fractions are compared by cross-multiplying, which needs no rounding: a/b < c/d where a*d <
    // c*b, as the denominators are positive.
    for (int i = 1; i < VXZoomLevelCount; ++i) // strictly rising
        EXPECT_LT(VXZoomLevels[i - 1].Num * VXZoomLevels[i].Den,
                  VXZoomLevels[i].Num * VXZoomLevels[i - 1].Den);
    // Percentages are rounded, as 2/3 gives 67%, and an index outside the ladder takes the nearest
    // end: -3 reads as the first level and 99 as the last.
    const std::pair<int, const char*> texts[] = {
        {LevelOf(1, 8), "12.5%"},  {LevelOf(1, 3), "33%"},  {LevelOf(2, 3), "67%"},
        {VXZoomNatural, "100%"},   {LevelOf(3, 2), "150%"}, {LevelOf(2, 1), "200%"},
        {LevelOf(16, 1), "1600%"}, {-3, "12.5%"},           {99, "1600%"}};
    for (const auto& [level, text] : texts)
        EXPECT_EQ(VXZoomText(level), QString::fromLatin1(text)) << level;
}

TEST(Zoom, PicturePixelsMapToViewPixelsAndBack) {
    // Plain C++ division rounds toward zero and would give 0 for -1/8. View pixels left of the
    // origin would then share a picture pixel with those right of it.
    EXPECT_EQ(VXFloorDiv(-1, 8), -1);
    EXPECT_EQ(VXFloorDiv(-8, 8), -1);
    EXPECT_EQ(VXFloorDiv(7, 8), 0);
    for (int level = 0; level < VXZoomLevelCount; ++level) {
        const TVXViewMap map{level, 37, -21};
        const bool enlarged = map.Zoom().Num >= map.Zoom().Den;
        for (qint64 v = -60; v <= 60; ++v) {
            // Enlarged, a view pixel shows the picture pixel that covers it; reduced, one of
            // those that fall on it, in their middle.
            const qint64 p = map.PictureX(v);
            EXPECT_LE(map.ViewX(p), v) << level << " " << v;
            if (enlarged) {
                EXPECT_GT(map.ViewX(p + 1), v) << level << " " << v;
            } else {
                // Going to the picture and back must return the same view pixel. The loops then
                // widen from p to the whole run of picture pixels that fall on v, and p may be off
                // its middle by at most the half step of an even run: at 1/8 a run has 8 pixels, 3
                // on one side and 4 on the other.
                ASSERT_EQ(map.ViewX(p), v) << level << " " << v;
                qint64 first = p, last = p;
                while (map.ViewX(first - 1) == v)
                    --first;
                while (map.ViewX(last + 1) == v)
                    ++last;
                EXPECT_LE(std::abs((p - first) - (last - p)), 1) << level << " " << v;
            }
        }
    }
    // Edges are scaled one by one: rectangles that touch keep touching.
    const TVXViewMap third = Map(1, 3);
    const QRect bounds(-100, -100, 400, 400);
    // At 1/3 the shared edge 5 becomes 1 for both rectangles, and the second ends at 12/3 = 4.
    // Scaling its width alone would give 7/3 = 2 and end it at 3. QRect's right() is the last
    // pixel inside, hence the + 1.
    EXPECT_EQ(third.ViewRect(0, 0, 5, 5, bounds).right() + 1,
              third.ViewRect(5, 0, 7, 5, bounds).left());
    EXPECT_TRUE(Map(1, 8).ViewRect(1, 1, 6, 6, bounds).isEmpty()); // shrinks to nothing
    // Edges 1 and 7 both come to 0 at 1/8. With the last argument true, the rectangle keeps at
    // least one pixel.
    EXPECT_EQ(Map(1, 8).ViewRect(1, 1, 6, 6, bounds, true), QRect(0, 0, 1, 1));
    // Scroll is counted in view pixels and taken off after scaling: x is 10 * 2 - 3 = 17, y is 10
    // * 2 - 4 = 16.
    EXPECT_EQ(Map(2, 1, 3, 4).ViewRect(10, 10, 3, 2, bounds), QRect(17, 16, 6, 4));
    // Bounds cut the result: the scaled rectangle would span x 20 to 25, but the bounds end after
    // 20.
    EXPECT_EQ(Map(2, 1).ViewRect(10, 10, 3, 2, QRect(0, 0, 21, 100)), QRect(20, 20, 1, 4));
}

TEST(Zoom, DragDistanceIsTheTravelOverTheZoomRoundedToTheNearestPixel) {
    struct Case {
        qint64 Travel, Num, Den, Moved;
    };
    // The distance is travel * Den / Num. For example, 5 at 3/2 is 3.33 and moves 3, 2 at 4/1 is
    // 0.5 and moves 1, and 100 at 16/1 is 6.25 and moves 6. Signs are symmetric, so dragging there
    // and back cancels out.
    const Case cases[] = {
        {0, 2, 1, 0},   {10, 2, 1, 5}, {-10, 2, 1, -5}, {3, 2, 1, 2}, // 1.5: away from zero
        {-3, 2, 1, -2}, {1, 2, 1, 1},  {1, 4, 1, 0},    {2, 4, 1, 1}, {7, 1, 1, 7},
        {-7, 1, 1, -7}, {1, 1, 8, 8},  {-3, 1, 3, -9},  {5, 3, 2, 3}, {100, 16, 1, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VXDragDistance(c.Travel, TVXZoom{c.Num, c.Den}), c.Moved)
            << c.Travel << " at " << c.Num << "/" << c.Den;
}

TEST(Zoom, ZoomingKeepsThePointUnderTheAnchor) {
    QRandomGenerator rng(11);
    for (int round = 0; round < 500; ++round) {
        const int from = int(rng.bounded(VXZoomLevelCount));
        const int to = int(rng.bounded(VXZoomLevelCount));
        const qint64 scroll = qint64(rng.bounded(20000)) - 10000;
        const qint64 anchor = rng.bounded(1000);
        const TVXViewMap before{from, scroll, 0};
        const TVXViewMap target{to, 0, 0};
        const TVXViewMap after{to, VXScrollForZoom(scroll, anchor, before.Zoom(), target.Zoom()),
                               0};
        // The same picture point, to within one pixel of the coarser of the two zooms.
        const double was = double(scroll + anchor) * before.Zoom().Den / before.Zoom().Num;
        const double now = double(after.ScrollX + anchor) * after.Zoom().Den / after.Zoom().Num;
        const double pixel = std::max(double(before.Zoom().Den) / before.Zoom().Num,
                                      double(after.Zoom().Den) / after.Zoom().Num);
        EXPECT_LE(std::abs(was - now), pixel) << from << "->" << to << " " << scroll;
    }
    EXPECT_EQ(VXScrollForZoom(0, 100, TVXZoom{1, 1}, TVXZoom{2, 1}), 100);
    EXPECT_EQ(VXScrollForZoom(100, 100, TVXZoom{2, 1}, TVXZoom{1, 1}), 0);
}

class ComposeView : public ::testing::Test {
protected:
    TVXItem* Add(const QImage& image, int x, int y, bool trans = false) {
        const QString path =
            SavePicture(Dir.path(), QStringLiteral("p%1.png").arg(Frame->Count()), image);
        auto* item = new TVXItem;
        item->SetPath(path);
        item->PosX = x;
        item->PosY = y;
        item->SetVisible(true);
        item->SetTrans(trans);
        EXPECT_TRUE(item->Loaded);
        Frame->Add(item);
        return item;
    }
    QImage Draw(const TVXViewMap& map, const TVXSelectedItems& selected = {}, QSize size = {40, 30},
                int threads = 0) {
        QImage bitmap(size, VXViewBitmapFormat);
        VXDrawView(bitmap, ComposeItemList(Frames), selected, map, Cache, threads);
        return bitmap;
    }
    // A random picture: opaque, with blocks of opaque, clear and translucent pixels, translucent
    // all over, with alpha drawn opaque, opaque with blocks of a transparent colour left out, or
    // an opaque disc with a soft edge (a wide opaque interior over the pictures below).
    TVXItem* AddRandom(QRandomGenerator& rng, int maxSide, QPoint spread) {
        const int w = 1 + int(rng.bounded(maxSide)), h = 1 + int(rng.bounded(maxSide));
        const int kind = int(rng.bounded(6)), block = 1 + int(rng.bounded(8));
        constexpr QRgb Key = qRgb(10, 20, 30);
        QImage image(w, h, kind == 0 || kind == 4 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int a = 255;
                if (kind == 1) a = (x / block + y / block) % 3 * 126;
                if (kind == 2) a = 40 + int(rng.bounded(180));
                if (kind == 5) {
                    const double r = std::hypot(x - w / 2.0, y - h / 2.0) / (std::max(w, h) / 2.0);
                    a = r < 0.7 ? 255 : r < 1 ? int((1 - r) / 0.3 * 254) : 0;
                }
                const QRgb c =
                    qRgba(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)), a);
                image.setPixel(x, y, kind == 4 && (x / block + y / block) % 2 ? Key : c);
            }
        TVXItem* item = Add(image, int(rng.bounded(spread.x())) - spread.x() / 5,
                            int(rng.bounded(spread.y())) - spread.y() / 5, kind != 3);
        if (kind == 4) item->SetTrColor(0x001E140A); // Key, as blue, green, red
        if (rng.bounded(8) == 0) item->SetVisible(false);
        return item;
    }
    // The same view drawn by the painter, one picture after the other, as every paint was drawn
    // before rows.
    QImage DrawWithPainter(const TVXViewMap& map, const TVXSelectedItems& selected, QSize size) {
        QImage bitmap(size, VXViewBitmapFormat);
        bitmap.fill(VXViewBackground);
        QPainter painter(&bitmap);
        const TVXDrawList list = ComposeItemList(Frames);
        VXDrawItems(painter, bitmap.rect(), list, selected, map, Cache);
        return bitmap;
    }

    QTemporaryDir Dir;
    TVXFrames Frames;
    // Must stay declared after Frames, because members are initialised in order of declaration.
    TVXList* Frame = Frames.AddFrame(-1);
    TVXZoomCache Cache;
};

// Four pixels of four colours, 2 x 2.
QImage Quad() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 0));
    return image;
}

TEST_F(ComposeView, EnlargedPixelsStayCrispAndTheOutlineRunsAroundTheScaledRectangle) {
    TVXItem* item = Add(Quad(), 3, 2);
    // Whole and fractional enlargements alike must show unmixed source colours; smoothing would
    // make blended pixels that fail the exact comparison.
    for (const auto& [num, den] : {std::pair{2, 1}, {3, 1}, {3, 2}, {16, 1}}) {
        TVXViewMap map = Map(num, den);
        map.ScrollX = map.Scale(3) - 5; // the picture starts at view pixel (5, 3)
        map.ScrollY = map.Scale(2) - 3;
        const QImage shot = Draw(map);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const qint64 px = map.PictureX(x) - 3, py = map.PictureY(y) - 2;
                const bool in = px >= 0 && px < 2 && py >= 0 && py < 2;
                ASSERT_EQ(shot.pixel(x, y), in ? Quad().pixel(int(px), int(py)) : Grey)
                    << num << "/" << den << " at " << x << "," << y;
            }
    }
    // At 200 % the outline is one view pixel wide along the outermost view pixels, dotted.
    const QImage shot = Draw(Map(2, 1), {item});
    // The item at (3, 2) with size 2 x 2, doubled. The loops go one pixel beyond it on each side
    // to show that the outline does not spill over.
    const QRect r(6, 4, 4, 4);
    for (int y = 3; y <= 8; ++y)
        for (int x = 5; x <= 10; ++x) {
            const bool edge = r.contains(x, y) && (x == 6 || x == 9 || y == 4 || y == 7);
            const QRgb under = r.contains(x, y) ? Quad().pixel((x - 6) / 2, (y - 4) / 2) : Grey;
            // Dots sit where x + y is even, as at (6, 4); at (7, 4) the picture shows through.
            EXPECT_EQ(shot.pixel(x, y), edge && (x + y) % 2 == 0 ? Blue : under) << x << "," << y;
        }
}

TEST_F(ComposeView, ScrollingAtOneHundredPercentShiftsTheSamePixels) {
    QImage image(5, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgba(x * 50, y * 60, 90, 60 + x * 40));
    Add(image, 10, 10, true);
    Add(Quad(), -4, 12);
    const QImage origin = Draw({});
    const QImage scrolled = Draw(Map(1, 1, 6, -3));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const int ox = x + 6, oy = y - 3;
            if (ox < 40 && oy >= 0) {
                ASSERT_EQ(scrolled.pixel(x, y), origin.pixel(ox, oy));
            }
        }
    // Left of the origin: the picture at -4 is reached.
    EXPECT_EQ(Draw(Map(1, 1, -4, 0)).pixel(1, 13), qRgb(255, 255, 0));
}

TEST_F(ComposeView, BelowOneHundredPercentPicturesAreScaledOnceAndTinyOnesLeftOut) {
    QImage big(64, 48, QImage::Format_RGB32);
    big.fill(qRgb(200, 10, 10));
    // At 1/8 this covers view pixels (2, 1) to (9, 6), the two corners checked below.
    TVXItem* item = Add(big, 16, 8);
    QImage tiny(3, 3, QImage::Format_RGB32);
    tiny.fill(qRgb(0, 0, 0));
    Add(tiny, 1, 1);    // inside one view pixel at 1/8: left out
    // Its edges 126 and 129 come to 15 and 16, and 30 and 33 to 3 and 4, which leaves the single
    // pixel (15, 3).
    Add(tiny, 126, 30); // reaches over a view pixel border at 1/8: one pixel
    const QImage shot = Draw(Map(1, 8));
    EXPECT_EQ(shot.pixel(2, 1), qRgb(200, 10, 10));
    EXPECT_EQ(shot.pixel(9, 6), qRgb(200, 10, 10));
    EXPECT_EQ(shot.pixel(10, 7), Grey);
    EXPECT_EQ(shot.pixel(0, 0), Grey);
    EXPECT_EQ(shot.pixel(15, 3), qRgb(0, 0, 0));

    // The next paints at that level scale nothing again; a changed picture gets a new copy.
    const qsizetype copies = Cache.Count();
    // One copy each for the big picture and the tiny one that is drawn; the one left out needs
    // none.
    EXPECT_EQ(copies, 2);
    // Scrolling changes where a copy is drawn, not its scale, so the count must hold.
    Draw(Map(1, 8, 1, 1));
    EXPECT_EQ(Cache.Count(), copies);
    item->SetTrans(true); // RGB key: the drawable is built again
    // The key has red in its lowest byte: C8 is 200 and 0A is 10, the colour of the whole picture.
    // A stale copy would still show red here, not the background.
    item->SetTrColor(0x000A0AC8);
    EXPECT_EQ(Draw(Map(1, 8)).pixel(2, 1), Grey);
}

TEST_F(ComposeView, CopiesThatNoPaintUsesAreDroppedOnceTheyOutnumberTheUsedOnes) {
    QImage image(16, 16, QImage::Format_RGB32);
    // At 16 pixels a side, each picture still measures 2 x 2 at 1/8, so none is left out for being
    // too small.
    for (int i = 0; i < 40; ++i) {
        image.fill(qRgb(i, 0, 0));
        Add(image, i * 2, 0);
    }
    for (int level = 0; level < VXZoomNatural; ++level)
        Draw(TVXViewMap{level, 0, 0});
    // Each level made its own copies; the ones of the levels before were dropped when too many.
    EXPECT_LE(Cache.Count(), 2 * 40 + 64);
    // The upper bound alone would also hold for a cache emptied after each paint; this one demands
    // that copies are kept.
    EXPECT_GE(Cache.Count(), 40);
}

// A whole repaint, row by row leaving out what opaque pixels above hide or by the painter in
// bands, on one thread or several, equals the painter's drawing of every picture on one thread,
// pixel for pixel, at every zoom and scroll position: translucent and clear pixels, transparent
// colours, hidden items, outlines and pictures across band edges included.
TEST_F(ComposeView, BandsOnSeveralThreadsDrawTheSamePixelsAsOneThread) {
    QRandomGenerator rng(77);
    for (int scene = 0; scene < 12; ++scene) {
        Frame->ClearItems();
        Cache.Clear();
        const int count = 3 + int(rng.bounded(30));
        for (int i = 0; i < count; ++i)
            AddRandom(rng, scene % 3 == 0 ? 150 : 50, QPoint(260, 200));
        TVXSelectedItems selected;
        for (TVXItem* item : Frame->List())
            if (rng.bounded(3) == 0) selected.push_back(item);
        std::sort(selected.begin(), selected.end());
        for (int round = 0; round < 6; ++round) {
            const TVXViewMap map{int(rng.bounded(VXZoomLevelCount)), qint64(rng.bounded(81)) - 40,
                                 qint64(rng.bounded(81)) - 40};
            const QSize size(60 + int(rng.bounded(200)), 4 + int(rng.bounded(150)));
            const QImage reference = DrawWithPainter(map, selected, size);
            for (const TVXDrawWay way : {TVXDrawWay::Rows, TVXDrawWay::Painter}) {
                Cache.SetDrawWay(way);
                for (int threads : {1, 2, 3, 8})
                    ASSERT_EQ(PixelDifference(Draw(map, selected, size, threads), reference), "")
                        << "scene " << scene << " level " << map.Level << " threads " << threads
                        << (way == TVXDrawWay::Rows ? " rows" : " painter");
            }
            Cache.SetDrawWay(TVXDrawWay::Choose);
        }
    }
}

// Below 100 % with a budget too small for the scaled copies, the bands give way to one thread,
// which makes each copy for its drawing alone: the same pixels, and no copy kept.
TEST_F(ComposeView, BandsWithCopiesBeyondTheBudgetDrawTheSamePixels) {
    QRandomGenerator rng(5);
    for (int i = 0; i < 12; ++i)
        AddRandom(rng, 120, QPoint(300, 200));
    const TVXViewMap map{LevelOf(1, 2), 3, -7};
    const QImage one = Draw(map, {}, {160, 110}, 1);
    Cache.Clear();
    VXSetPictureBudget(VXPictureMemoryUsed() + 64);
    const QImage banded = Draw(map, {}, {160, 110}, 4);
    const qsizetype kept = Cache.Count();
    VXSetPictureBudget(0);
    EXPECT_EQ(PixelDifference(banded, one), "");
    EXPECT_EQ(kept, 0);

    // At 100 % rows whose pictures' opaque pixels do not fit the budget draw everything below
    // them: the same pixels again, and nothing kept.
    Cache.Clear();
    Cache.SetDrawWay(TVXDrawWay::Rows);
    const QImage natural = Draw({}, {}, {160, 110}, 1);
    EXPECT_GT(Cache.OpaqueCount(), 0);
    Cache.Clear();
    VXSetPictureBudget(VXPictureMemoryUsed() + 64);
    const QImage unculled = Draw({}, {}, {160, 110}, 4);
    const qsizetype opaqueKept = Cache.OpaqueCount();
    VXSetPictureBudget(0);
    EXPECT_EQ(PixelDifference(unculled, natural), "");
    EXPECT_EQ(opaqueKept, 0);
}

} // namespace
