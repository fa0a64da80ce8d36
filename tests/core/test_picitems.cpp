/*
 * Tests frames, which own items, and the life of a single item from an unread path to pixels in
 * memory. An item starts with its path alone; showing it reads the file on the spot, and hiding it
 * gives the pixels back but keeps what was learned from the file. The first successful read may
 * set the transparency fields, and later ones must leave them to the user. The order of SetPath,
 * SetVisible and the setters therefore decides which values an item ends up with. Pictures are
 * written to temporary folders, so files can be removed between two steps.
 */
#include "TestSupport.h"
#include "VXError.h"
#include "VXPicItems.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A 3 x 2 picture: top row red, bottom row blue except the bottom-left pixel, which is green.
QString PatternPicture(const QTemporaryDir& dir, const QString& name) {
    // Rows count from the top, so y = 1 is the bottom row. The green pixel is set after the loop,
    // which paints over it.
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 0));
    for (int x = 0; x < 3; ++x)
        img.setPixel(x, 1, qRgb(0, 0, 255));
    img.setPixel(0, 1, qRgb(0, 255, 0));
    return SavePicture(dir.path(), name, img);
}

// The colour key expected from PatternPicture. Green is the middle byte, so the value is the same
// in RGB and BGR order; the flag is part of the comparison.
constexpr TVXColor GreenBmp = 0x0000FF00 | VXBitmapColorFlag;

} // namespace

TEST(Frames, NewFrameNameFillsGapsAndRespectsCase) {
    TVXFrames frames;
    // The names are set by hand to make the gap; AddFrame has given names of its own before.
    frames.AddFrame(-1)->Name = "Frame1";
    frames.AddFrame(-1)->Name = "Frame3";
    // The lowest free number is taken, not the count plus one, which would give the used "Frame3".
    EXPECT_EQ(frames.NewFrameName(), "Frame2");
    frames.Clear();
    // Names that differ in case are different names, so "frame1" does not occupy "Frame1".
    frames.AddFrame(-1)->Name = "frame1";
    EXPECT_EQ(frames.NewFrameName(), "Frame1");
}

TEST(Frames, AddFrameAppendsOrInsertsAfterIndex) {
    TVXFrames frames;
    TVXList* first = frames.AddFrame(-1);
    EXPECT_EQ(first->Name, "Frame1");
    EXPECT_TRUE(first->Visible);
    frames.AddFrame(5); // past the end: appended
    frames.AddFrame(-1);
    ASSERT_EQ(frames.Count(), 3);
    // The index names the frame to insert after, so 0 puts the new frame at 1. Its name follows
    // from the names in use, not from its place: Frame1 to Frame3 are taken.
    TVXList* inserted = frames.AddFrame(0);
    EXPECT_EQ(frames.IndexOf(inserted), 1);
    EXPECT_EQ(inserted->Name, "Frame4");
    EXPECT_EQ(frames.Frames(0), first);
}

// Access and moves throw on a bad index, while deletes ignore it. Index 1 is the first one past
// the end here, and -1 does not mean the last entry.
TEST(Frames, IndexErrorsAndIgnoredDeletes) {
    TVXFrames frames;
    TVXList* f = frames.AddFrame(-1);
    f->Add(new TVXItem);
    EXPECT_THROW(frames.Frames(1), EVXError);
    EXPECT_THROW(frames.Frames(-1), EVXError);
    EXPECT_THROW(f->Items(1), EVXError);
    f->DeleteItem(-1);
    f->DeleteItem(1);
    frames.DeleteFrame(1);
    frames.DeleteFrame(-1);
    EXPECT_EQ(f->Count(), 1);
    EXPECT_EQ(frames.Count(), 1);
    EXPECT_THROW(f->Move(0, 1), EVXError);
    EXPECT_EQ(f->Count(), 1); // a refused move loses nothing
}

