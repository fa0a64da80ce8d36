// Pictures cost what their data can describe: a GIF's screen around a small image, a JPEG whose
// scans end before its declared rows, and the budget's limits (a container's memory, each
// picture's share).
#include "PictureSupport.h"
#include "TestSupport.h"
#include "VXDecoders.h"
#include "VXPicFormats.h"
#include "VXPicture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio> // before jpeglib.h, which needs FILE
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/resource.h>

namespace {

// The budget is set through a free function and so outlives a test. Resetting it in TearDown also
// covers a test that an ASSERT ended early, which a reset at the end of its body would not.
class PicBoundsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    void TearDown() override { VXSetPictureBudget(0); }
    QTemporaryDir Dir;
};

// Written as 0xAARRGGBB with full alpha, so they compare equal to what QImage::pixel returns for
// an opaque pixel.
constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF;

// ---------------------------------------------------------------- GIF

TEST_F(PicBoundsTest, GifScreenStaysOnlyWhereItCostsLittleBeyondTheImage) {
    struct Case {
        const char* Name;
        int ScreenW, ScreenH;
        GifFrame Image; // its pixels are all green
        QSize Size;     // of the picture
        QPoint At;      // where the image lies on it
    };
    // The sprite rows bracket the limit: 2048 x 2048 is 4,194,304 pixels and keeps its screen,
    // 3000 x 3000 is 9,000,000 and shrinks to the image. Size alone does not decide: 5000 x 1000
    // is larger than the first, but the image covers half of it, so the screen stays. When the
    // screen goes, the image moves to the origin, which is why At is 0, 0 in those rows.
    const Case cases[] = {
        {"small screen", 4, 3, {1, 1, 2, 1}, {4, 3}, {1, 1}},
        {"4 megapixels around a sprite", 2048, 2048, {5, 7, 2, 1}, {2048, 2048}, {5, 7}},
        {"9 megapixels around a sprite", 3000, 3000, {5, 7, 2, 1}, {2, 1}, {0, 0}},
        {"largest at 16384", 16384, 16384, {100, 200, 3, 2}, {3, 2}, {0, 0}},
        {"half covered", 5000, 1000, {2500, 0, 2500, 1000}, {5000, 1000}, {2500, 0}},
        {"image past the screen", 1, 1, {0, 0, 3, 2}, {3, 2}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        GifFrame image = c.Image;
        // Index 1 is green in the palette passed below, and background index 2 is white, so a
        // misplaced image shows up as a wrong colour.
        image.Pixels.assign(size_t(image.W) * size_t(image.H), 1);
        const QString path = Dir.filePath("screen.gif");
        ASSERT_TRUE(WriteGif(path, c.ScreenW, c.ScreenH, {kRed, kGreen, kWhite}, 2, {image}));
        EXPECT_EQ(VXProbePictureSize(path), c.Size) << "the probe tells what the decoder makes";
        TVXPicture pic;
        ASSERT_TRUE(pic.LoadFromFile(path));
        ASSERT_EQ(QSize(pic.Width(), pic.Height()), c.Size);
        const QImage& drawn = pic.Drawable();
        EXPECT_EQ(drawn.pixel(c.At), kGreen);
        // The opposite corner, so both ends of the image are checked. For the sprite at 5, 7 of
        // size 2 x 1 these are the pixels 5, 7 and 6, 7.
        EXPECT_EQ(drawn.pixel(c.At + QPoint(image.W - 1, image.H - 1)), kGreen);
        // An image at the origin covers this pixel itself, so there is no background to look at.
        if (c.At != QPoint(0, 0)) {
            EXPECT_EQ(drawn.pixel(0, 0), kWhite) << "the background";
        }
    }
}

// ---------------------------------------------------------------- JPEG

struct TJpegLayout {
    // With 4:2:0 a coded unit is 16 x 16 pixels, so the default size makes 4 units across and 32
    // rows of them.
    int W = 64, H = 512;
    bool Progressive = false;
    bool Arithmetic = false;
    // Counted in rows of coded units; 1 puts a restart marker after every 16 pixel rows, and 0
    // leaves the markers out.
    int RestartRows = 0;
};

// A colour JPEG of gradients (4:2:0), written by libjpeg.
QByteArray EncodeJpeg(const TJpegLayout& layout) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error handler has to be in place before jpeg_create_compress, which already reports
    // through it. The standard handler exits the process on an error, so no call below returns a
    // failure to check.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(layout.W);
    c.image_height = JDIMENSION(layout.H);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Reads the input colour space set just above to choose the coded one, and resets the
    // arithmetic and restart settings. Those two must therefore be assigned after it, and the
    // colour space before it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (layout.Progressive) jpeg_simple_progression(&c);
    c.arith_code = layout.Arithmetic;
    c.restart_in_rows = layout.RestartRows;
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(layout.W) * 3);
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < layout.W; ++x) {
            // Red climbs to 252 over 64 columns and green to 255 over 512 rows. A larger picture
            // wraps around in the cast, which is harmless to tests that look at sizes alone.
            row[size_t(x) * 3] = JSAMPLE(x * 4);
            row[size_t(x) * 3 + 1] = JSAMPLE(y / 2);
            row[size_t(x) * 3 + 2] = JSAMPLE((x * y) & 0xFF);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The library allocated the buffer with malloc and leaves it to the caller, even after
    // jpeg_destroy_compress. The bytes are copied first, then the buffer is freed.
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    free(out);
    return bytes;
}

