// The drag cache: every repaint during a drag equals a whole repaint, pixel for pixel, on random
// scenes at several zooms; anything but the dragged items' positions makes it start over.
#include "TestSupport.h"
#include "VXDragCache.h"
#include "VXPicItems.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class DragCache : public ::testing::Test {
protected:
    // A random picture: opaque, or with blocks of opaque, clear and translucent pixels, or
    // translucent all over (where the overlay cannot stand for the pictures above).
    TVXItem* AddRandom(TVXList* frame, int maxSide, int kind = -1) {
        // Sides run from 1 to maxSide, so pictures of a single row or column occur as well.
        const int w = 1 + int(Rng.bounded(maxSide)), h = 1 + int(Rng.bounded(maxSide));
        if (kind < 0) kind = int(Rng.bounded(4));
        QImage image(w, h, kind == 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        const int block = 1 + int(Rng.bounded(8));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int a = 255;
                // Worked left to right in integers, a block sum of 1 modulo 3 gives 127 / 2 * 2 =
                // 126, and 2 gives 254 / 2 * 2 = 254. The next line makes each fourth column of
                // blocks fully opaque.
                if (kind == 1) a = ((x / block + y / block) % 3) * 127 / 2 * 2; // 0, 126, 252
                if (kind == 1 && (x / block) % 4 == 3) a = 255;
                if (kind == 2) a = 40 + int(Rng.bounded(180));
                image.setPixel(
                    x, y,
                    qRgba(int(Rng.bounded(256)), int(Rng.bounded(256)), int(Rng.bounded(256)), a));
            }
        // The counter gives each picture a file of its own, so that a later one does not replace a
        // file that an earlier item refers to.
        const QString path = SavePicture(Dir.path(), QStringLiteral("p%1.png").arg(++Count), image);
        auto* item = new TVXItem;
        item->SetPath(path);
        // Positions from -40 to 159 and from -30 to 119 let pictures hang over the view's edges or
        // miss it.
        item->PosX = int(Rng.bounded(200)) - 40;
        item->PosY = int(Rng.bounded(150)) - 30;
        item->SetVisible(true);
        item->SetTrans(kind != 3); // kind 3: the alpha is ignored, the picture drawn opaque
        frame->Add(item);
        return item;
    }

    // The reference picture: a plain VXDrawView with a zoom cache of its own, so nothing kept from
    // earlier repaints can leak into it. A new QImage has undefined pixels, so equality also needs
    // the view painted in full.
    QImage Whole(const TVXDrawList& list, const TVXSelectedItems& selected, const TVXViewMap& map,
                 QSize size) {
        QImage bitmap(size, VXViewBitmapFormat);
        TVXZoomCache cache;
        VXDrawView(bitmap, list, selected, map, cache);
        return bitmap;
    }

    // The seed is fixed and each test gets a new fixture, so a test draws its own sequence
    // whichever tests ran before it.
    QRandomGenerator Rng{2024};
    QTemporaryDir Dir;
    int Count = 0;
};

TEST_F(DragCache, EveryRepaintEqualsAWholeRepaintOnRandomScenes) {
    qsizetype complexTiles = 0;
    for (int scene = 0; scene < 24; ++scene) {
        TVXFrames frames;
        for (int f = 0; f < 2; ++f) {
            TVXList* frame = frames.AddFrame(-1);
            const int count = 4 + int(Rng.bounded(14));
            for (int i = 0; i < count; ++i)
                AddRandom(frame, scene % 3 == 0 ? 120 : 60);
        }
        const TVXDrawList list = ComposeItemList(frames);
        // The dragged items: one to three of one frame, anywhere in its stack.
        TVXList* current = frames.Frames(scene / 2 % 2);
        TVXSelectedItems selected;
        std::vector<TVXItem*> moving;
        const int drags = 1 + int(Rng.bounded(3));
        for (int i = 0; i < drags; ++i) {
            TVXItem* item = current->Items(Rng.bounded(int(current->Count())));
            // An item drawn twice is kept once; listed twice, it would move by double the offset
            // in each step.
            if (std::find(moving.begin(), moving.end(), item) == moving.end())
                moving.push_back(item);
        }
        selected.assign(moving.begin(), moving.end());
        // The selection is passed sorted by pointer, which says nothing about the order of the
        // items in the stack.
        std::sort(selected.begin(), selected.end());

        const int level = int(Rng.bounded(VXZoomLevelCount));
        const TVXViewMap map{level, qint64(Rng.bounded(60)) - 30, qint64(Rng.bounded(60)) - 30};
        const QSize size(100 + int(Rng.bounded(90)), 70 + int(Rng.bounded(60)));
        // One bitmap serves all ten steps, because the cache builds each repaint on what the last
        // one left there. A fresh bitmap per step would make it start over.
        QImage bitmap(size, VXViewBitmapFormat);
        TVXZoomCache zoom;
        TVXDragCache cache;
        // Half of the drags start from a view painted at rest, which they only move items in.
        const bool fromRest = scene % 2 == 1;
        if (fromRest) {
            VXDrawView(bitmap, list, selected, map, zoom);
            cache.Rest(bitmap, list, selected, map);
        }
        for (int step = 0; step < 10; ++step) {
            const int dx = int(Rng.bounded(41)) - 20, dy = int(Rng.bounded(41)) - 20;
            // All dragged items shift by the same offset and keep their distances, as in a real
            // drag. The offsets add up, so items can leave the view and come back.
            for (TVXItem* item : moving) {
                item->PosX += dx;
                item->PosY += dy;
            }
            cache.Draw(bitmap, list, selected, map, zoom);
            ASSERT_EQ(PixelDifference(bitmap, Whole(list, selected, map, size)), "")
                << "scene " << scene << " level " << level << " step " << step;
        }
        // Ten moves may cost one preparation. The whole draw is saved when the view was painted
        // beforehand and noted with Rest.
        EXPECT_EQ(cache.Preparations(), 1) << "scene " << scene;
        EXPECT_EQ(cache.WholeDraws(), fromRest ? 0 : 1) << "scene " << scene;
        complexTiles += cache.ComplexTiles();
    }
    // The scenes reach the tiles where the pictures above are drawn one by one too.
    EXPECT_GT(complexTiles, 0);
}