TEST(Items, AddPictureItem) {
    QTemporaryDir dir;
    const QString pic = PatternPicture(dir, "a.png");
    TVXList frame;
    // A folder and a missing file are refused with -1 and leave no half-made item behind. Success
    // returns the new item's index.
    EXPECT_EQ(AddPictureItem(&frame, dir.path()), -1);
    EXPECT_EQ(AddPictureItem(&frame, dir.filePath("missing.png")), -1);
    EXPECT_EQ(frame.Count(), 0);
    ASSERT_EQ(AddPictureItem(&frame, pic), 0);
    const TVXItem* item = frame.Items(0);
    EXPECT_EQ(item->Path, pic);
    EXPECT_EQ(item->FileName, "a.png");
    // Adding does not read the picture: kind and size stay empty until the item is first shown.
    EXPECT_FALSE(item->Visible);
    EXPECT_FALSE(item->Loaded);
    EXPECT_EQ(item->PicKind, pkNone);
    EXPECT_EQ(item->Width, 0);
    EXPECT_TRUE(item->Picture.IsEmpty());
}

TEST(Items, BitmapLoadTakesBottomLeftColourAndHidingFreesPixels) {
    QTemporaryDir dir;
    TVXItem item;
    item.SetPath(PatternPicture(dir, "a.bmp"));
    // The first showing reads the file and takes the bottom-left pixel as colour key, into TrColor
    // and OrgTrColor alike. Trans stays off, so the key has no effect yet.
    item.SetVisible(true);
    EXPECT_TRUE(item.Loaded);
    EXPECT_EQ(item.PicKind, pkBitmap);
    EXPECT_EQ(item.Width, 3);
    EXPECT_EQ(item.Height, 2);
    EXPECT_FALSE(item.Trans);
    EXPECT_EQ(item.TrColor, GreenBmp);
    EXPECT_EQ(item.OrgTrColor, GreenBmp);
    EXPECT_FALSE(item.Picture.IsEmpty());

    // Only the pixels go. Loaded keeps saying that the file was read once, and the lists can still
    // give kind and size.
    item.SetVisible(false);
    EXPECT_TRUE(item.Picture.IsEmpty());
    EXPECT_TRUE(item.Loaded);
    EXPECT_EQ(item.PicKind, pkBitmap);
    EXPECT_EQ(item.Width, 3);

    // Hidden: only the fields change; showing again keeps them (only the first load takes the
    // file's values).
    item.SetTrans(true);
    item.SetTrColor(0x123456);
    EXPECT_TRUE(item.Trans);
    EXPECT_EQ(item.TrColor, 0x123456);
    item.SetVisible(true);
    EXPECT_TRUE(item.Trans);
    EXPECT_EQ(item.TrColor, 0x123456);
    EXPECT_EQ(item.OrgTrColor, GreenBmp);
}

TEST(Items, MissingFileKeepsStateWhenShown) {
    QTemporaryDir dir;
    const QString path = PatternPicture(dir, "a.png");
    // Both items have read the file once. The hidden one has given its pixels back, the shown one
    // still holds them, and then the file goes.
    TVXItem hidden;
    hidden.SetPath(path);
    hidden.SetVisible(true);
    hidden.SetVisible(false);
    TVXItem shown;
    shown.SetPath(path);
    shown.SetVisible(true);
    ASSERT_TRUE(QFile::remove(path));

    // There is nothing to read any more, yet the item becomes visible without a picture and keeps
    // what it knew. A first load that fails ends differently: see the next test.
    hidden.SetVisible(true);
    EXPECT_TRUE(hidden.Visible);
    EXPECT_TRUE(hidden.Picture.IsEmpty());
    EXPECT_TRUE(hidden.Loaded);
    EXPECT_EQ(hidden.PicKind, pkPng);
    EXPECT_EQ(hidden.Width, 3);

    shown.SetVisible(true);
    EXPECT_FALSE(shown.Picture.IsEmpty()); // the picture in memory stays
}

