// The image view window: the placement rule, the no-reload rule, missing and broken files, and
// the geometry file.
#include "UiSupport.h"
#include "VXError.h"
#include "VXImageView.h"
#include "VXListBox.h"
#include "VXPreview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Tests the placement arithmetic on its own with a table of these cases, then the window built on
// it. A picture path goes in through ShowPicture, and the tests read back PicPath, the caption and
// the size and rectangle of ImagePic. A second group writes a geometry file, constructs a window
// from it and checks where it lies and what its destruction writes back. The last tests send
// wheel, drag and key events to check the zoom and which window a shortcut reaches.
struct TFitCase {
    QSize Picture;
    QSize Area;
    QRect Expected;
};

TEST(ImageViewFit, NaturalCentredScaledDownNeverEnlarged) {
    // The scale is the smallest of 209 / width, 122 / height and 1; sides are rounded and half the
    // spare room goes in front. 400 x 200 gives 0.5225, so 209 x 104.5, rounded to 105, and y =
    // (122 - 105) / 2 = 8. 100 x 300 is limited by height: 40.7 becomes 41 and x = (209 - 41) / 2
    // = 84. An empty picture or area gives an empty rectangle.
    const TFitCase cases[] = {
        {{10, 10}, {209, 122}, {99, 56, 10, 10}},   // small: natural size, centred
        {{209, 122}, {209, 122}, {0, 0, 209, 122}}, // exactly fits
        {{418, 122}, {209, 122}, {0, 30, 209, 61}}, // too wide: width limits
        {{400, 200}, {209, 122}, {0, 8, 209, 105}}, // 104.5 rounds to 105
        {{100, 300}, {209, 122}, {84, 0, 41, 122}}, // too tall: height limits
        {{300, 100}, {209, 200}, {0, 65, 209, 70}}, // only too wide
        {{10000, 1}, {209, 122}, {0, 60, 209, 1}},  // never thinner than a pixel
        {{16384, 16384}, {1, 1}, {0, 0, 1, 1}},
        {{0, 0}, {209, 122}, {}}, // no picture
        {{10, 10}, {0, 122}, {}}, // no area
    };
    for (const TFitCase& c : cases)
        EXPECT_EQ(VXFitPictureRect(c.Picture, c.Area), c.Expected)
            << c.Picture.width() << "x" << c.Picture.height();
}

// Every test has its own temporary folder for pictures and for the geometry file, so none sees
// what another has written.
class ImageView : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return QDir::toNativeSeparators(Dir.filePath(name)); }
    QString Setting() const { return Dir.filePath(QStringLiteral("Setting/ImageView.ini")); }
    // Writing a file does not create its folder, so Setting is made here first. Tests that need
    // the folder to be missing must not call this.
    void WriteGeometry(const QByteArray& bytes) {
        QDir(Dir.path()).mkpath(QStringLiteral("Setting"));
        WriteTestFile(Setting(), bytes);
    }
    QByteArray ReadGeometry() const { return ReadTestFile(Setting()); }

    QTemporaryDir Dir;
};

TEST_F(ImageView, SamePathIsNotReloadedAnotherPathInBetweenIs) {
    TFormImageView view;
    const QString a = MakePicture(Dir.path(), QStringLiteral("a.png"), 4, 3);
    const QString b = MakePicture(Dir.path(), QStringLiteral("b.bmp"), 5, 5);
    view.ShowPicture(a);
    EXPECT_EQ(view.PicPath, a);
    EXPECT_EQ(view.ImagePic->PictureSize(), QSize(4, 3));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("ImageView - a.png"));

    MakePicture(Dir.path(), QStringLiteral("a.png"), 8, 6); // changed on disk
    // The path is the one already shown, so the disk is not read: the size stays 4 x 3 although
    // the file now holds 8 x 6. Each picture has its own size so that PictureSize tells which load
    // took place.
    view.ShowPicture(a);
    EXPECT_EQ(view.ImagePic->PictureSize(), QSize(4, 3));

    view.ShowPicture(b);
    EXPECT_EQ(view.ImagePic->PictureSize(), QSize(5, 5));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("ImageView - b.bmp"));
    // Showing b replaced the remembered path, so a counts as new and its changed content is read.
    view.ShowPicture(a);
    EXPECT_EQ(view.ImagePic->PictureSize(), QSize(8, 6));
    EXPECT_FALSE(view.isVisible()); // taking pictures never shows the window
}