// Where the first scan's data starts.
qsizetype ScanStart(const QByteArray& jpeg) {
    const qsizetype sos = jpeg.indexOf("\xff\xda");
    // The two bytes after the marker hold the segment's length, high byte first, and count
    // themselves. A three-component scan header has length 12, so its data starts 14 bytes after
    // the marker. Without uchar, a byte above 127 could turn negative and spoil the sum.
    return sos < 0 ? -1 : sos + 2 + (uchar(jpeg[sos + 2]) << 8 | uchar(jpeg[sos + 3]));
}

// The file with its first scan cut to `keep` bytes of data, then the end marker.
QByteArray CutFirstScan(const QByteArray& jpeg, qsizetype keep) {
    // Whatever followed the kept bytes goes too, so a progressive file loses its later scans along
    // with the rest of the first.
    return jpeg.left(ScanStart(jpeg) + keep) + QByteArray("\xff\xd9", 2);
}

TEST_F(PicBoundsTest, JpegWhoseScanEndsBeforeItsRowsIsRefused) {
    const QByteArray baseline = EncodeJpeg({});
    const QByteArray progressive = EncodeJpeg({.Progressive = true});
    const QByteArray arithmetic = EncodeJpeg({.Arithmetic = true});
    const QByteArray restarts = EncodeJpeg({.RestartRows = 1});
    // Bytes of the first scan's data (a file of one scan: up to the end marker).
    auto scanBytes = [](const QByteArray& jpeg) {
        const qsizetype next = jpeg.indexOf("\xff\xda", ScanStart(jpeg));
        // The 2 bytes taken off are the end marker, which is not scan data.
        return (next < 0 ? jpeg.size() - 2 : next) - ScanStart(jpeg);
    };
    const qsizetype data = scanBytes(baseline);
    // One interval of the restart-marked file loses half its bytes: the next one starts afresh.
    QByteArray damagedInterval = restarts;
    {
        const qsizetype first = damagedInterval.indexOf("\xff\xd0");
        const qsizetype second = damagedInterval.indexOf("\xff\xd1", first);
        // Also fails when a marker is missing, since indexOf then gives -1, before the removal
        // below could work on wrong offsets.
        ASSERT_GT(second, first);
        // Both markers stay in place. With 198 bytes between them, the 99 right after the first
        // marker go, and the damage ends at the second one, where decoding starts over.
        damagedInterval.remove(first + 2, (second - first - 2) / 2);
    }
    struct Case {
        const char* Name;
        QByteArray Bytes;
        bool Loads;
    };
    // Marks out how much loss is tolerated: a few bytes at the end or one damaged interval still
    // load, while half of a scan missing does not, whichever coding is used.
    const Case cases[] = {
        {"whole", baseline, true},
        {"whole, progressive", progressive, true},
        {"whole, arithmetic", arithmetic, true},
        {"whole, restart markers", restarts, true},
        {"a few bytes short of the last row", CutFirstScan(baseline, data - 8), true},
        {"an interval cut short", damagedInterval, true},
        {"half the scan", CutFirstScan(baseline, data / 2), false},
        {"half the scan, arithmetic", CutFirstScan(arithmetic, scanBytes(arithmetic) / 2), false},
        {"half the first DC scan of a progressive file",
         CutFirstScan(progressive, scanBytes(progressive) / 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TVXPicture pic;
        EXPECT_EQ(pic.LoadFromFile(MakeTestFile(Dir.path(), "cut.jpg", c.Bytes)), c.Loads);
        if (c.Loads) {
            // A tolerated loss does not shorten the picture; it keeps its declared rows.
            EXPECT_EQ(QSize(pic.Width(), pic.Height()), QSize(64, 512));
        }
    }
}

TEST_F(PicBoundsTest, JpegTooSmallForItsDeclaredSizeIsRefusedFromItsHeader) {
    // A 64 x 512 picture declaring 16384 x 16384: 6 million blocks, far more than its bits.
    QByteArray huge = EncodeJpeg({});
    // The frame header of a baseline file. A progressive one carries another marker, so this patch
    // works on the default layout.
    const qsizetype sof = huge.indexOf("\xff\xc0");
    ASSERT_GT(sof, 0);
    // After the marker come two bytes of length and one of precision, so the height sits at offset
    // 5 and the width at 7. The bytes 0x40 0x00 read as 16384.
    for (int at : {5, 7}) {
        huge[sof + at] = char(0x40);
        huge[sof + at + 1] = 0;
    }
    const QString path = MakeTestFile(Dir.path(), "huge.jpg", huge);
    EXPECT_FALSE(VXProbePictureSize(path).isValid());
    TVXPicFailure why = TVXPicFailure::None;
    EXPECT_EQ(TVXPicture::Decode(path, &why), nullptr);
    // The reason blames the file, and it is filled in although no picture comes back.
    EXPECT_EQ(why, TVXPicFailure::Broken);
    // The same file, honest about its size, is probed as it is.
    EXPECT_EQ(VXProbePictureSize(MakeTestFile(Dir.path(), "fine.jpg", EncodeJpeg({}))),
              QSize(64, 512));
}

// ---------------------------------------------------------------- the budget

TEST(PictureBudget, ContainerLimitIsTheSmallestOnTheWayUp) {
    struct Case {
        const char* Name;
        QByteArray Cgroup;
        std::vector<std::pair<const char*, const char*>> Files; // below the root
        qint64 Limit;
    };
    // A zero limit means that none was found. The version 1 row without a limit holds a huge
    // number instead of "max", and that must count as none too. Lines of other controllers are
    // passed over, while "cpuset,memory" has to be recognised as naming memory. In the last row
    // the root does have a limit file, yet a path with ".." yields nothing from it.
    const Case cases[] = {
        {"version 2, the group's own",
         "0::/app/job\n",
         {{"app/job/memory.max", "536870912\n"}},
         512 << 20},
        {"version 2, a parent's smaller",
         "0::/app/job\n",
         {{"app/job/memory.max", "max\n"}, {"app/memory.max", "268435456\n"}},
         256 << 20},
        {"version 2 at the root of a namespace",
         "0::/\n",
         {{"memory.max", "1073741824"}},
         qint64(1) << 30},
        {"version 2, no limit", "0::/app\n", {{"app/memory.max", "max\n"}}, 0},
        {"version 1",
         "9:name=systemd:/\n4:memory:/box/7\n1:cpu:/\n",
         {{"memory/box/7/memory.limit_in_bytes", "805306368\n"}},
         768 << 20},
        {"version 1, unlimited",
         "4:cpuset,memory:/box\n",
         {{"memory/box/memory.limit_in_bytes", "9223372036854771712\n"}},
         0},
        {"both, the smaller",
         "4:memory:/a\n0::/a\n",
         {{"memory/a/memory.limit_in_bytes", "805306368"}, {"a/memory.max", "402653184"}},
         384 << 20},
        {"no group file", "", {}, 0},
        {"a path that climbs out", "0::/../x\n", {{"memory.max", "1048576"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const auto& [name, text] : c.Files) {
            const QString path = root.filePath(QString::fromLatin1(name));
            // The group folders differ from row to row and have to exist before the limit file can
            // be written into them.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            MakeTestFile(QFileInfo(path).path(), QFileInfo(path).fileName(), text);
        }
        EXPECT_EQ(VXCgroupMemoryLimit(c.Cgroup, root.path()), c.Limit);
    }
}

TEST(PictureBudget, DefaultIsTheSmallestShareOfWhatIsLimited) {
    // The arguments are physical memory, the container's limit and the address space; 0 stands for
    // one that is unknown or unlimited. The result is the least of a half, a half and a third: for
    // 16 GiB, 2 GiB and 1500 MiB that is 8 GiB, 1 GiB and 500 MiB, so 500 MiB. Half of 32 MiB
    // would be 16 MiB, which the floor raises to 64.
    constexpr qint64 G = qint64(1) << 30, M = qint64(1) << 20;
    EXPECT_EQ(VXBudgetFor(16 * G, 0, 0), 8 * G);
    EXPECT_EQ(VXBudgetFor(16 * G, 2 * G, 0), 1 * G) << "the container's limit";
    EXPECT_EQ(VXBudgetFor(16 * G, 0, 6 * G), 2 * G) << "the address space";
    EXPECT_EQ(VXBudgetFor(16 * G, 2 * G, 1500 * M), 500 * M);
    EXPECT_EQ(VXBudgetFor(0, 0, 0), 2 * G) << "nothing known";
    EXPECT_EQ(VXBudgetFor(16 * G, 32 * M, 0), 64 * M) << "never below 64 MiB";
}

TEST_F(PicBoundsTest, OnePictureWithItsDrawingTakesAtMostHalfTheBudget) {
    // A 1000 x 1000 GIF: 1 MB of indices, 4 MB drawn.
    const QString gif = Dir.filePath("square.gif");
    GifFrame image{0, 0, 1000, 1000};
    image.Pixels.assign(1000 * 1000, 1);
    ASSERT_TRUE(WriteGif(gif, 1000, 1000, {kRed, kGreen}, 0, {image}));
    const QString jpeg = MakeTestFile(Dir.path(), "tall.jpg", EncodeJpeg({.W = 1000, .H = 1000}));
    struct Case {
        qint64 BudgetMB;
        // A reference to one of the two strings above, which outlive the table.
        const QString& Path;
        bool Loads;
    };
    // The share is half the budget, in units of 1,048,576 bytes. The GIF needs 1,000,000 bytes of
    // indices plus 4,000,000 drawn: it fits into 6,291,456 but not into 4,194,304. The JPEG needs
    // its 4,000,000 once, which fits the latter but not 3,145,728.
    const Case cases[] = {
        {12, gif, true},  // 5 MB of a 6 MB share
        {8, gif, false},  // decoded, but drawing it would pass the 4 MB share
        {8, jpeg, true},  // 4 MB, drawn as it is
        {6, jpeg, false}, // over a 3 MB share
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.BudgetMB);
        SCOPED_TRACE(c.Path.toStdString());
        VXSetPictureBudget(c.BudgetMB << 20);
        TVXPicture pic;
        EXPECT_EQ(pic.LoadFromFile(c.Path), c.Loads);
        // Released by hand because the picture would otherwise still be counted on the next line.
        // A refused picture must leave nothing behind either.
        pic.Release();
        EXPECT_EQ(VXPictureMemoryUsed(), 0);
    }
}

} // namespace