TEST_F(DragCache, AnythingButTheDraggedPositionsStartsOver) {
    TVXFrames frames;
    TVXList* frame = frames.AddFrame(-1);
    // Item 4 is translucent all over, so switching its Trans below changes what is seen and not
    // just a flag.
    for (int i = 0; i < 6; ++i)
        AddRandom(frame, 50, i == 4 ? 2 : -1);
    TVXItem* dragged = frame->Items(2);
    TVXItem* other = frame->Items(4);
    TVXDrawList list = ComposeItemList(frames);
    const TVXSelectedItems selected{dragged};
    TVXViewMap map;
    QImage bitmap(120, 90, VXViewBitmapFormat);
    TVXZoomCache zoom;
    TVXDragCache cache;

    // The first draw prepares once and a pure move adds nothing. The seven changes below add one
    // each, which ends the count at 8.
    int expected = 1;
    // The dragged item moves in each check, so a rise in the count comes from the change made
    // before the call. List, map and bitmap are captured by reference, so those changes reach
    // Draw.
    const auto check = [&](const char* what) {
        ++dragged->PosX;
        cache.Draw(bitmap, list, selected, map, zoom);
        EXPECT_EQ(cache.Preparations(), expected) << what;
        EXPECT_EQ(PixelDifference(bitmap, Whole(list, selected, map, bitmap.size())), "") << what;
    };
    check("first");
    check("a move");
    ++expected;
    other->PosY += 3;
    check("another item moved");
    ++expected;
    other->SetTrans(!other->Trans);
    check("another picture changed");
    ++expected;
    map.ScrollX += 5;
    check("scrolled");
    ++expected;
    map.Level = VXZoomNatural + 1;
    check("zoomed");
    ++expected;
    list.pop_back();
    check("the list changed");
    ++expected;
    bitmap.fill(0); // drawn over by someone else
    check("the bitmap changed");
    ++expected;
    bitmap = QImage(100, 80, VXViewBitmapFormat);
    check("resized");
}

TEST_F(DragCache, AViewNotedAtRestIsKeptOnlyWhileNothingButTheDraggedPositionsChanged) {
    TVXFrames frames;
    TVXList* frame = frames.AddFrame(-1);
    for (int i = 0; i < 8; ++i)
        AddRandom(frame, 60);
    TVXItem* dragged = frame->Items(3);
    const TVXDrawList list = ComposeItemList(frames);
    const TVXSelectedItems selected{dragged};
    QImage bitmap(120, 90, VXViewBitmapFormat);
    TVXZoomCache zoom;
    TVXDragCache cache;
    // Rest has to follow the painting at once, since it notes the bitmap as the finished view of
    // this list, selection and map.
    const auto rest = [&] {
        VXDrawView(bitmap, list, selected, {}, zoom);
        cache.Rest(bitmap, list, selected, {});
    };
    const auto drag = [&](int wholeDraws) {
        dragged->PosX += 4;
        cache.Draw(bitmap, list, selected, {}, zoom);
        EXPECT_EQ(PixelDifference(bitmap, Whole(list, selected, {}, bitmap.size())), "");
        // One preparation is expected after each of the three drags, and one whole draw after the
        // last two, so the counts start anew with Rest and do not add up over the test.
        EXPECT_EQ(cache.Preparations(), 1);
        EXPECT_EQ(cache.WholeDraws(), wholeDraws);
    };
    rest();
    drag(0);
    rest();
    frame->Items(5)->PosY += 1; // another item moved since the rest
    drag(1);
    rest();
    TVXSelectedItems other{frame->Items(6)}; // the selection changed
    cache.Rest(bitmap, list, other, {});
    drag(1);
}

TEST_F(DragCache, WithoutDraggedItemsInTheListTheViewStaysAsDrawn) {
    TVXFrames frames;
    TVXList* frame = frames.AddFrame(-1);
    for (int i = 0; i < 4; ++i)
        AddRandom(frame, 50);
    // This item belongs to no frame and so is missing from the composed list, although it is
    // selected and moves with each step.
    TVXItem hidden; // selected, but not drawn
    const TVXDrawList list = ComposeItemList(frames);
    TVXSelectedItems selected{&hidden};
    QImage bitmap(80, 60, VXViewBitmapFormat);
    TVXZoomCache zoom;
    TVXDragCache cache;
    for (int i = 0; i < 3; ++i) {
        hidden.PosX += 7;
        cache.Draw(bitmap, list, selected, {}, zoom);
        EXPECT_EQ(PixelDifference(bitmap, Whole(list, selected, {}, bitmap.size())), "");
    }
    // Its moves must not count as a change: three draws share one preparation.
    EXPECT_EQ(cache.Preparations(), 1);
}

} // namespace