TEST_F(ImageView, APictureWhoseNameIsNoUtf8ShowsWithReplacementsInTheCaption) {
    TRawNames raw; // "テスト.png" in Shift-JIS
    const QString path = raw.MoveTo(MakePicture(Dir.path(), QStringLiteral("made.png"), 7, 2),
                                    Dir.path(), "\x83\x65\x83\x58\x83\x67.png");
    TFormImageView view;
    view.ShowPicture(path);
    EXPECT_EQ(view.PicPath, path);
    EXPECT_EQ(view.ImagePic->PictureSize(), QSize(7, 2));
    // Each byte 0x83 is invalid as UTF-8 here and becomes U+FFFD, while 0x65, 0x58 and 0x67 are
    // the ASCII letters e, X and g. Only the caption is altered; PicPath keeps the path that opens
    // the file.
    EXPECT_EQ(view.windowTitle(), u"ImageView - \uFFFDe\uFFFDX\uFFFDg.png"_qs);
}

TEST_F(ImageView, ALongNameIsCutInTheCaptionAndTheSizeStays) {
    TFormImageView view;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QSize before = view.size();
    const QString name = QString(80, u'n') + QStringLiteral(".png");
    view.ShowPicture(MakePicture(Dir.path(), name));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("ImageView - ") + name);
    // A resize caused by the long caption would arrive through the event loop, so pending events
    // must run before the sizes are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.size(), before);
}

TEST_F(ImageView, VanishedFileEmptiesTheWindowAndStillNamesIt) {
    TFormImageView view;
    view.ShowPicture(MakePicture(Dir.path(), QStringLiteral("a.png")));
    view.ShowPicture(Path(QStringLiteral("gone.png")));
    // The missing path is not remembered as the shown one, yet the caption names it. The caption
    // therefore cannot be taken from PicPath.
    EXPECT_TRUE(view.PicPath.isEmpty());
    EXPECT_TRUE(view.ImagePic->IsEmpty());
    EXPECT_EQ(view.windowTitle(), QStringLiteral("ImageView - gone.png"));
}

TEST_F(ImageView, UndecodablePictureRaisesOnceAndKeepsWhatWasShown) {
    TFormImageView view;
    const QString good = MakePicture(Dir.path(), QStringLiteral("good.png"), 6, 2);
    // The data begins with the PNG signature but has no valid chunks behind it, so there is a file
    // to read but no picture to decode.
    const QString bad = MakeTestFile(Dir.path(), QStringLiteral("bad.png"),
                                     "\x89PNG\r\n\x1a\n not really a picture");
    view.ShowPicture(good);
    EXPECT_THROW(view.ShowPicture(bad), EVXError);
    // PicPath moves on to the bad file although picture and caption stay with the good one. That
    // is why the second call with the same path counts as already shown and does not throw again.
    EXPECT_EQ(view.PicPath, bad);
    EXPECT_EQ(view.ImagePic->PictureSize(), QSize(6, 2));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("ImageView - good.png"));
    EXPECT_NO_THROW(view.ShowPicture(bad)); // reported once only
}

TEST_F(ImageView, PaintsTheScaledPictureCentredOnTheBackground) {
    TFormImageView view;
    view.resize(209, 122);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.ShowPicture(MakePicture(Dir.path(), QStringLiteral("wide.png"), 418, 61));
    const QRect r = view.ImagePic->PictureRect();
    // 418 x 61 is halved to 209 x 30.5, rounded to 31, and y = (122 - 31) / 2 = 45. The picture
    // covers rows 45 to 75, so the probes at rows 5 and 116 hit the background.
    EXPECT_EQ(r, QRect(0, 45, 209, 31));
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(r.center())), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(100, 5)), view.palette().window().color());
    EXPECT_EQ(QColor(shot.pixel(100, 116)), view.palette().window().color());

    // A real photograph larger than the window keeps its aspect ratio.
    const QString data = TestDataDir();
    // The photograph is optional test data. Without it the test ends as skipped, after the checks
    // above have run.
    if (data.isEmpty()) GTEST_SKIP() << NoTestDataMessage();
    const QString photo = data + QStringLiteral("/jpeg/testorig.jpg");
    view.ShowPicture(photo);
    const QSize natural = view.ImagePic->PictureSize();
    ASSERT_FALSE(natural.isEmpty());
    const QRect p = view.ImagePic->PictureRect();
    EXPECT_TRUE(QRect(QPoint(0, 0), view.ImagePic->size()).contains(p));
    // A picture that had to shrink must touch the window's limits in at least one direction. The
    // ratio below has a tolerance because both sides are rounded to whole pixels.
    EXPECT_TRUE(p.width() == 209 || p.height() == 122);
    EXPECT_NEAR(double(p.width()) / p.height(), double(natural.width()) / natural.height(), 0.02);
}

