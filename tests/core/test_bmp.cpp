// The BMP decoder: the suite of others' files against their reference pictures, and the header
// kinds, depths and encodings that the suite lacks, written here byte by byte.
#include "PictureSupport.h"
#include "TestSupport.h"
#include "VXPicture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
               kBlack = 0xFF000000;

// The colour key: the bottom-left pixel (white for one bit per pixel) is reported, and with the
// flag on exactly the pixels of that colour are left out.
void ExpectKeyedByCorner(TVXPicture& pic, const QImage& expected, bool oneBit) {
    const QRgb corner = oneBit ? kWhite : (expected.pixel(0, expected.height() - 1) | kBlack);
    EXPECT_EQ(pic.TransparentColor(),
              TVXColor(qRed(corner) | qGreen(corner) << 8 | qBlue(corner) << 16) | 0x02000000);
    EXPECT_FALSE(pic.Transparent());
    pic.SetTransparent(true);
    const QImage drawn = Draw(pic);
    int wrong = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb want = expected.pixel(x, y) | kBlack;
            wrong += drawn.pixel(x, y) != ((want & 0xFFFFFF) == (corner & 0xFFFFFF) ? kBack : want);
        }
    EXPECT_EQ(wrong, 0);
    pic.SetTransparent(false);
}

// ---------------------------------------------------------------- files written here

void Put16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, quint32 v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

struct BmpSpec {
    quint32 HeaderSize = 40;
    int W = 2, H = 2, Bpp = 24;
    quint32 Compression = 0;
    std::vector<quint32> Masks; // in the header from 52 bytes on, after a 40-byte one
    std::vector<QRgb> Palette;
    quint32 ColorsUsed = 0;
    QByteArray Pixels; // as stored
};

QByteArray Build(const BmpSpec& s) {
    QByteArray info;
    Put32(info, s.HeaderSize);
    if (s.HeaderSize == 12) {
        Put16(info, quint32(s.W)), Put16(info, quint32(s.H)), Put16(info, 1);
        Put16(info, quint32(s.Bpp));
    } else {
        Put32(info, quint32(s.W)), Put32(info, quint32(s.H)), Put16(info, 1);
        Put16(info, quint32(s.Bpp));
        Put32(info, s.Compression), Put32(info, quint32(s.Pixels.size()));
        Put32(info, 2835), Put32(info, 2835), Put32(info, s.ColorsUsed), Put32(info, 0);
        if (s.HeaderSize >= 52)
            for (quint32 m : s.Masks)
                Put32(info, m);
        info = info.leftJustified(qsizetype(s.HeaderSize), '\0', true);
        if (s.HeaderSize == 40)
            for (quint32 m : s.Masks)
                Put32(info, m);
    }
    for (QRgb c : s.Palette) {
        info.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        if (s.HeaderSize != 12) info.append('\0');
    }
    QByteArray b("BM");
    Put32(b, quint32(14 + info.size() + s.Pixels.size()));
    Put32(b, 0);
    Put32(b, quint32(14 + info.size()));
    return b + info + s.Pixels;
}

// Rows given top to bottom, each padded to four bytes and stored bottom-up.
QByteArray Rows(std::vector<QByteArray> rows) {
    QByteArray out;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        out += it->leftJustified((it->size() + 3) / 4 * 4, '\0');
    return out;
}

QByteArray Bytes(std::initializer_list<int> v) {
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

QByteArray Le16(std::initializer_list<int> v) {
    QByteArray b;
    for (int x : v)
        Put16(b, quint32(x));
    return b;
}

QByteArray Le32(std::initializer_list<quint32> v) {
    QByteArray b;
    for (quint32 x : v)
        Put32(b, x);
    return b;
}

class BmpTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    QTemporaryDir Dir;
};

TEST_F(BmpTest, SuiteFilesMatchTheirReferencesAndKeyByTheBottomLeftPixel) {
    const QString data = TestDataDir();
    if (data.isEmpty()) GTEST_SKIP() << "no test pictures";
    const QDir dir(data + "/bmp");
    const QStringList files = dir.entryList({"*.bmp"}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 25);
    int compared = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        TVXPicture pic;
        ASSERT_TRUE(pic.LoadFromFile(dir.filePath(name)));
        EXPECT_EQ(pic.Kind(), pkBitmap);
        const QString ref = dir.filePath("expected/" + QFileInfo(name).completeBaseName() + ".png");
        if (!QFile::exists(ref)) continue; // one file has no reference picture
        const QImage expected = QImage(ref).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(pic.Drawable().size(), expected.size());
        EXPECT_EQ(Pixels(pic.Drawable()), Pixels(expected));
        ExpectKeyedByCorner(pic, expected, name.startsWith("pal1"));
        ++compared;
    }
    EXPECT_EQ(compared, files.size() - 1);
}

