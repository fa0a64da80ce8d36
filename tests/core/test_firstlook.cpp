// The first look at a project while it opens: the composite of what the preview shows, drawn
// straight from the files, each PNG decoded only as far as it reaches into the view; the store
// keeps the pictures once it is made, and the look goes with the first edit or once they are in.
#include "TestSupport.h"
#include "VXComposeView.h"
#include "VXFirstLook.h"
#include "VXPicItems.h"
#include "VXPreviewState.h"
#include "VXSession.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A tall picture of noise under a varying alpha, so that its rows lie spread over the file.
QString TallPng(const QString& dir, const QString& name, int w, int h, bool alpha, quint32 seed) {
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgba(int(rng.bounded(256)), int(rng.bounded(256)), x * 4 % 256,
                                 alpha ? (x * 9 + y) % 256 : 255));
    return SavePicture(dir, name, image);
}

// A bitmap drawn with its colour key (the bottom-left pixel, magenta).
QString KeyedBitmap(const QString& dir, const QString& name) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(qRgb(0, 90, 200));
    for (int x = 0; x < 30; x += 2)
        image.setPixel(x, 19, qRgb(255, 0, 255));
    return SavePicture(dir, name, image);
}

struct TScene {
    std::vector<std::unique_ptr<TVXItem>> Items;
    TVXItem* Add(const QString& path, int x, int y, bool visible = true, bool trans = true) {
        auto item = std::make_unique<TVXItem>();
        item->SetPath(path);
        item->Visible = visible;
        item->PosX = x;
        item->PosY = y;
        item->Trans = trans;
        item->KeepTrans = true;
        Items.push_back(std::move(item));
        return Items.back().get();
    }
    // What the preview draws once every picture is in, at 100 % from the origin.
    QImage Composite(QSize size) {
        TVXDrawList list;
        for (auto& item : Items) {
            if (!item->Visible) continue;
            item->LoadPicture();
            list.push_back(item.get());
        }
        QImage bitmap(size, VXViewBitmapFormat);
        VXDrawPreview(bitmap, list, {});
        return bitmap;
    }
};

// A project of one tall picture drawn transparent at (3, 4), in dir.
QString TallProject(const QTemporaryDir& dir, quint32 seed) {
    const QString tall = TallPng(dir.path(), "tall.png", 64, 500, true, seed);
    const QString project = dir.filePath("p.kvt");
    WriteTestFile(project, QStringLiteral("[KVT]\r\nFrameCount=1\r\nItemCount=1\r\n[Item_1]\r\n"
                                          "Name=\"%1\"\r\nVisible=1\r\nFrame=0\r\nTrans=1\r\n"
                                          "PosX=3\r\nPosY=4\r\n")
                               .arg(tall)
                               .toUtf8());
    return project;
}

bool Item0Loaded(TVXSession& s) {
    return s.Frames().Frames(0)->Items(0)->Loaded;
}

} // namespace

TEST(FirstLook, IsTheCompositeOfTheRegionReadingOnlyTheRowsThatReachIntoIt) {
    QTemporaryDir dir;
    TScene scene;
    scene.Add(TallPng(dir.path(), "back.png", 90, 600, false, 1), -20, 10, true, false);
    scene.Add(KeyedBitmap(dir.path(), "keyed.bmp"), 5, 50);
    scene.Add(TallPng(dir.path(), "hidden.png", 100, 600, false, 2), 0, 0, false);
    scene.Add(TallPng(dir.path(), "alpha.png", 60, 500, true, 3), 40, -30);
    scene.Add(TallPng(dir.path(), "away.png", 40, 40, true, 4), 500, 500); // outside
    const QRect region(0, 0, 120, 80);
    const QImage expected = scene.Composite(region.size());

    // The rows below the region are never read: cut off, the files still give the same look.
    for (const char* name : {"back.png", "alpha.png"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.resize(file.size() * 2 / 3));
    }
    const std::atomic<bool> go{false};
    const QImage look = VXComposeFirstLook(scene.Items, region, go);
    ASSERT_FALSE(look.isNull());
    EXPECT_EQ(look.format(), VXViewBitmapFormat);
    EXPECT_EQ(look, expected);
    // Another region starts where it lies.
    TScene moved;
    moved.Add(TallPng(dir.path(), "offset.png", 40, 300, true, 7), 5, 50);
    EXPECT_EQ(VXComposeFirstLook(moved.Items, QRect(15, 60, 30, 20), go, 0, 1),
              moved.Composite(QSize(45, 80)).copy(15, 60, 30, 20));
}