struct TGeometryCase {
    const char* Name;
    QByteArray File; // empty: no file
    QRect Expected;
};

TEST_F(ImageView, GeometryFileIsReadKeyByKey) {
    // Each key falls back on its own: "1x" and "abc" are no numbers, so those values stay while
    // Top=7 still counts. The first line of a key decides even when it is bad: Top=oops blocks
    // Top=40, and Left=3 beats Left=9. Blanks belong to the key, so " Left" is not Left. The
    // binary case passes its length of 13 because the data contains zero bytes, where a C string
    // would end.
    const TGeometryCase cases[] = {
        {"missing file keeps the design", {}, {0, 0, 209, 122}},
        {"keys ignore case", "left=100\r\nTOP=50\r\n", {100, 50, 209, 122}},
        {"all four", "Left=10\r\nTop=20\r\nWidth=300\r\nHeight=200\r\n", {10, 20, 300, 200}},
        {"section header is no pair", "[Window]\r\nLeft=10\r\nTop=20\r\n", {10, 20, 209, 122}},
        {"bad values keep the current ones",
         "Width=abc\r\nHeight=\r\nLeft=1x\r\nTop=7\r\n",
         {0, 7, 209, 122}},
        {"first line of a key counts",
         "Top=oops\r\nTop=40\r\nLeft=3\r\nLeft=9\r\n",
         {3, 0, 209, 122}},
        {"any line end", "Left=7\nTop=8\rWidth=250", {7, 8, 250, 122}},
        {"blank before the key is another key", " Left=30\r\nLeft =31\r\n", {0, 0, 209, 122}},
        {"binary bytes", QByteArray("\x00\xff\xfe=\x01\x80Left\x00=5", 13), {0, 0, 209, 122}},
    };
    for (const TGeometryCase& c : cases) {
        // The previous case leaves a file behind, its own or the one its window writes on
        // destruction, so it is removed first.
        QFile::remove(Setting());
        if (!c.File.isEmpty()) WriteGeometry(c.File);
        TFormImageView view(nullptr, Setting());
        // The window has never been shown and has no frame yet, so frameGeometry equals the
        // geometry read from the file.
        EXPECT_EQ(view.frameGeometry(), c.Expected) << c.Name;
    }
}

TEST_F(ImageView, GeometryOffEveryScreenOrTooLargeComesBackIntoView) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Left=-209 with the design width of 209 ends at -1, just outside a screen that starts at 0.
    // The third entry uses the limits of int, where adding a size would overflow. The last puts a
    // 1 x 1 window on the bottom right pixel, so growing it to the minimum size would push it off
    // the screen.
    for (const QByteArray& file :
         {QByteArray("Left=50000\r\nTop=-40000\r\n"), QByteArray("Left=-209\r\nTop=0\r\n"),
          QByteArray("Left=-2147483648\r\nTop=2147483647\r\n"),
          QByteArray("Width=2000000000\r\nHeight=2000000000\r\n"), QByteArray("Top=-3\r\n"),
          QStringLiteral("Left=%1\r\nTop=%2\r\nWidth=1\r\nHeight=1\r\n")
              .arg(screen.right())
              .arg(screen.bottom())
              .toLatin1()}) {
        WriteGeometry(file);
        TFormImageView view(nullptr, Setting());
        EXPECT_TRUE(screen.contains(view.frameGeometry())) << file.constData();
    }
    // Negative and zero sizes are numbers, so they are not ignored like bad text but raised to the
    // minimum size.
    WriteGeometry("Width=-5\r\nHeight=0\r\n");
    TFormImageView tiny(nullptr, Setting());
    EXPECT_EQ(tiny.size(), tiny.minimumSize());
}

