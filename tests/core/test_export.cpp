/*
 * Checks how visible pictures of a project become one image file, both through the library calls
 * and by running the render program as a process. Tiny pictures are made once and shared; tests
 * place them in project files, export these and compare the result with a composite painted by Qt
 * alone, or with the output of a single drawing thread. Tests that write files do so in a
 * temporary folder of their own, and the shared pictures must stay unchanged. Failing runs are
 * judged by message, exit code and the files left behind.
 */
#include "TestSupport.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXExport.h"
#include "VXPicItems.h"
#include "VXProject.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace {

// ---------------------------------------------------------------------------- fixture

// Tiny pictures with every kind of pixel the composite must get right.
struct TPictures {
    // The folder goes with the object, so the paths below are good only as long as it lives.
    QTemporaryDir Dir;
    QString Opaque, Alpha, KeyBmp, RedBmp, Broken, Truncated, Missing;

    TPictures() {
        // The colour steps with x and y, so no two of the 24 pixels are alike and a picture placed
        // one pixel off is noticed.
        QImage opaque(6, 4, QImage::Format_RGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                opaque.setPixel(x, y, qRgb(40 * x, 60 * y, 200 - 30 * x));
        Opaque = Save(opaque, "opaque.png");

        QImage alpha(4, 4, QImage::Format_ARGB32);
        // The index x + 3 * y, wrapped at 8, uses all eight values within the 16 pixels: (2, 1)
        // takes number 5, alpha 200. The values next to 0 and 255 are where rounding in the
        // blending shows first.
        const int alphas[] = {0, 1, 2, 77, 128, 200, 254, 255};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                alpha.setPixel(x, y, qRgba(250 - 50 * y, 30 * x, 99, alphas[(x + 3 * y) % 8]));
        Alpha = Save(alpha, "alpha.png");

        // Bottom-left green: the colour a bitmap brings as its own transparent colour.
        QImage bmp(3, 3, QImage::Format_RGB32);
        bmp.fill(qRgb(0, 200, 0));
        bmp.setPixel(0, 0, qRgb(255, 0, 0));
        bmp.setPixel(2, 1, qRgb(0, 0, 255));
        KeyBmp = Save(bmp, "key.bmp");
        // The same image is reused with a red ground and one other pixel in the middle, so with
        // red left out only that pixel remains.
        bmp.fill(qRgb(255, 0, 0));
        bmp.setPixel(1, 1, qRgb(10, 20, 30));
        RedBmp = Save(bmp, "red.bmp");

        // The name ends in .png but the content has no picture header, so not even a size can be
        // read.
        Broken = Dir.filePath("broken.png");
        WriteTestFile(Broken, "not a picture at all");
        // A header that claims 100 x 100 over data cut short.
        QImage big(100, 100, QImage::Format_RGB32);
        big.fill(qRgb(1, 2, 3));
        Truncated = Dir.filePath("truncated.png");
        const QByteArray whole = ReadTestFile(Save(big, "whole.png"));
        // A PNG signature takes 8 bytes and its header chunk 25, so 40 bytes keep the size
        // readable and end before any image data.
        WriteTestFile(Truncated, whole.left(40));
        // Only the path is made; no file is ever written there.
        Missing = Dir.filePath("missing.png");
    }

    QString Save(const QImage& img, const char* name) {
        return SavePicture(Dir.path(), QString::fromLatin1(name), img);
    }
};

TPictures& Pictures() {
    // Made at the first call and kept until the program ends, so all tests share one set of files.
    static TPictures pictures;
    return pictures;
}

using TFixtureItem = TVXTestItem;

// Frames without names, shown or hidden.
QString WriteProject(const QString& path, const std::vector<bool>& frameVisible,
                     const std::vector<TFixtureItem>& items) {
    // An item names its frame by number, its fourth field, and that number is the position in
    // frameVisible.
    std::vector<TVXTestFrame> frames;
    for (const bool visible : frameVisible)
        frames.push_back({std::nullopt, visible});
    return WriteTestProject(path, frames, items);
}

// ---------------------------------------------------------------------------- expectation

// The composite made without the export: Qt's own decoders and QPainter, colour keys by hand.
struct TExpectedPicture {
    // Positions are those of the project, not of the canvas; Expected shifts them by the canvas's
    // left and top.
    QString File;
    int X = 0, Y = 0;
    std::optional<QRgb> Key; // pixels of this RGB are left out
};

QImage Expected(const std::vector<TExpectedPicture>& pictures, int left, int top, int width,
                int height, std::optional<QRgb> background = std::nullopt) {
    // Painting is done in the premultiplied format. Without a background the canvas starts fully
    // clear; with one it starts opaque, as qRgb sets alpha 255.
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    out.fill(background ? *background : QRgb(0));
    QPainter p(&out);
    for (const TExpectedPicture& pic : pictures) {
        QImage img = QImage(pic.File).convertToFormat(QImage::Format_ARGB32);
        // The key is compared without the alpha byte, and a match becomes a clear pixel, so what
        // was painted earlier shows through.
        if (pic.Key)
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if ((img.pixel(x, y) & 0xFFFFFF) == (*pic.Key & 0xFFFFFF))
                        img.setPixel(x, y, 0);
        // Pictures are painted in list order, the bottom one first. On a canvas that starts at
        // left -2, a picture at x -2 lands in column 0.
        p.drawImage(pic.X - left, pic.Y - top,
                    img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    p.end();
    // Converted to the format SameImage uses, so that both sides are compared as plain colour and
    // alpha.
    return out.convertToFormat(QImage::Format_ARGB32);
}

// Pixel for pixel, naming the first difference.
::testing::AssertionResult SameImage(const QString& pngPath, const QImage& expected) {
    const QImage got = QImage(pngPath).convertToFormat(QImage::Format_ARGB32);
    if (got.isNull())
        return ::testing::AssertionFailure() << "no picture at " << qPrintable(pngPath);
    // The sizes must agree before the loops, which read both images at the same coordinates.
    if (got.size() != expected.size())
        return ::testing::AssertionFailure()
               << "size " << got.width() << "x" << got.height() << ", expected " << expected.width()
               << "x" << expected.height();
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != expected.pixel(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << got.pixel(x, y)
                       << ", expected " << expected.pixel(x, y);
    return ::testing::AssertionSuccess();
}

// The scene of the composite tests: two visible frames around a hidden one, negative positions,
// alpha, saved and default colour keys, a hidden item and three pictures that cannot load.
struct TScene {
    QString Project;
    // Kept by hand in step with the project that MakeScene writes: same order, without the hidden
    // and the unreadable entries.
    std::vector<TExpectedPicture> Shown; // bottom first
};

// The project is written into the caller's folder, so that folder must outlive the scene. The
// shown pictures reach from (-2, -1) to (11, 9); the tests take their canvas sizes from this.
TScene MakeScene(const QTemporaryDir& dir) {
    const TPictures& p = Pictures();
    TScene s;
    s.Project =
        WriteProject(dir.filePath("scene.kvt"), {true, false, true},
                     {
                         {p.Opaque, -2, 1, 0},
                         {p.Alpha, 3, -1, 0, true, true},
                         {p.KeyBmp, 1, 2, 0, true, true},        // "TrColor" missing: its own green
                         {p.Missing, 0, 0, 0},                   // warned, left out
                         {p.Broken, 0, 0, 0},                    // warned, left out
                         {p.Alpha, 0, 0, 0, false},              // hidden item
                         {p.Opaque, 0, 0, 1},                    // hidden frame
                         {p.RedBmp, 5, 3, 2, true, true, "255"}, // saved key: red
                         {p.Truncated, 0, 0, 2},                 // header says 100 x 100: warned
                         {p.Alpha, 7, 5, 2, true, true, "$0000FF"}, // alpha ignores the colour
                     });
    s.Shown = {{p.Opaque, -2, 1},
               {p.Alpha, 3, -1},
               {p.KeyBmp, 1, 2, qRgb(0, 200, 0)},
               {p.RedBmp, 5, 3, qRgb(255, 0, 0)},
               {p.Alpha, 7, 5}};
    return s;
}

// Hands run a callback that appends each warning and returns them in the order they came. The
// vector has no lock, so an export with several threads must deliver its warnings one at a time.
std::vector<QString> Collect(const std::function<void(const TVXExportWarning&)>& run) {
    std::vector<QString> warnings;
    run([&](const QString& w) { warnings.push_back(w); });
    return warnings;
}

} // namespace

// ---------------------------------------------------------------------------- canvas rules

TEST(Export, CanvasRules) {
    // Each rectangle is left, top, right, bottom, with right and bottom just past the last pixel.
    // The largest right is 9 and the largest bottom 6; the third picture lies wholly left of and
    // above the origin.
    const std::vector<TVXExportRect> pics = {{-5, 2, 5, 6}, {3, -4, 9, 1}, {-20, -20, -10, -10}};
    struct {
        TVXCanvasMode Mode;
        std::vector<TVXExportRect> Pictures;
        TVXExportRect Want;
    } cases[] = {
        {TVXCanvasMode::Origin, pics, {0, 0, 9, 6}},
        {TVXCanvasMode::Bounds, pics, {-20, -20, 9, 6}},
        {TVXCanvasMode::Origin, {{-20, -20, -10, -10}}, {0, 0, 0, 0}},
        {TVXCanvasMode::Bounds, {}, {0, 0, 0, 0}},
        {TVXCanvasMode::Fixed, pics, {0, 0, 7, 3}},
        // the whole range of positions, without overflow
        {TVXCanvasMode::Bounds,
         {{INT32_MIN, 0, qint64(INT32_MIN) + 2, 1}, {INT32_MAX, 0, qint64(INT32_MAX) + 2, 1}},
         {INT32_MIN, 0, qint64(INT32_MAX) + 2, 1}},
    };
    for (const auto& c : cases) {
        // The fixed size is set for all cases, so the other modes also show that they ignore it.
        TVXExportOptions o;
        o.Canvas = c.Mode;
        o.FixedWidth = 7;
        o.FixedHeight = 3;
        const TVXExportRect r = ExportCanvasRect(o, c.Pictures);
        EXPECT_EQ(r, c.Want) << int(c.Mode) << ": " << r.Left << "," << r.Top << "," << r.Right
                             << "," << r.Bottom;
    }
    // 32768 x 16384 is 2^15 * 2^14 = 2^29 pixels: both limits are reached exactly and still
    // allowed. The next two go over one limit each, first the side by one, then the pixel count by
    // one row.
    EXPECT_TRUE(CheckCanvasSize({0, 0, 32768, 16384}).isEmpty());
    EXPECT_FALSE(CheckCanvasSize({0, 0, 32769, 1}).isEmpty());
    EXPECT_FALSE(CheckCanvasSize({0, 0, 32768, 16385}).isEmpty()); // over 2^29 pixels
    EXPECT_EQ(CheckCanvasSize({0, 0, 0, 5}), rsCanvasEmpty.arg(0).arg(5));
}

// ---------------------------------------------------------------------------- deferred reading

TEST(Export, DeferredReadingEndsAsTheReaderLeavesItems) {
    const TPictures& p = Pictures();
    QTemporaryDir dir;
    // Four files, three colour texts (none, a number, and one that is no number) and two flags
    // give 4 * 3 * 2 * 2 = 48 items, missing and broken files included.
    std::vector<TFixtureItem> items;
    for (const QString& file : {p.KeyBmp, p.Alpha, p.Missing, p.Broken})
        for (const auto& trColor : {std::optional<QString>(), std::optional<QString>("33554687"),
                                    std::optional<QString>("abc")})
            for (bool trans : {false, true})
                for (bool visible : {false, true})
                    items.push_back({file, 1, 2, 0, visible, trans, trColor});
    const QString project = WriteProject(dir.filePath("p.kvt"), {true}, items);

    // One project is read twice: now loads its pictures at once, later puts them off and finishes
    // them one by one. Both must end up alike.
    TVXFrames now, later;
    ReadProjectFile(now, project);
    // The entries point to items owned by later, so they are usable only while those frames exist.
    std::vector<TVXDeferredLoad> deferred;
    TVXReadOptions options;
    options.Deferred = &deferred;
    ReadProjectFile(later, project, options);
    ASSERT_EQ(later.Frames(0)->Count(), qsizetype(items.size()));
    // 24 of the 48 items wait for a picture; the rest must be complete once the reading ends.
    EXPECT_EQ(deferred.size(), items.size() / 2);
    for (const TVXDeferredLoad& d : deferred) {
        EXPECT_TRUE(d.Item->Picture.IsEmpty()); // nothing decoded while reading
        LoadDeferredItem(d);
    }
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i) {
        const TVXItem* a = now.Frames(0)->Items(i);
        const TVXItem* b = later.Frames(0)->Items(i);
        // The index tells which combination failed: file * 12 + colour * 4 + trans * 2 + visible.
        // For example, 17 is the second file with the second colour, Trans off and visible.
        SCOPED_TRACE(i);
        EXPECT_EQ(a->Visible, b->Visible);
        EXPECT_EQ(a->Trans, b->Trans);
        EXPECT_EQ(a->TrColor, b->TrColor);
        EXPECT_EQ(a->OrgTrColor, b->OrgTrColor);
        EXPECT_EQ(a->Loaded, b->Loaded);
        EXPECT_EQ(a->PicKind, b->PicKind);
        EXPECT_EQ(a->Width, b->Width);
        EXPECT_EQ(a->Picture.IsEmpty(), b->Picture.IsEmpty());
        EXPECT_EQ(a->Picture.Transparent(), b->Picture.Transparent());
        EXPECT_EQ(a->Picture.TransparentColor(), b->Picture.TransparentColor());
    }
}

// ---------------------------------------------------------------------------- composite

TEST(Export, ProjectAndInMemoryExportsEqualAnIndependentComposite) {
    QTemporaryDir dir;
    const TScene scene = MakeScene(dir);
    const TPictures& p = Pictures();
    // The last picture, 4 x 4 at (7, 5), sets the canvas: 7 + 4 = 11 and 5 + 4 = 9. The parts at
    // negative positions are cut off.
    const QImage expected = Expected(scene.Shown, 0, 0, 11, 9);

    // The thread count may change neither the pixels nor the order of the warnings.
    for (int threads : {1, 2}) {
        TVXExportOptions o;
        o.Threads = threads;
        const QString out = dir.filePath(QStringLiteral("out%1.png").arg(threads));
        const auto warnings =
            Collect([&](auto warn) { ExportProjectFile(scene.Project, out, o, warn); });
        EXPECT_TRUE(SameImage(out, expected)) << threads << " threads";
        // Each picture that cannot load is named once; the truncated one does not widen the
        // canvas that its header promised.
        ASSERT_EQ(warnings.size(), 3u);
        // The warnings come in the order of the project's items, also with two threads. A missing
        // file has a reason of its own; a file without a header and one cut short share the other.
        EXPECT_EQ(warnings[0], rsExportLeftOut.arg(p.Missing) + rsNoSuchFile);
        EXPECT_EQ(warnings[1], rsExportLeftOut.arg(p.Broken) + rsBadPicture);
        EXPECT_EQ(warnings[2], rsExportLeftOut.arg(p.Truncated) + rsBadPicture);
    }

    // The program's export works on what the preview holds.
    TVXFrames frames;
    ReadProjectFile(frames, scene.Project);
    const QString out = dir.filePath("frames.png");
    const auto warnings = Collect([&](auto warn) { ExportFrames(frames, out, {}, warn); });
    EXPECT_TRUE(SameImage(out, expected));
    EXPECT_EQ(warnings.size(), 1u); // the missing one: the broken ones were hidden by the load
}

TEST(Export, CanvasModesAndBackground) {
    QTemporaryDir dir;
    const TScene scene = MakeScene(dir);
    const QRgb grey = qRgb(12, 34, 56);
    // Bounds spans x from -2 to 11 and y from -1 to 9, so 13 x 10, and column 0 of the file is
    // project column -2. The fixed canvas is narrower than the scene and taller than it.
    struct {
        TVXCanvasMode Mode;
        int Left, Top, Width, Height;
        std::optional<QRgb> Background;
    } cases[] = {
        {TVXCanvasMode::Origin, 0, 0, 11, 9, grey},
        {TVXCanvasMode::Bounds, -2, -1, 13, 10, std::nullopt},
        {TVXCanvasMode::Bounds, -2, -1, 13, 10, grey},
        {TVXCanvasMode::Fixed, 0, 0, 4, 20, std::nullopt}, // cut, and transparent below
    };
    for (const auto& c : cases) {
        TVXExportOptions o;
        o.Canvas = c.Mode;
        o.FixedWidth = c.Width;
        o.FixedHeight = c.Height;
        o.Background = c.Background;
        // Both ends of the range of levels are used. The level may change the size of the file but
        // not a pixel, as PNG loses nothing.
        o.Level = c.Background ? 9 : 0;
        const QString out = dir.filePath("out.png");
        ExportProjectFile(scene.Project, out, o);
        SCOPED_TRACE(int(c.Mode));
        EXPECT_TRUE(
            SameImage(out, Expected(scene.Shown, c.Left, c.Top, c.Width, c.Height, c.Background)));
        EXPECT_EQ(QImage(out).hasAlphaChannel(), !c.Background); // opaque files are RGB
    }
}

// Pictures are decoded only where they reach the canvas: a tall PNG down to the canvas's last
// row (its rectangle still the whole picture's), one off the canvas not at all, so that its
// damaged data go unnoticed there and are warned on the canvas.
TEST(Export, OnlyWhatReachesTheCanvasIsDecoded) {
    QTemporaryDir dir;
    // Placed at y -3 on a canvas 12 rows high, this picture is needed only down to its row 14,
    // that is 15 of its 300 rows.
    QImage tall(6, 300, QImage::Format_ARGB32);
    for (int y = 0; y < tall.height(); ++y)
        for (int x = 0; x < tall.width(); ++x)
            tall.setPixel(x, y, qRgba(x * 40, y & 255, 7, (x * 50 + y) & 255));
    const QString tallPath = SavePicture(dir.path(), QStringLiteral("tall.png"), tall);
    QImage small(5, 5, QImage::Format_RGB32);
    small.fill(qRgb(9, 8, 7));
    QByteArray bytes = ReadTestFile(SavePicture(dir.path(), QStringLiteral("ok.png"), small));
    const qsizetype idat = bytes.indexOf("IDAT");
    // indexOf gives -1 when nothing is found, and the write below would then hit some other byte.
    ASSERT_GT(idat, 0);
    // After the four letters of the chunk's name come two bytes of zlib header, so offset 6 is the
    // first byte of the compressed stream. The size of 5 x 5 can still be read, but decoding
    // fails.
    bytes[idat + 6] = char(bytes[idat + 6] ^ 0x55); // the header stays readable
    const QString damaged = dir.filePath("damaged.png");
    WriteTestFile(damaged, bytes);

    for (const bool onCanvas : {false, true}) {
        SCOPED_TRACE(onCanvas);
        // The canvas has columns 0 to 7, so x 8 puts the damaged picture just outside and x 2 puts
        // it inside.
        const QString project = WriteProject(
            dir.filePath("p.kvt"), {true},
            {{tallPath, 1, -3, 0, true, true}, {damaged, onCanvas ? 2 : 8, 0, 0, true, true}});
        TVXExportOptions o;
        o.Canvas = TVXCanvasMode::Fixed;
        o.FixedWidth = 8;
        o.FixedHeight = 12;
        for (int threads : {1, 3}) {
            o.Threads = threads;
            const QString out = dir.filePath("out.png");
            TVXExportReport report;
            const auto warnings =
                Collect([&](auto warn) { ExportProjectFile(project, out, o, warn, &report); });
            // The same image is expected either way: the damaged picture is left out on the canvas
            // and never seen off it.
            EXPECT_TRUE(SameImage(out, Expected({{tallPath, 1, -3}}, 0, 0, 8, 12)));
            EXPECT_EQ(warnings.size(), onCanvas ? 1u : 0u);
            // The damaged picture is not reported as an item in either position, be it for failing
            // to decode or for not reaching the canvas.
            ASSERT_EQ(report.Items.size(), 1u);
            EXPECT_EQ(report.Items[0].Y, -3);
            EXPECT_EQ(report.Items[0].Height, 300);
            // The tall picture is cut; one wholly off the canvas, never decoded, is cut off too.
            EXPECT_EQ(report.CutOff, onCanvas ? 1 : 2);
        }
    }
}

// The canvas drawn in bands by several threads is the canvas drawn by one, byte for byte, where
// band edges could go wrong: pictures across several bands and cut by the canvas's edges,
// translucent pictures over each other, colour-keyed ones, more bands than rows, one row.
TEST(Export, BandsDrawAsOneThread) {
    const TPictures& p = Pictures();
    QTemporaryDir dir;
    // The channels stay within 0 to 255 across 23 x 19 pixels, while the alpha wraps at 256.
    // Neighbouring rows therefore differ, and a band that starts one row off is noticed.
    QImage soft(23, 19, QImage::Format_ARGB32);
    for (int y = 0; y < soft.height(); ++y)
        for (int x = 0; x < soft.width(); ++x)
            soft.setPixel(x, y, qRgba(11 * x, 13 * y, 255 - 9 * x, (x * 29 + y * 47) % 256));
    const QString softPath = SavePicture(dir.path(), QStringLiteral("soft.png"), soft);
    const QString project =
        WriteProject(dir.filePath("bands.kvt"), {true},
                     {
                         {softPath, -5, -7, 0, true, true}, // cut left and above
                         {p.Opaque, 3, 2, 0},               // opaque under what follows
                         {softPath, 8, 4, 0, true, true},   // translucent over translucent
                         {softPath, 10, 6, 0, true, true},  //
                         {p.KeyBmp, 1, 9, 0, true, true},   // its own green left out
                         {p.RedBmp, 20, 13, 0, true, true, "255"},
                         {p.Alpha, 25, 26, 0, true, true},  // cut right and below
                         {softPath, 12, 20, 0, true, true}, // down past the canvas
                         {p.Alpha, 40, 40, 0, true, true},  // off the canvas
                     });
    // One set of frames serves all canvases and band counts, so ExportFrames must leave it as it
    // found it.
    TVXFrames frames;
    ReadProjectFile(frames, project);
    struct {
        TVXCanvasMode Mode;
        int Width, Height;
        std::optional<QRgb> Background;
    } canvases[] = {
        {TVXCanvasMode::Fixed, 28, 29, std::nullopt},
        {TVXCanvasMode::Fixed, 28, 29, qRgb(12, 34, 56)},
        {TVXCanvasMode::Bounds, 0, 0, std::nullopt},
        {TVXCanvasMode::Fixed, 30, 1, std::nullopt}, // one row: bands of no rows never draw
        {TVXCanvasMode::Fixed, 30, 3, qRgb(1, 2, 3)},
    };
    for (const auto& c : canvases) {
        TVXExportOptions o;
        o.Canvas = c.Mode;
        o.FixedWidth = c.Width;
        o.FixedHeight = c.Height;
        o.Background = c.Background;
        // DrawThreads sets the number of bands the canvas is drawn in, while Threads sets the
        // decoders. The reference is drawn in one piece.
        o.DrawThreads = 1;
        const QString one = dir.filePath("one.png");
        ExportProjectFile(project, one, o);
        // Whole files are compared, so the encoded bytes must match and not just the pixels. An
        // empty reference would prove nothing, hence the check that follows.
        const QByteArray expected = ReadTestFile(one);
        ASSERT_FALSE(expected.isEmpty());
        // The bounds canvas is the tallest, from -7 to 44, that is 51 rows, so 64 bands outnumber
        // the rows of each canvas here. Three and five bands do not divide 29 rows evenly.
        for (int bands : {2, 3, 5, 64}) {
            SCOPED_TRACE(testing::Message() << "canvas " << int(c.Mode) << " " << c.Width << "x"
                                            << c.Height << ", " << bands << " bands");
            o.DrawThreads = bands;
            for (int threads : {1, 3}) {
                o.Threads = threads;
                const QString out = dir.filePath("bands.png");
                ExportProjectFile(project, out, o);
                EXPECT_EQ(ReadTestFile(out), expected) << threads << " decoders";
            }
            // The in-memory export has to give the same bytes as the export from the project file,
            // for each number of bands.
            const QString out = dir.filePath("frames.png");
            ExportFrames(frames, out, o);
            EXPECT_EQ(ReadTestFile(out), expected) << "in memory";
        }
    }
}

TEST(Export, FailuresLeaveTheOutputAsItWas) {
    const TPictures& p = Pictures();
    QTemporaryDir dir;
    const QString out = dir.filePath("out.png");
    // An output file from earlier is in place before all cases, and its content shows whether a
    // failed export touched it.
    WriteTestFile(out, "keep");
    const QString good =
        WriteProject(dir.filePath("good.kvt"), {true}, {{p.Opaque, 0, 0}, {p.Alpha, 1, 1}});
    // A special file that a rename would replace.
    const QString fifo = dir.filePath("pipe");
    // A named pipe needs mkfifo and so a POSIX system. It must be refused by its kind, since
    // opening a pipe for writing can block until a reader comes.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Two messages carry derived numbers. A picture 6 wide at x -6 ends at 0, which leaves a
    // canvas of 0 x 4. Pictures at -30000 and 30000 span 30006 + 30000 = 60006 columns of 4 rows,
    // over the limit for a side though few in pixels. The path with ./ is the project under
    // another spelling, so comparing the texts would miss it.
    struct {
        const char* Name;
        QString Project;
        QString Output;
        TVXExportOptions Options;
        QString Message;
    } cases[] = {
        {"missing project",
         dir.filePath("none.kvt"),
         out,
         {},
         rsReadError.arg(dir.filePath("none.kvt")) + rsNoSuchFile},
        {"folder as project", dir.path(), out, {}, rsReadError.arg(dir.path()) + rsNotAProject},
        {"not a .kvt", p.Opaque, out, {}, rsReadError.arg(p.Opaque) + rsNotAProject},
        {"nothing visible",
         WriteProject(dir.filePath("hidden.kvt"), {true, false},
                      {{p.Opaque, 0, 0, 0, false}, {p.Alpha, 0, 0, 1}, {p.Missing, 0, 0}}),
         out,
         {},
         rsExportError.arg(out) + rsNothingVisible},
        {"all left of the origin",
         WriteProject(dir.filePath("left.kvt"), {true}, {{p.Opaque, -6, 0}}),
         out,
         {},
         rsExportError.arg(out) + rsCanvasEmpty.arg(0).arg(4)},
        {"too large",
         WriteProject(dir.filePath("far.kvt"), {true},
                      {{p.Opaque, -30000, 0}, {p.Opaque, 30000, 0}}),
         out,
         {TVXCanvasMode::Bounds},
         rsExportError.arg(out) +
             rsCanvasTooLarge.arg(60006).arg(4).arg(VXMaxCanvasSide).arg(VXMaxCanvasPixels)},
        {"unwritable output",
         good,
         dir.filePath("no/such/dir/out.png"),
         {},
         rsExportError.arg(dir.filePath("no/such/dir/out.png")) +
             rsNoSuchFolder.arg(QDir::toNativeSeparators(dir.filePath("no/such/dir")))},
        {"output over the project",
         good,
         dir.filePath("./good.kvt"),
         {},
         rsExportError.arg(dir.filePath("./good.kvt")) + rsOutputIsProject.arg(good)},
        {"folder as output", good, dir.path(), {}, rsExportError.arg(dir.path()) + rsNotAFile},
        {"pipe as output", good, fifo, {}, rsExportError.arg(fifo) + rsNotAFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            ExportProjectFile(c.Project, c.Output, c.Options);
            // ADD_FAILURE does not leave the test, so the output is still checked and the
            // remaining cases run.
            ADD_FAILURE() << "no error";
        } catch (const EVXError& e) {
            EXPECT_EQ(e.Message, c.Message);
            // The program prints an error as one line, so a message must not bring a line break of
            // its own.
            EXPECT_FALSE(e.Message.contains('\n'));
        }
        EXPECT_EQ(ReadTestFile(out), "keep");
    }
    // No other .png may remain, such as a half-written file under another name.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.png"}, QDir::Files), QStringList{"out.png"});
    // The same output can still be replaced by an export that succeeds. Pictures of 6 x 4 at (0,
    // 0) and 4 x 4 at (1, 1) make a canvas of 6 x 5.
    ExportProjectFile(good, out, {});
    EXPECT_EQ(QImage(out).size(), QSize(6, 5));
}

// ---------------------------------------------------------------------------- the program

// Runs the built vextal2-render, whose path the build names in VX_RENDER_EXE.
TEST(RenderCli, ExitCodesAndMessages) {
    const QString exe = QStringLiteral(VX_RENDER_EXE);
    const TPictures& p = Pictures();
    QTemporaryDir dir;
    // Holds a missing file on purpose, so exports that succeed also print a warning. One picture
    // starts left of the origin and the other above it.
    const QString good =
        WriteProject(dir.filePath("good.kvt"), {true},
                     {{p.Opaque, -2, 1}, {p.Missing, 0, 0}, {p.Alpha, 3, -1, 0, true, true}});
    const QString hidden =
        WriteProject(dir.filePath("hidden.kvt"), {true}, {{p.Opaque, 0, 0, 0, false}});
    const QString out = dir.filePath("out.png");

    struct {
        QStringList Args;
        // 2 stands for a command line that is refused, a canvas too large or an unfit output
        // ending included; 1 for a project or output that fails at work; 0 for success, even with
        // warnings.
        int Exit;
        QString Stdout; // a text the output holds
        // The exact number of line ends on stderr, so an extra message from the program or a
        // library fails the case. The run with the cut-off pictures has two: one for them and one
        // for the missing file.
        int StderrLines;
        QString Stderr;
    } cases[] = {
        {{"--version"}, 0, "vextal2-render " VX_VERSION "\n", 0, ""},
        {{"--help"}, 0, "--background transparent|#RRGGBB", 0, ""},
        {{"--help"},
         0,
         QStringLiteral("at most %1 pixels a side and %2 pixels in all")
             .arg(VXMaxCanvasSide)
             .arg(VXMaxCanvasPixels),
         0,
         ""},
        {{}, 2, "", 1, "error: a project and an output file are needed"},
        {{good}, 2, "", 1, "error:"},
        {{good, out, "extra"}, 2, "", 1, "too many arguments"},
        {{"--canvas", "12x", good, out}, 2, "", 1, "--canvas takes"},
        {{"--canvas=40000x10", good, out},
         2,
         "",
         1,
         QStringLiteral("The canvas (40000 x 10) is too large: at most %1 pixels a side")
             .arg(VXMaxCanvasSide)},
        {{"--canvas", "0x10", good, out}, 2, "", 1, "empty"},
        {{"--level", "10", good, out}, 2, "", 1, "--level takes"},
        {{"--background", "red", good, out}, 2, "", 1, "--background takes"},
        {{"--frobnicate", good, out}, 2, "", 1, "unknown option --frobnicate"},
        {{good, out, "--level"}, 2, "", 1, "--level needs a value"},
        {{dir.filePath("none.kvt"), out},
         1,
         "",
         1,
         "error: Cannot read " + dir.filePath("none.kvt") + ". There is no such file.\n"},
        {{hidden, out}, 1, "", 1, "error: Cannot export " + out + ". No picture is visible.\n"},
        {{good, dir.filePath("no/dir/out.png")},
         1,
         "",
         1,
         "error: Cannot export " + dir.filePath("no/dir/out.png") + ". There is no folder"},
        {{good, dir.filePath("out.tif")}, 2, "", 1, "must end in .png, .jpg or .jpeg"},
        {{good, dir.filePath("out")}, 2, "", 1, "must end in .png, .jpg or .jpeg"},
        {{"--quality", "90", good, out}, 2, "", 1, "--quality is not for a PNG output"},
        {{"--level", "9", good, dir.filePath("out.jpg")}, 2, "", 1, "--level is not for a JPEG"},
        {{"--quality", "0", good, dir.filePath("out.jpg")}, 2, "", 1, "--quality takes"},
        {{"--quality", "101", good, dir.filePath("out.jpg")}, 2, "", 1, "--quality takes"},
        {{"--quality", "90", "--variants", dir.filePath("v"), good}, 2, "", 1, "--quality is for"},
        // The origin canvas cuts both pictures (one left of 0, one above): one line for them.
        {{good, dir.filePath("cut.png")}, 0, "", 2, "cuts off 2 visible picture(s)"},
        {{"--canvas=bounds", "--background", "#0A0B0c", "--level=9", good, out},
         0,
         "",
         1,
         "warning: " + p.Missing + " was left out of the export. There is no such file.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.Args.join(' ')));
        QProcess proc;
        SetTestLocale(proc, "C");
        // The arguments go to the program as a list, without a shell, so paths need no quoting.
        proc.start(exe, c.Args);
        ASSERT_TRUE(proc.waitForFinished(60000));
        // Checked on its own, because the exit code means nothing after a crash.
        EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(proc.exitCode(), c.Exit);
        const QString so = QString::fromUtf8(proc.readAllStandardOutput());
        const QString se = QString::fromUtf8(proc.readAllStandardError());
        EXPECT_TRUE(so.contains(c.Stdout)) << qPrintable(so);
        EXPECT_EQ(se.count('\n'), c.StderrLines) << qPrintable(se);
        EXPECT_TRUE(se.contains(c.Stderr)) << qPrintable(se);
        // One language: nothing of the Japanese table reaches an English run.
        EXPECT_FALSE(std::any_of(so.begin(), so.end(), [](QChar ch) { return ch.unicode() > 127; }))
            << qPrintable(so);
        EXPECT_FALSE(std::any_of(se.begin(), se.end(), [](QChar ch) { return ch.unicode() > 127; }))
            << qPrintable(se);
    }
    // The one successful run: bounds canvas on the given colour, opaque.
    EXPECT_TRUE(SameImage(
        out, Expected({{p.Opaque, -2, 1}, {p.Alpha, 3, -1}}, -2, -1, 9, 6, qRgb(10, 11, 12))));
    // Of all the runs, just the two successful exports may leave a .png; refused and failed ones
    // create nothing.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.png"}, QDir::Files),
              (QStringList{"cut.png", "out.png"}));
    // Nor may a refused output name appear, be it one with the wrong ending or a JPEG with an
    // option that does not fit.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.jpg", "*.tif", "out"}, QDir::Files).isEmpty());
}

// Under a Japanese locale every text is Japanese, the file errors and the help included; LC_ALL
// wins over LANG as it does for the C library.
TEST(RenderCli, OneLanguageFollowsTheLocale) {
    const TPictures& p = Pictures();
    QTemporaryDir dir;
    const QString good = WriteProject(dir.filePath("good.kvt"), {true}, {{p.Opaque, 0, 0}});
    const QString none = dir.filePath("none.kvt");
    const QString out = dir.filePath("out.png");
    // The rs texts are Japanese in this process, so the first case can build its expected message
    // from them, while English texts are written out. Other cases try a language without a region,
    // LC_ALL set against LANG, and German, for which the program falls back to English.
    const struct {
        const char* LcAll;
        const char* Lang;
        QStringList Args;
        int Exit;
        QString Stdout;
        QString Stderr;
    } cases[] = {
        {"", "ja_JP.UTF-8", {none, out}, 1, "", "エラー: " + rsReadError.arg(none) + rsNoSuchFile},
        {"", "ja", {"--level", "10", good, out}, 2, "", "--level は 0 から 9 までの数です"},
        {"", "ja_JP.UTF-8", {good, dir.filePath("o.tif")}, 2, "", "(--help を参照)"},
        {"", "ja_JP.UTF-8", {"--help"}, 0, "使い方: vextal2-render", ""},
        {"C", "ja_JP.UTF-8", {none, out}, 1, "", "error: Cannot read " + none},
        {"", "de_DE.UTF-8", {"--help"}, 0, "Usage: vextal2-render", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1/%2 ").arg(c.LcAll, c.Lang) + c.Args.join(' ')));
        QProcess proc;
        SetTestLocale(proc, QString::fromLatin1(c.Lang));
        if (*c.LcAll) {
            // LC_ALL is added to the environment that SetTestLocale has prepared, so this must
            // come after that call, and before start, which hands the environment to the process.
            QProcessEnvironment env = proc.processEnvironment();
            env.insert("LC_ALL", QString::fromLatin1(c.LcAll));
            proc.setProcessEnvironment(env);
        }
        proc.start(QStringLiteral(VX_RENDER_EXE), c.Args);
        ASSERT_TRUE(proc.waitForFinished(60000));
        EXPECT_EQ(proc.exitCode(), c.Exit);
        const QString so = QString::fromUtf8(proc.readAllStandardOutput());
        const QString se = QString::fromUtf8(proc.readAllStandardError());
        EXPECT_TRUE(so.contains(c.Stdout)) << qPrintable(so);
        EXPECT_TRUE(se.contains(c.Stderr)) << qPrintable(se);
    }
}

// A .jpg or .jpeg output is a JPEG drawn onto the background, white unless one is given.
TEST(RenderCli, JpegOutputIsFlattenedOntoTheBackground) {
    const TPictures& p = Pictures();
    QTemporaryDir dir;
    // With bounds the canvas runs from (-2, -1) to (7, 5), so 9 x 6. Its top left pixel is free,
    // since one picture starts at row 1 and the other at column 3.
    const QString project =
        WriteProject(dir.filePath("p.kvt"), {true}, {{p.Opaque, -2, 1}, {p.Alpha, 3, -1}});
    const struct {
        QString Name;
        QStringList Options;
        QRgb Corner; // (-2, -1): no picture there
    } cases[] = {{"white.jpg", {}, qRgb(255, 255, 255)},
                 {"black.JPEG", {"--background", "#000000", "--quality", "100"}, qRgb(0, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.Name));
        const QString out = dir.filePath(c.Name);
        QProcess proc;
        // The upper-case ending in the second case must select JPEG as well. No locale is set
        // because no message text is compared here.
        proc.start(QStringLiteral(VX_RENDER_EXE),
                   c.Options + QStringList{"--canvas", "bounds", project, out});
        ASSERT_TRUE(proc.waitForFinished(60000));
        EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().constData();
        // A JPEG file begins with the start marker FF D8, and FF opens the next marker. This looks
        // at the bytes themselves, whatever the file is called.
        EXPECT_TRUE(ReadTestFile(out).startsWith("\xFF\xD8\xFF"));
        QImageReader reader(out);
        // Without this the reader may go by the file's ending, which would say nothing about what
        // was written.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), "jpeg");
        const QImage image = reader.read();
        ASSERT_EQ(image.size(), QSize(9, 6));
        EXPECT_FALSE(image.hasAlphaChannel());
        const QRgb corner = image.pixel(0, 0);
        // JPEG is lossy and codes blocks of pixels together, so the pictures nearby can tint the
        // free corner. The three differences may add up to 24: 250 in each channel against white
        // gives 15 and passes, 245 gives 30 and fails.
        EXPECT_LE(std::abs(qRed(corner) - qRed(c.Corner)) +
                      std::abs(qGreen(corner) - qGreen(c.Corner)) +
                      std::abs(qBlue(corner) - qBlue(c.Corner)),
                  24);
    }
}
