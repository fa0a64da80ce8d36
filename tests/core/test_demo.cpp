// The demo project of a first run: written by our own writers, read back as written, composed
// with its colour key and alpha, and never written over existing files.
#include "TestSupport.h"
#include "VXConst.h"
#include "VXDemo.h"
#include "VXError.h"
#include "VXExport.h"
#include "VXPicItems.h"
#include "VXProject.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Demo, ReadsBackWithFramesKindsTransparencyAndMemos) {
    QTemporaryDir tmp;
    // The folder does not exist yet, since filePath only joins a path, so MakeDemoProject has to
    // create it. The Japanese letters and the space show whether a name survives both the writing
    // and the reading.
    const QString dir = tmp.filePath(QStringLiteral("デモ folder"));
    const QString project = MakeDemoProject(dir);
    EXPECT_EQ(project, QDir(dir).filePath(QStringLiteral("demo.kvt")));
    for (const QString& file : DemoProjectFiles())
        EXPECT_TRUE(QFileInfo(QDir(dir).filePath(file)).isFile()) << file.toStdString();

    TVXFrames frames;
    EXPECT_TRUE(ReadProjectFile(frames, project).isEmpty());
    ASSERT_EQ(frames.Count(), 4);
    const QStringList names = {"背景", "建物", "前景", "夜"};
    // The items of the four frames are laid end to end in frame order, so the indexes used below
    // hold only while the demo keeps its order: sky, house, tree. A picture added before them
    // shifts the checks.
    std::vector<TVXItem*> items;
    for (qsizetype f = 0; f < frames.Count(); ++f) {
        EXPECT_EQ(frames.Frames(f)->Name, names[f]);
        EXPECT_EQ(frames.Frames(f)->Visible, f != 3); // the night is there to be switched on
        for (qsizetype i = 0; i < frames.Frames(f)->Count(); ++i)
            items.push_back(frames.Frames(f)->Items(i));
    }
    // ASSERT ends the test here on a wrong count, because the lines below index the vector without
    // a bounds check.
    ASSERT_EQ(items.size(), 6u);
    for (const TVXItem* item : items) {
        EXPECT_TRUE(item->Visible && item->Loaded) << item->FileName.toStdString();
        EXPECT_FALSE(item->Memo1.isEmpty()) << item->FileName.toStdString();
    }
    const TVXItem* sky = items[0];
    const TVXItem* house = items[1];
    const TVXItem* tree = items[2];
    EXPECT_EQ(sky->PicKind, pkJpeg);
    EXPECT_FALSE(sky->Trans);
    EXPECT_EQ(house->PicKind, pkBitmap);
    EXPECT_TRUE(house->Trans);
    EXPECT_EQ(house->TrColor, 0x00FF00FF | VXBitmapColorFlag); // its bottom-left pixel
    EXPECT_EQ(tree->PicKind, pkPng);
    EXPECT_TRUE(tree->Trans);
    EXPECT_EQ(house->Memo2, QStringLiteral("BMP・透過色（マゼンタ）"));
}