TEST_F(ImageView, GeometryIsWrittenAtTheEnd) {
    QDir(Dir.path()).mkpath(QStringLiteral("Setting"));
    // Never shown and no place read: nothing, so that its first showing is still beside the
    // main window.
    { TFormImageView view(nullptr, Setting()); }
    EXPECT_FALSE(QFileInfo::exists(Setting()));
    // A file without a place is left as it was.
    WriteGeometry("Width=300\r\n");
    { TFormImageView view(nullptr, Setting()); }
    EXPECT_EQ(ReadGeometry(), QByteArray("Width=300\r\n"));
    // The values read at start, then wherever the window was put.
    WriteGeometry("left=12\r\ntop=3\r\n");
    { TFormImageView view(nullptr, Setting()); }
    // The file is rewritten whole: fixed key spelling and order, CRLF line ends, and the design
    // size for the two keys it did not have.
    EXPECT_EQ(ReadGeometry(), QByteArray("Left=12\r\nTop=3\r\nWidth=209\r\nHeight=122\r\n"));
    {
        // The geometry is written when the window is destroyed, so the file can be checked only
        // after this block has ended.
        TFormImageView view(nullptr, Setting());
        view.move(30, 40);
        view.resize(150, 90);
    }
    EXPECT_EQ(ReadGeometry(), QByteArray("Left=30\r\nTop=40\r\nWidth=150\r\nHeight=90\r\n"));
}

// Without a place of its own, the window first opens where it covers nothing of the main window,
// or at least not its menus and tool bars.
TEST_F(ImageView, FirstShownBesideTheMainWindow) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A small main window in the corner leaves room beside it; one that fills the screen leaves
    // none, so there only the bars can be kept free.
    for (const QRect& place : {QRect(screen.topLeft(), QSize(300, 200)), screen}) {
        TMainWindowFixture fixture;
        TFormMain& form = fixture.Start();
        form.CreateSideWindows();
        form.setGeometry(place);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.Act_tool_ImageView->trigger();
        TFormImageView& view = *form.FormImageView;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const QRect r = view.frameGeometry();
        // Covers everything from the top of the frame down to the row above the central widget.
        // The - 1 is needed because QRect's two-point constructor includes the bottom right point.
        const QRect bars(form.frameGeometry().topLeft(),
                         QPoint(form.frameGeometry().right(),
                                form.centralWidget()->mapToGlobal(QPoint(0, 0)).y() - 1));
        EXPECT_TRUE(screen.contains(r));
        EXPECT_FALSE(r.intersects(bars));
        if (place.width() < screen.width() / 2) {
            EXPECT_FALSE(r.intersects(form.frameGeometry()));
            EXPECT_EQ(r.top(), form.frameGeometry().top());
        }
    }
}

TEST_F(ImageView, UnwritableGeometryNeverStopsTheProgramFromClosing) {
    // No Setting folder: nothing is written and no folder is made.
    {
        TMainWindowFixture fixture;
        TFormMain& form = fixture.Start();
        form.CreateSideWindows();
        ASSERT_EQ(form.FormImageView->GeometryFile,
                  QDir::toNativeSeparators(fixture.Dir.filePath("Setting/ImageView.ini")));
        EXPECT_TRUE(form.close());
        // Closing does not destroy the form, and the geometry is also written on destruction. The
        // check for the folder therefore has to come after this reset.
        fixture.Form.reset();
        EXPECT_FALSE(QDir(fixture.Dir.filePath("Setting")).exists());
    }
    // The file's place is taken by a folder.
    QDir(Dir.path()).mkpath(QStringLiteral("Setting/ImageView.ini"));
    // Allocated with new so that the delete can stand inside EXPECT_NO_THROW; a local window would
    // be destroyed outside of any check. It is shown first, because a window never shown and
    // without a place has nothing to save.
    auto* view = new TFormImageView(nullptr, Setting());
    view->show();
    EXPECT_FALSE(view->SaveGeometry());
    EXPECT_NO_THROW(delete view);
    EXPECT_TRUE(QFileInfo(Setting()).isDir());
}

// Ctrl + wheel on the picture, at a point of the picture control.
void ZoomWheel(TFormImageView& view, QPoint at, int angle) {
    // An angle of 120 is one notch of a usual mouse wheel, so 240 stands for two zoom steps in one
    // event.
    QWheelEvent event(at, view.ImagePic->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.ImagePic, &event);
}