TEST(FirstLook, NotMadeWhereKeepingThePicturesCostsLittleOrWhenCancelled) {
    QTemporaryDir dir;
    TScene scene;
    scene.Add(TallPng(dir.path(), "tall.png", 50, 400, true, 5), 0, 0);
    const std::atomic<bool> go{false}, stop{true};
    EXPECT_FALSE(VXComposeFirstLook(scene.Items, QRect(0, 0, 50, 40), go, 0).isNull());
    // Keeping it takes 80 000 bytes.
    EXPECT_TRUE(VXComposeFirstLook(scene.Items, QRect(0, 0, 50, 40), go, 80001).isNull());
    // Looking would read more than half of what keeping reads.
    EXPECT_TRUE(VXComposeFirstLook(scene.Items, QRect(0, 0, 50, 201), go, 0).isNull());
    EXPECT_TRUE(VXComposeFirstLook(scene.Items, QRect(0, 0, 50, 40), stop, 0).isNull());
    EXPECT_TRUE(VXComposeFirstLook(scene.Items, QRect(), go, 0).isNull());
    EXPECT_TRUE(VXComposeFirstLook(scene.Items, QRect(0, 0, 50000, 50000), go, 0).isNull());
}

TEST(FirstLook, ShownWhileThePicturesAreKeptUntilTheyAreInOrTheFirstEdit) {
    QTemporaryDir dir;
    const QString project = TallProject(dir, 6);
    TVXSession s(dir.filePath("new.kvt"));
    TVXPreviewState v(s.Document(), s.Pictures());
    v.Looker().MinKeptBytes = 0;
    v.SetViewRegion(QRect(0, 0, 100, 60));
    // What the session shows once the look is in: this runs right after the session took it,
    // before any picture read since can come in.
    QImage shown;
    bool holding = true, editDrops = false;
    QSignalSpy looked(&v.Looker(), &TVXFirstLook::Finished);
    QObject::connect(&v.Looker(), &TVXFirstLook::Finished, [&] {
        shown = v.Look();
        holding = s.Pictures().Store().Holding();
        EXPECT_EQ(v.LookRegion(), QRect(0, 0, 100, 60));
        if (editDrops) {
            // It shows the project as it was read: an edit takes it away.
            s.SelectFrame(s.Frames().Frames(0));
            s.MoveItemsBy({0}, 1, 0);
            EXPECT_TRUE(v.Look().isNull());
        }
    });
    s.OpenProject(project);
    ASSERT_TRUE(looked.wait(10000));
    EXPECT_FALSE(holding);
    ASSERT_FALSE(shown.isNull());
    s.WaitForPictures();
    EXPECT_TRUE(v.Look().isNull()); // the pictures themselves from now on
    QImage bitmap(100, 60, VXViewBitmapFormat);
    VXDrawPreview(bitmap, v.DrawList(), {});
    EXPECT_EQ(shown, bitmap);

    editDrops = true;
    s.OpenProject(project);
    ASSERT_TRUE(looked.wait(10000));
    // Opened again: hand-overs left from the first opening deliver no read made after the look.
    EXPECT_EQ(shown, bitmap);
    s.WaitForPictures();
    EXPECT_EQ(s.Frames().Frames(0)->Items(0)->PosX, 4);

    // Opened again, an edit before it is made cancels it and lets the pictures be kept.
    s.OpenProject(project);
    s.SelectFrame(s.Frames().Frames(0));
    s.MoveItemsBy({0}, 1, 0);
    EXPECT_FALSE(s.Pictures().Store().Holding());
    EXPECT_FALSE(v.Looker().Running());
    s.WaitForPictures();
    EXPECT_TRUE(v.Look().isNull());
}

// A project opened before the preview is laid out, the session told that one will come.
struct TOpenedEarly {
    explicit TOpenedEarly(int regionWaitMs, quint32 seed) {
        V.Looker().MinKeptBytes = 0;
        V.Looker().RegionWaitMs = regionWaitMs;
        V.ExpectViewRegion();
        S.OpenProject(TallProject(Dir, seed));
    }
    QTemporaryDir Dir;
    TVXSession S{Dir.filePath("new.kvt")};
    TVXPreviewState V{S.Document(), S.Pictures()};
    QSignalSpy Looked{&V.Looker(), &TVXFirstLook::Finished};
};

// The look waits for what the preview shows, and nothing is kept meanwhile.
TEST(FirstLook, WaitsForThePreviewsRegionWhenOpenedBeforeIt) {
    TOpenedEarly early(60000, 8);
    EXPECT_FALSE(early.Looked.wait(200));
    EXPECT_TRUE(early.S.Pictures().Store().Holding());
    EXPECT_EQ(early.S.Pictures().Store().PendingCount(), 1);
    early.V.SetViewRegion(QRect(0, 0, 80, 50));
    ASSERT_TRUE(early.Looked.wait(10000));
    EXPECT_FALSE(early.Looked.last().at(0).value<QImage>().isNull());
    EXPECT_EQ(early.Looked.last().at(1).toRect(), QRect(0, 0, 80, 50));
    early.S.WaitForPictures();
    EXPECT_TRUE(Item0Loaded(early.S));
}

// A window that never paints gives no region: the look is given up and the pictures are kept.
TEST(FirstLook, GivesUpARegionThatNeverComes) {
    TOpenedEarly early(50, 9);
    ASSERT_TRUE(early.Looked.wait(10000));
    EXPECT_TRUE(early.Looked.last().at(0).value<QImage>().isNull());
    EXPECT_FALSE(early.S.Pictures().Store().Holding());
    // In from the workers, without anyone waiting for them here.
    for (int i = 0; i < 500 && !Item0Loaded(early.S); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(Item0Loaded(early.S));
}
