/*
 * Paints small pictures from frame lists into a 4 x 4 image and compares single pixels to pin down
 * what covers what. AddShown fills the frames, and Compose starts from a fresh black canvas at
 * each call. The tests change a frame or an item between calls, and the next result must follow
 * the new state.
 */
#include "TestSupport.h"
#include "VXCompose.h"
#include "VXPicItems.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TVXItem* AddShown(TVXList* frame, const QString& path, int x, int y) {
    auto* item = new TVXItem;
    item->SetPath(path);
    item->PosX = x;
    item->PosY = y;
    item->SetVisible(true);
    frame->Add(item);
    return item;
}

QImage Compose(const TVXFrames& frames) {
    QImage out(4, 4, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter p(&out);
    ComposeFrames(p, frames);
    return out;
}

} // namespace

TEST(Compose, BottomFrameFirstThenItemOrder) {
    QTemporaryDir dir;
    TVXFrames frames;
    TVXList* bottom = frames.AddFrame(-1);
    TVXList* top = frames.AddFrame(-1);
    AddShown(bottom, MakePicture(dir.path(), "r.png", 2, 2, qRgb(255, 0, 0)), 0, 0);
    AddShown(bottom, MakePicture(dir.path(), "g.png", 2, 2, qRgb(0, 255, 0)), 1, 1);
    // Covers x 1 to 2 and y 0 to 1, so it hides the bottom frame at (1, 0) and (1, 1) but leaves
    // the green pixel at (1, 2) in sight.
    TVXItem* blue = AddShown(top, MakePicture(dir.path(), "b.png", 2, 2, qRgb(0, 0, 255)), 1, 0);

    QImage img = Compose(frames);
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(1, 0), qRgb(0, 0, 255)); // top frame over the bottom one
    EXPECT_EQ(img.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(1, 2), qRgb(0, 255, 0)); // later item over earlier one
    EXPECT_EQ(img.pixel(3, 3), qRgb(0, 0, 0));

    top->Visible = false;
    img = Compose(frames);
    EXPECT_EQ(img.pixel(1, 1), qRgb(0, 255, 0));
    top->Visible = true;
    blue->SetVisible(false);
    // The hidden item is left out of the list altogether, so two of three remain.
    EXPECT_EQ(ComposeItemList(frames).size(), 2u);
}

TEST(Compose, TransparentBitmapLeavesItsColourOutAndNegativePositionsClip) {
    QTemporaryDir dir;
    TVXFrames frames;
    TVXList* f = frames.AddFrame(-1);
    AddShown(f, MakePicture(dir.path(), "r.png", 4, 4, qRgb(255, 0, 0)), 0, 0);
    QImage pic(2, 2, QImage::Format_RGB32);
    pic.fill(qRgb(0, 255, 0));
    pic.setPixel(1, 0, qRgb(9, 9, 9));
    ASSERT_TRUE(pic.save(dir.filePath("t.bmp")));
    // At (-1, -1) just the picture's bottom-right pixel lands on the canvas, at (0, 0). It is
    // green too, so red shows through.
    TVXItem* item = AddShown(f, dir.filePath("t.bmp"), -1, -1);
    item->SetTrans(true); // colour: the bottom-left pixel, green

    const QImage img = Compose(frames);
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 0, 0));
    // With grey as the key, green is opaque again and covers (0, 0).
    item->SetTrColor(0x090909 | VXBitmapColorFlag);
    EXPECT_EQ(Compose(frames).pixel(0, 0), qRgb(0, 255, 0));
}