// A drag with the left button.
void Drag(QWidget& widget, QPoint from, QPoint to) {
    // buttons is the state after the event, as Qt defines it: the left button is down for press
    // and move and no longer for the release.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

TEST_F(ImageView, CtrlWheelZoomsInAroundTheMouseAndBackToTheFittedView) {
    TFormImageView view;
    view.resize(209, 122);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Wider than the window: fitted at 1/2, then 67 % around the mouse, which can be dragged.
    view.ShowPicture(MakePicture(Dir.path(), QStringLiteral("wide.png"), 418, 61));
    const QPoint mouse(150, 60);
    const QRect fitted = view.ImagePic->PictureRect();
    // The point under the mouse as a share of the picture's width: 150 / 209 = 0.718. Zooming
    // around the mouse must keep this share, so at a width of 278 the picture starts about 49
    // pixels left of the window.
    const double fx = double(mouse.x() - fitted.x()) / fitted.width();
    ZoomWheel(view, mouse, 120);
    EXPECT_EQ(view.ImagePic->ZoomLevel(), 4);
    QRect r = view.ImagePic->PictureRect();
    // Two thirds of 418 x 61 are 278.7 x 40.7, cut to whole pixels.
    EXPECT_EQ(r.size(), QSize(278, 40));
    EXPECT_NEAR(double(mouse.x() - r.x()) / r.width(), fx, 0.01);
    EXPECT_EQ(r.y(), (view.ImagePic->height() - 40) / 2);  // smaller than the window: centred
    Drag(*view.ImagePic, QPoint(100, 60), QPoint(85, 10)); // across only: it is not as high
    EXPECT_EQ(view.ImagePic->PictureRect(), r.translated(-15, 0));
    // A drag of 190 pixels to the right is more than the part hidden on the left, so it stops with
    // the picture's left edge at 0.
    Drag(*view.ImagePic, QPoint(10, 60), QPoint(200, 60)); // never past its edge
    EXPECT_EQ(view.ImagePic->PictureRect().x(), 0);
    ZoomWheel(view, mouse, -120);
    // -1 stands for the fitted view. One notch back leaves the zoom levels altogether, so the
    // picture again has its rounded fitted size.
    EXPECT_EQ(view.ImagePic->ZoomLevel(), -1);
    EXPECT_EQ(view.ImagePic->PictureRect(), fitted);
    ZoomWheel(view, mouse, -120); // never below the fitted view
    EXPECT_EQ(view.ImagePic->PictureRect(), fitted);

    // A small picture is enlarged pixel by pixel; a new picture comes fitted.
    const QString small = Dir.filePath(QStringLiteral("small.png"));
    QImage quad(2, 2, QImage::Format_RGB32);
    quad.setPixel(0, 0, qRgb(255, 0, 0));
    quad.setPixel(1, 0, qRgb(0, 255, 0));
    quad.setPixel(0, 1, qRgb(0, 0, 255));
    quad.setPixel(1, 1, qRgb(255, 255, 255));
    ASSERT_TRUE(quad.save(small));
    view.ShowPicture(small);
    ZoomWheel(view, QPoint(104, 61), 240);
    EXPECT_EQ(view.ImagePic->ZoomLevel(), 7); // 150 %, then 200 %
    r = view.ImagePic->PictureRect();
    EXPECT_EQ(r.size(), QSize(4, 4));
    const QImage shot = view.ImagePic->grab().toImage();
    // At 200 % each picture pixel fills a block of 2 x 2, so screen pixel 3 belongs to picture
    // pixel 3 / 2 = 1. Smoothing would mix the four colours and fail the exact comparison.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(shot.pixel(r.x() + x, r.y() + y), quad.pixel(x / 2, y / 2)) << x << "," << y;
    view.ShowPicture(MakePicture(Dir.path(), QStringLiteral("other.png"), 8, 8));
    EXPECT_EQ(view.ImagePic->ZoomLevel(), -1);
}

TEST_F(ImageView, CtrlZeroFitsTheImageViewAndLeavesThePreviewAlone) {
    TMainWindowFixture fixture;
    TFormMain& form = fixture.Start();
    form.CreateSideWindows();
    form.show();
    TFormImageView& view = *form.FormImageView;
    view.ShowPicture(MakePicture(Dir.path(), QStringLiteral("a.png"), 400, 300));
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    ZoomWheel(view, QPoint(50, 50), 360);
    ASSERT_GE(view.ImagePic->ZoomLevel(), 0);
    // Gives the preview a zoom that Ctrl+0 would change, so a shortcut that reached the wrong
    // window would show.
    form.Preview->SetZoom(VXZoomNatural + 2, QPoint(0, 0));

    QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(view.ImagePic->ZoomLevel(), -1);
    EXPECT_EQ(form.Preview->ZoomLevel(), VXZoomNatural + 2);

    // Zooms the view in again for the opposite check: with the main window active, Ctrl+0 resets
    // the preview to natural size and must leave this zoom alone.
    ZoomWheel(view, QPoint(50, 50), 120);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.ListBoxItems, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(form.Preview->ZoomLevel(), VXZoomNatural);
    EXPECT_GE(view.ImagePic->ZoomLevel(), 0);
}

} // namespace