TEST(Items, FailedLoadsResetTheItem) {
    QTemporaryDir dir;
    // An extension that is no picture, a picture extension over plain text, and a file without a
    // byte.
    const QString cases[] = {
        MakeTestFile(dir.path(), "notes.txt", "just text"),
        MakeTestFile(dir.path(), "fake.png", "just text"),
        MakeTestFile(dir.path(), "empty.bmp", ""),
    };
    for (const QString& path : cases) {
        TVXItem item;
        item.SetPath(path);
        // Values that no reset would give, so the test can tell what the failed load clears. Trans
        // and TrColor are cleared; OrgTrColor keeps its 9.
        item.Trans = true;
        item.TrColor = 7;
        item.OrgTrColor = 9;
        item.SetVisible(true);
        EXPECT_FALSE(item.Visible) << path.toStdString();
        EXPECT_FALSE(item.Loaded);
        EXPECT_FALSE(item.Trans);
        EXPECT_EQ(item.TrColor, 0);
        EXPECT_EQ(item.OrgTrColor, 9);
        EXPECT_EQ(item.PicKind, pkNone);
        EXPECT_EQ(item.Width, 0);
        EXPECT_EQ(item.Height, 0);
        EXPECT_TRUE(item.Picture.IsEmpty());
    }
}

TEST(Items, IconLoadsAsKindNoneAndKeepsTransparency) {
    QTemporaryDir dir;
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(qRgba(0, 0, 255, 128));
    const QString path = dir.filePath("a.ico");
    ASSERT_TRUE(icon.save(path, "ICO"));
    TVXItem item;
    item.SetPath(path);
    item.Trans = true;
    item.TrColor = 0x42;
    item.SetVisible(true);
    EXPECT_TRUE(item.Loaded);
    // pkNone is also the kind of a loaded icon, so Loaded is the field that tells whether there is
    // a picture.
    EXPECT_EQ(item.PicKind, pkNone);
    EXPECT_EQ(item.Width, 16);
    // The first load of an icon sets no colour key, unlike that of a bitmap, and the values from
    // before stay.
    EXPECT_TRUE(item.Trans);
    EXPECT_EQ(item.TrColor, 0x42);
}

TEST(Items, AssignCopiesFieldsAndAnIndependentPicture) {
    QTemporaryDir dir;
    TVXItem source;
    source.SetPath(PatternPicture(dir, "a.bmp"));
    source.SetVisible(true);
    source.PosX = -4;
    source.Memo2 = "memo";

    TVXItem copy;
    copy.Assign(source);
    EXPECT_EQ(copy.Path, source.Path);
    EXPECT_EQ(copy.PosX, -4);
    EXPECT_EQ(copy.Memo2, "memo");
    EXPECT_EQ(copy.PicKind, pkBitmap);
    EXPECT_TRUE(copy.Loaded);

    // Making the copy transparent changes only the copy's drawing.
    copy.SetTrans(true);
    // Both canvases are black, so a pixel left out in drawing stays black. Filling b detaches it
    // from a, whose pixels it shares until then.
    QImage a(3, 2, QImage::Format_ARGB32_Premultiplied), b = a;
    a.fill(Qt::black);
    b.fill(Qt::black);
    {
        // The painters end with this block, before the images are read.
        QPainter pa(&a), pb(&b);
        // At -4 the 3 pixel wide picture would lie wholly outside the canvas.
        source.PosX = copy.PosX = 0;
        source.DrawTo(pa);
        copy.DrawTo(pb);
    }
    // The source still draws its green corner. The copy drops it, as green is its colour key.
    EXPECT_EQ(a.pixel(0, 1), qRgb(0, 255, 0));
    EXPECT_EQ(b.pixel(0, 1), qRgb(0, 0, 0));

    TVXItem hidden;
    hidden.SetPath(source.Path);
    // Set by hand without a read, and with a kind that does not fit the .bmp file: the copy has to
    // take over the fields as they are and not look at the file.
    hidden.Loaded = true;
    hidden.PicKind = pkGif;
    TVXItem hiddenCopy;
    hiddenCopy.Assign(hidden);
    EXPECT_FALSE(hiddenCopy.Visible);
    EXPECT_TRUE(hiddenCopy.Loaded);
    EXPECT_EQ(hiddenCopy.PicKind, pkGif);
    EXPECT_TRUE(hiddenCopy.Picture.IsEmpty());
}