TEST(Demo, CompositeLeavesOutTheKeyAndBlendsTheAlpha) {
    QTemporaryDir tmp;
    const QString project = MakeDemoProject(tmp.path());
    const QString out = tmp.filePath(QStringLiteral("out.png"));
    ExportProjectFile(project, out, {});
    const QImage composite = QImage(out).convertToFormat(QImage::Format_ARGB32);
    // RGB32 pixels read back with alpha 255, so they can equal opaque composite pixels as whole
    // values. The same x and y serve both images because the sky is expected at the canvas's
    // origin.
    const QImage sky =
        QImage(tmp.filePath(QStringLiteral("sky.jpg"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(composite.size(), QSize(320, 240));

    // ASSERT stops at the first magenta pixel instead of reporting up to 76800 of them. The mask
    // drops the alpha, so a translucent magenta counts too.
    for (int y = 0; y < composite.height(); ++y)
        for (int x = 0; x < composite.width(); ++x)
            ASSERT_NE(composite.pixel(x, y) & 0xFFFFFF, 0xFF00FFu) << x << "," << y;
    // Beside the roof the key shows the sky; the hidden night frame darkens nothing.
    for (const QPoint at : {QPoint(32, 112), QPoint(5, 5)})
        EXPECT_EQ(composite.pixel(at), sky.pixel(at)) << at.x() << "," << at.y();
    // The glass's middle: its colour at alpha 128 over the sky and hills.
    const QRgb under = sky.pixel(150, 180);
    const QRgb seen = composite.pixel(150, 180);
    // Source-over with 255 - 128 = 127 left for what lies below: glass 230 over 100 gives (29440 +
    // 12700) / 255 = 165. The tolerance of 3 leaves room for rounding in the export.
    const auto blend = [](int glass, int below) { return (glass * 128 + below * 127) / 255; };
    EXPECT_NEAR(qRed(seen), blend(230, qRed(under)), 3);
    EXPECT_NEAR(qGreen(seen), blend(60, qGreen(under)), 3);
    EXPECT_NEAR(qBlue(seen), blend(150, qBlue(under)), 3);
}

TEST(Demo, OverwritesNothing) {
    QTemporaryDir tmp;
    // The file in the way is a picture, not the project, yet demo.kvt must be absent afterwards:
    // the refusal has to come before the project is written.
    const QString picture = MakeTestFile(tmp.path(), QStringLiteral("tree.png"), "mine");
    try {
        MakeDemoProject(tmp.path());
        FAIL() << "an existing file was written over";
    } catch (const EVXError& e) {
        EXPECT_TRUE(e.Message.contains(picture)) << e.Message.toStdString();
    }
    EXPECT_EQ(ReadTestFile(picture), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("demo.kvt"))));

    // A plain file stands where the folder should be, so the demo cannot be placed there and must
    // say so with the same error type.
    const QString file = MakeTestFile(tmp.path(), QStringLiteral("plain"), "x");
    EXPECT_THROW(MakeDemoProject(file), EVXError);
}

TEST(Demo, RenderCliMakesTheDemo) {
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("demo"));
    // The cases run in order and share one folder: the first fills it, and the second, with the
    // option's = form, must then be refused over the first demo file.
    struct {
        QStringList Args;
        int Exit;
        QString Stdout;
        QString Stderr;
    } cases[] = {
        {{"--make-demo", dir}, 0, QDir(dir).filePath(QStringLiteral("demo.kvt")) + "\n", ""},
        {{"--make-demo=" + dir},
         1,
         "",
         QDir(dir).filePath(DemoProjectFiles().constFirst()) +
             " already exists; the demo overwrites nothing."},
        {{"--make-demo", dir, "x.kvt"}, 2, "", "takes no project"},
        {{"--make-demo"}, 2, "", "--make-demo needs a value"},
        {{"--help"}, 0, "--make-demo DIR", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.Args.join(' ')));
        QProcess proc;
        SetTestLocale(proc, "C");
        proc.start(QStringLiteral(VX_RENDER_EXE), c.Args);
        ASSERT_TRUE(proc.waitForFinished(60000));
        EXPECT_EQ(proc.exitCode(), c.Exit);
        const QString so = QString::fromUtf8(proc.readAllStandardOutput());
        const QString se = QString::fromUtf8(proc.readAllStandardError());
        // Of the successful runs only the one that makes the demo has two arguments. Its output
        // must be the project's path and nothing more, while the help need only mention the
        // option.
        if (c.Exit == 0 && c.Args.size() == 2) {
            EXPECT_EQ(so, c.Stdout);
        }
        EXPECT_TRUE(so.contains(c.Stdout)) << qPrintable(so);
        EXPECT_TRUE(se.contains(c.Stderr)) << qPrintable(se);
    }
}

} // namespace