TEST_F(BmpTest, MalformedSuiteFilesAreRefusedOrDecodedAtTheirSize) {
    const QString data = TestDataDir();
    if (data.isEmpty()) GTEST_SKIP() << "no test pictures";
    const QDir dir(data + "/bmp/bad");
    const QStringList files = dir.entryList({"*.bmp"}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 15);
    // Impossible depth, size, width or header; cut short; run-length data stored top-down.
    const QStringList refused = {"badbitcount.bmp", "badheadersize.bmp", "badwidth.bmp",
                                 "reallybig.bmp",   "rletopdown.bmp",    "shortfile.bmp"};
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        TVXPicture pic;
        const bool loaded = pic.LoadFromFile(dir.filePath(name));
        if (refused.contains(name)) {
            EXPECT_FALSE(loaded);
            EXPECT_TRUE(pic.IsEmpty());
        } else if (loaded) {
            EXPECT_EQ(pic.Width(), 127);
            EXPECT_EQ(pic.Height(), 64);
        }
    }
}

TEST_F(BmpTest, HeadersDepthsAndEncodingsTheSuiteLacks) {
    const QRgb grey = qRgb(128, 128, 128), grey16 = qRgb(132, 132, 132), c8 = qRgb(0, 0, 8),
               half = qRgb(188, 188, 188);
    struct Case {
        const char* Name;
        BmpSpec Spec;
        Grid Expected;
    };
    const Case cases[] = {
        // OS/2 1.x: 16-bit sizes, three-byte palette entries.
        {"os2v1",
         {12, 2, 2, 8, 0, {}, {kRed, kGreen, kBlue}, 0, Rows({Bytes({0, 1}), Bytes({2, 0})})},
         {{kRed, kGreen}, {kBlue, kRed}}},
        // OS/2 2.x, shortest header; the two-colour palette is all the offset leaves room for.
        {"os2v2-16",
         {16, 3, 1, 4, 0, {}, {kGreen, kBlue}, 0, Rows({Bytes({0x01, 0x00})})},
         {{kGreen, kBlue, kGreen}}},
        // OS/2 2.x: a run of 24-bit pixels, end of line, a literal stretch, end of bitmap.
        {"os2v2-rle24",
         {64, 3, 2, 24, 4, {}, {}, 0, Bytes({3, 0, 0, 255, 0,   0, 0, 3, 0, 255,
                                             0, 0, 0, 0,   255, 0, 0, 0, 0, 1})},
         {{kGreen, kBlack, kBlue}, {kRed, kRed, kRed}}},
        // Two bits per pixel.
        {"pal2",
         {40, 5, 1, 2, 0, {}, {kRed, kGreen, kBlue, kWhite}, 0, Rows({Bytes({0x1B, 0x40})})},
         {{kRed, kGreen, kBlue, kWhite, kGreen}}},
        // 5-5-5 without bit fields: the largest value of each channel is 255.
        {"rgb555",
         {40, 3, 1, 16, 0, {}, {}, 0, Rows({Le16({0x7FFF, 0x0001, 0x4210})})},
         {{kWhite, c8, grey16}}},
        // 5-6-5 with the masks in a 52-byte header, stored top-down.
        {"v2-565-topdown",
         {52,
          2,
          -2,
          16,
          3,
          {0xF800, 0x07E0, 0x001F},
          {},
          0,
          Le16({0xFFFF, 0xF800}) + Le16({0x07E0, 0x001F})},
         {{kWhite, kRed}, {kGreen, kBlue}}},
        // Ten bits a channel (alpha in a 56-byte header, ignored): 512 of 1023 is 128.
        {"v3-1010102",
         {56,
          3,
          1,
          32,
          3,
          {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
          {},
          0,
          Le32({0x3FFFFFFF, 0x20080200, 0x00000000})},
         {{kWhite, grey, kBlack}}},
        // Masks after a 40-byte header, odd widths: 4-bit red, 3-bit green, 1-bit blue.
        {"fields-431",
         {40, 2, 1, 16, 3, {0xF0, 0x0E, 0x01}, {}, 0, Rows({Le16({0xFF, 0x80})})},
         {{kWhite, qRgb(136, 0, 0)}}},
        // 64 bits: fixed-point linear light to sRGB, out-of-range samples clamped.
        {"rgba64",
         {40, 2, 1, 64, 0, {}, {}, 0, Le16({4096, 4096, 4096, 8192, 9000, -5, 8192, 0})},
         {{half, qRgb(255, 0, 255)}}},
        // A palette shorter than the depth allows: index 5 is black.
        {"short-palette",
         {40, 2, 1, 8, 0, {}, {kRed, kBlue}, 2, Rows({Bytes({1, 5})})},
         {{kBlue, kBlack}}},
        // A palette longer than the depth allows: only the first two entries count.
        {"long-palette",
         {40, 3, 1, 1, 0, {}, {kRed, kBlue, kGreen, kWhite}, 4, Rows({Bytes({0x40})})},
         {{kRed, kBlue, kRed}}},
        // RLE8: a run, end of line, a delta over undefined pixels (they take palette entry 0),
        // a literal stretch, and an end before the last row.
        {"rle8-delta",
         {40,
          4,
          3,
          8,
          1,
          {},
          {kWhite, kRed, kGreen},
          3,
          Bytes({2, 1, 0, 0, 0, 2, 1, 0, 0, 3, 2, 1, 2, 0, 0, 1})},
         {{kWhite, kWhite, kWhite, kWhite},
          {kWhite, kGreen, kRed, kGreen},
          {kRed, kRed, kWhite, kWhite}}},
        // RLE4: an odd literal stretch, a run past the right edge (clipped), end of line.
        {"rle4-literal",
         {40,
          4,
          2,
          4,
          2,
          {},
          {kRed, kGreen, kBlue},
          3,
          Bytes({0, 3, 0x12, 0x10, 0, 0, 9, 0x20, 0, 0, 0, 1})},
         {{kBlue, kRed, kBlue, kRed}, {kGreen, kBlue, kGreen, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TVXPicture pic;
        ASSERT_TRUE(
            pic.LoadFromFile(Save(Dir, QString::fromLatin1(c.Name) + ".bmp", Build(c.Spec))));
        EXPECT_EQ(pic.Kind(), pkBitmap);
        const QImage decoded = pic.Drawable(); // a copy: keying rebuilds the drawable
        EXPECT_EQ(Pixels(decoded), c.Expected);
        ExpectKeyedByCorner(pic, decoded, c.Spec.Bpp == 1);
    }

    // An OS/2 bitmap array: its first bitmap is read, offsets counting from the file's start.
    QByteArray one = Build({40, 1, 1, 24, 0, {}, {}, 0, Rows({Bytes({0, 0, 255})})});
    const quint32 offBits = 14 + 14 + 40;
    one[10] = char(offBits);
    QByteArray array("BA");
    Put32(array, 14 + quint32(one.size())), Put32(array, 0), Put16(array, 0), Put16(array, 0);
    TVXPicture pic;
    ASSERT_TRUE(pic.LoadFromFile(Save(Dir, "array.bmp", array + one)));
    EXPECT_EQ(Pixels(pic.Drawable()), Grid{{kRed}});
}

TEST_F(BmpTest, BrokenOrUnsupportedFilesFail) {
    const QByteArray rle = Build({40, 4, 2, 8, 1, {}, {kRed}, 1, Bytes({4, 0, 0, 0, 4, 0, 0, 1})});
    QByteArray bigRle = rle;
    bigRle[18] = bigRle[19] = bigRle[22] = bigRle[23] = char(0x40); // 16448 x 16448: too big
    struct Case {
        const char* Name;
        QByteArray Bytes;
    };
    const Case cases[] = {
        {"rle-cut", rle.left(rle.size() - 6)},
        {"rle-too-big", bigRle},
        {"jpeg-inside", Build({40, 2, 2, 24, 4, {}, {}, 0, Bytes({0xFF, 0xD8, 0xFF, 0xD9})})},
        {"os2-huffman", Build({64, 8, 1, 1, 3, {}, {kBlack, kWhite}, 0, Bytes({0, 0, 0, 0})})},
        {"header-66", Build({66, 1, 1, 24, 0, {}, {}, 0, Rows({Bytes({1, 2, 3})})})},
        {"depth-3", Build({40, 1, 1, 3, 0, {}, {}, 0, Rows({Bytes({1})})})},
        {"fields-24",
         Build({40, 1, 1, 24, 3, {0xFF, 0xFF00, 0xFF0000}, {}, 0, Rows({Bytes({1, 2, 3})})})},
        {"zero-height", Build({40, 1, 0, 24, 0, {}, {}, 0, {}})},
        {"one-byte-short", Build({40,
                                  2,
                                  2,
                                  24,
                                  0,
                                  {},
                                  {},
                                  0,
                                  Rows({Bytes({1, 2, 3, 4, 5, 6}), Bytes({1, 2, 3, 4, 5, 6})})})
                               .chopped(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TVXPicture pic;
        EXPECT_FALSE(pic.LoadFromFile(Save(Dir, QString::fromLatin1(c.Name) + ".bmp", c.Bytes)));
        EXPECT_TRUE(pic.IsEmpty());
    }
    // The intact run-length file loads, so the failures above are the damage's doing; a file
    // whose last row lacks its padding is whole.
    EXPECT_TRUE(TVXPicture().LoadFromFile(Save(Dir, "rle.bmp", rle)));
    EXPECT_TRUE(TVXPicture().LoadFromFile(
        Save(Dir, "no-pad.bmp", Build({40, 1, 1, 24, 0, {}, {}, 0, Bytes({1, 2, 3})}))));
}

} // namespace
