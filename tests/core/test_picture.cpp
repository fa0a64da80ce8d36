// The picture layer: decoders, what a load reads, and how each kind draws.
#include "PictureSupport.h"
#include "TestSupport.h"
#include "VXDecoders.h"
#include "VXPicture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <csetjmp>
#include <cstdio> // before jpeglib.h, which needs FILE
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <optional>
#include <png.h>
#include <vector>
#include <zlib.h>

namespace {

// QRgb is laid out as 0xAARRGGBB. These are opaque, so they compare equal to pixels read back from
// an opaque image without any masking.
constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
               kBlack = 0xFF000000, kGrey = 0xFF808080;

// 0x00BBGGRR of an RGB.
TVXColor Col(QRgb c) {
    // Red goes to the lowest byte, the reverse of QRgb, and alpha is dropped: kBlue (0xFF0000FF)
    // becomes 0x00FF0000 and kRed becomes 0x000000FF.
    return TVXColor(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

// Largest difference of a channel, premultiplied.
int MaxChannelDiff(const QImage& a, const QImage& b, double* mean = nullptr) {
    // In premultiplied form a pixel of alpha 0 is 0 in each channel, so two images that hide
    // different colours under full transparency still count as equal.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // 256 is more than two channels can differ by, so a size mismatch fails whatever tolerance the
    // caller compares with. The mean is left unwritten in that case.
    if (x.size() != y.size()) return 256;
    int worst = 0;
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q),
                          qAlpha(p) - qAlpha(q)}) {
                worst = std::max(worst, std::abs(d));
                sum += std::abs(d);
            }
        }
    // The sum runs over four channels per pixel, hence the factor; the result is the mean
    // difference of one channel.
    if (mean) *mean = sum / (4.0 * x.width() * x.height());
    return worst;
}

// Sets alpha to 255 and keeps the stored colour, which brings out colours hidden under partial or
// zero alpha. The work is done in the format without premultiplication, since premultiplied pixels
// of alpha 0 have no colour left to show.
QImage Opaque(QImage img) {
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, img.pixel(x, y) | 0xFF000000u);
    return img;
}

// ---------------------------------------------------------------- fixtures written by hand

void Put16(QByteArray& b, int v) {
    // The low byte goes first, the order BMP and GIF headers use. The masks also make negative
    // values come out in two's complement.
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
// The parameter is 64 bits wide so that byte array sizes pass without narrowing. A negative height
// works too: -1 is written as FF FF FF FF, which is how a top-down bitmap gets its sign.
void Put32(QByteArray& b, qint64 v) {
    Put16(b, int(v & 0xFFFF));
    Put16(b, int((v >> 16) & 0xFFFF));
}

// A bitmap of the grid. bpp 1, 4 and 8 write a palette of the grid's colours; compression 1
// (RLE8) and 2 (RLE4) encode runs of equal pixels.
QByteArray MakeBmp(const Grid& grid, int bpp, int compression = 0, bool topDown = false) {
    // The width is taken from the first row, so the grid must have at least one row and its rows
    // must be equally long.
    const int h = int(grid.size()), w = int(grid[0].size());
    std::vector<QRgb> palette;
    // Gives the palette index of a colour and adds the colour when it is new, so indices follow
    // the order in which pixels are written to the file. The grid must hold no more than 1 << bpp
    // colours, or an index would not fit its bits.
    auto indexOf = [&](QRgb c) {
        const auto it = std::find(palette.begin(), palette.end(), c);
        if (it != palette.end()) return int(it - palette.begin());
        palette.push_back(c);
        return int(palette.size()) - 1;
    };
    QByteArray pixels;
    for (int i = 0; i < h; ++i) {
        // A bitmap stores its bottom row first unless its height is negative: with h = 2, i = 0
        // takes row 1 of the grid.
        const auto& row = grid[size_t(topDown ? i : h - 1 - i)];
        // Here bpp only sizes the palette and fills the header, so the caller must pair
        // compression 1 with 8 bits and compression 2 with 4.
        if (compression == 1 || compression == 2) {
            for (int x = 0; x < w;) {
                int n = 1;
                // The run length is stored in one byte, so a longer run is split at 255 pixels.
                while (x + n < w && row[size_t(x + n)] == row[size_t(x)] && n < 255)
                    ++n;
                const int idx = indexOf(row[size_t(x)]);
                // An RLE4 run alternates between the two halves of its colour byte, so both must
                // hold the same index: 3 * 17 is 0x33. RLE8 uses the byte as it is.
                pixels.append(char(n)).append(char(compression == 1 ? idx : idx * 17));
                x += n;
            }
            pixels.append('\0').append('\0'); // end of line
            continue;
        }
        QByteArray line;
        if (bpp <= 8) {
            int acc = 0, bits = 0;
            for (int x = 0; x < w; ++x) {
                // The leftmost pixel ends up in the highest bits: at 4 bits per pixel, indices 1
                // and 2 make the byte 0x12.
                acc = (acc << bpp) | indexOf(row[size_t(x)]);
                bits += bpp;
                if (bits == 8) line.append(char(acc)), acc = 0, bits = 0;
            }
            // A last byte that is only partly filled is moved up to the high bits, where readers
            // expect the pixels. The 1-bit row black, white, white has indices 0, 1, 1, giving 011
            // and so the byte 0x60.
            if (bits) line.append(char(acc << (8 - bits)));
        } else {
            for (int x = 0; x < w; ++x) {
                const QRgb c = row[size_t(x)];
                // Bitmap pixels are stored blue first, like the palette entries further down.
                line.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
                if (bpp == 32) line.append('\0'); // unused byte: never alpha
            }
        }
        // Uncompressed rows are padded to a multiple of four bytes: three pixels of 24 bits take 9
        // bytes and are stored as 12.
        while (line.size() % 4)
            line.append('\0');
        pixels += line;
    }
    if (compression) pixels.append('\0').append('\1'); // end of bitmap
    const int colours = bpp <= 8 ? (1 << bpp) : 0;
    // This can only happen after the pixel loop, which is what fills the palette. The table is
    // always written at full length, with black in the unused entries, because the pixel offset
    // below counts 1 << bpp entries: at 4 bits that is 14 + 40 + 64 = 118.
    palette.resize(size_t(colours), 0);
    const int offset = 14 + 40 + 4 * colours;
    QByteArray b("BM");
    Put32(b, offset + pixels.size());
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, w);
    // A negative height tells the reader that the rows run from top to bottom, matching the row
    // order chosen in the loop above.
    Put32(b, topDown ? -h : h);
    Put16(b, 1);
    Put16(b, bpp);
    Put32(b, compression);
    Put32(b, pixels.size());
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, colours);
    Put32(b, 0);
    for (QRgb c : palette)
        b.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    return b + pixels;
}

// A bitmap header that claims a size, with a few bytes of pixels.
QByteArray BmpHeaderOnly(int w, int h) {
    QByteArray b("BM");
    // The file size and the pixel offset are true for what is written, 54 bytes of headers and 16
    // of pixels; only the dimensions claim more than is there. The height may be negative for a
    // top-down bitmap.
    Put32(b, 54 + 16);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, w);
    Put32(b, h);
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    return b + QByteArray(16, '\x7f');
}

// Builds one chunk as length, type, data and checksum, with the numbers big-endian. The length
// counts the data alone, while the checksum covers the type and the data but not the length.
QByteArray PngChunk(const char* type, const QByteArray& data) {
    QByteArray b;
    for (int s : {24, 16, 8, 0})
        b.append(char((data.size() >> s) & 0xFF));
    const QByteArray body = QByteArray(type) + data;
    b += body;
    // The checksum has to be right, or a reader could turn the chunk down for that and never get
    // to judge the dimensions in it.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    for (int s : {24, 16, 8, 0})
        b.append(char((crc >> s) & 0xFF));
    return b;
}

// Makes a file whose signature, chunk order and checksums are in order, so the claimed width and
// height reach the reader. The IDAT chunk holds far too little data for the large sizes the tests
// ask for.
QByteArray PngHeaderOnly(quint32 w, quint32 h) {
    QByteArray ihdr;
    for (quint32 v : {w, h})
        for (int s : {24, 16, 8, 0})
            ihdr.append(char((v >> s) & 0xFF));
    // Bit depth 8 and colour type 2 (RGB), then compression, filter and interlace method, each 0.
    ihdr.append(char(8)).append(char(2)).append('\0').append('\0').append('\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) +
           PngChunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) +
           PngChunk("IEND", QByteArray());
}

// A GIF with a 2-colour table whose screen and only image claim a size, without pixel data.
QByteArray GifHeaderOnly(int w, int h) {
    QByteArray b("GIF89a");
    Put16(b, w);
    Put16(b, h);
    // The top bit of the flags announces a global colour table, and size bits of 0 make it two
    // entries long. Background index and aspect ratio follow as 0.
    b.append(char(0x80)).append('\0').append('\0');
    // The length is passed because the bytes contain zeros; built from the bare literal, the array
    // would end at the first one. The same goes for the image data below, whose last byte ';' is
    // the GIF trailer.
    b.append(QByteArray("\0\0\0\xff\xff\xff", 6));
    b.append(',');
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, w);
    Put16(b, h);
    b.append('\0').append('\2').append(QByteArray("\2\x4c\x01\0;", 5));
    return b;
}

// ---------------------------------------------------------------- fixtures through libraries

struct TPngLayout {
    // The tests fill this struct by position, as in {W, H, ColorType, Depth, Rows, Palette,
    // TransAlpha, TransColor}, so moving a field changes the meaning of those lists.
    int W = 0, H = 0, ColorType = PNG_COLOR_TYPE_RGB, Depth = 8;
    std::vector<uint8_t> Rows; // packed, big-endian samples, row after row
    std::vector<png_color> Palette;
    // One alpha per palette entry, counted from entry 0. It may be shorter than the palette; the
    // entries left over are opaque.
    std::vector<uint8_t> TransAlpha;
    // The single colour that a grey or RGB file marks as transparent, given in samples of the
    // file's own depth: for 2-bit grey the values run from 0 to 3.
    std::optional<png_color_16> TransColor;
    bool Interlace = false;
};

bool WritePng(const QString& path, const TPngLayout& s) {
    // The path is encoded the way Qt encodes file names for the system, which WidePathsLoad needs
    // for its names outside ASCII.
    FILE* f = fopen(QFile::encodeName(path).constData(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The row length is worked out from the data, so Rows must hold exactly H packed rows and H
    // must not be 0. Four 2-bit grey pixels in one row, for instance, are one byte.
    const size_t stride = s.Rows.size() / size_t(s.H);
    std::vector<png_bytep> rows;
    for (int y = 0; y < s.H; ++y)
        rows.push_back(const_cast<png_bytep>(s.Rows.data() + size_t(y) * stride));
    // libpng reports an error by jumping back to the setjmp, which then skips the block. As ok
    // changes only after the last libpng call in the block, a jump finds it still false, and both
    // ways out go through the clean-up below. The row vector is built before the setjmp, so a jump
    // does not pass over its construction.
    bool ok = false;
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_set_IHDR(png, info, png_uint_32(s.W), png_uint_32(s.H), s.Depth, s.ColorType,
                     s.Interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!s.Palette.empty()) png_set_PLTE(png, info, s.Palette.data(), int(s.Palette.size()));
        png_color_16 tc = s.TransColor.value_or(png_color_16{});
        // Palette files pass a list of alphas and the other types a single colour, so whichever is
        // absent goes in as null. With neither, no tRNS chunk is written.
        if (!s.TransAlpha.empty() || s.TransColor)
            png_set_tRNS(png, info, s.TransAlpha.empty() ? nullptr : s.TransAlpha.data(),
                         int(s.TransAlpha.size()), s.TransColor ? &tc : nullptr);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, info);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return ok;
}

// A quality of -1 leaves the choice to Qt's writer for the format, and the progressive switch
// matters only to formats that support it, such as JPEG.
QByteArray Encode(const QImage& img, const char* format, int quality = -1,
                  bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    // The fatal ASSERT macros need a function returning void, so a failure is recorded here and
    // the caller goes on with whatever bytes there are.
    if (!writer.write(img)) ADD_FAILURE() << "cannot encode " << format;
    return bytes;
}

// The format without premultiplication keeps each grid value bit for bit, including a colour with
// partial alpha. The grid must be rectangular and not empty, as its first row sets the width.
QImage GridImage(const Grid& g) {
    QImage img(int(g[0].size()), int(g.size()), QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, g[size_t(y)][size_t(x)]);
    return img;
}

// Each test gets a fresh temporary directory, deleted with the fixture, so tests may reuse file
// names without meeting each other's files.
class PictureTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a directory
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    TVXPicture Load(const QString& path) {
        TVXPicture pic;
        // As the function returns a value, this check is not fatal: after a failed load the test
        // still gets the picture and its later checks run on it.
        EXPECT_TRUE(pic.LoadFromFile(path)) << path.toStdString();
        return pic;
    }
    QTemporaryDir Dir;
};

// ---------------------------------------------------------------- BMP

TEST_F(PictureTest, BitmapsOfEveryDepthDecodeAndReportTheBottomLeftColour) {
    // The bottom-left pixel is grey, a colour that the other corners do not have, so a flipped or
    // mirrored decode changes the reported colour as well as the pixels.
    const Grid colour = {{kRed, kGreen, kBlue}, {kGrey, kWhite, kBlack}};
    const Grid mono = {{kWhite, kBlack, kWhite}, {kBlack, kWhite, kWhite}};
    // Runs of one, three and four pixels, in an odd width, so that an RLE4 run can end in the
    // middle of a byte.
    const Grid runs = {{kRed, kRed, kRed, kGreen, kBlue}, {kGrey, kBlue, kBlue, kBlue, kBlue}};
    struct Case {
        const char* Name;
        const Grid& Pixels;
        int Bpp, Compression;
        bool TopDown;
        TVXColor Colour;
    };
    // The expected colour is 0x02 in the top byte over 0x00BBGGRR, so grey gives 0x02808080. The
    // top-down cases expect the same value as the others: the bottom-left pixel is that of the
    // picture, not the first one in the file.
    const Case cases[] = {
        // A 1-bit bitmap reports white whatever its bottom-left pixel.
        {"mono", mono, 1, 0, false, 0x02FFFFFF},
        {"four", colour, 4, 0, false, 0x02808080},
        {"eight", colour, 8, 0, false, 0x02808080},
        {"rgb24", colour, 24, 0, false, 0x02808080},
        {"rgb32", colour, 32, 0, false, 0x02808080},
        {"topdown24", colour, 24, 0, true, 0x02808080},
        {"topdown8", colour, 8, 0, true, 0x02808080},
        {"rle8", runs, 8, 1, false, 0x02808080},
        {"rle4", runs, 4, 2, false, 0x02808080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The extension is in capitals here and in small letters in other tests, so the load has
        // to accept both.
        const QString path = MakeTestFile(Dir.path(), QString::fromLatin1(c.Name) + ".BMP",
                                          MakeBmp(c.Pixels, c.Bpp, c.Compression, c.TopDown));
        TVXPicture pic = Load(path);
        EXPECT_EQ(pic.Kind(), pkBitmap);
        EXPECT_EQ(pic.Width(), int(c.Pixels[0].size()));
        EXPECT_EQ(pic.Height(), int(c.Pixels.size()));
        EXPECT_FALSE(pic.Transparent());
        EXPECT_EQ(pic.TransparentColor(), c.Colour);
        // The transparent flag is off after loading a bitmap, so nothing of the background may
        // show and the match has to be exact.
        EXPECT_EQ(Pixels(Draw(pic)), c.Pixels);
    }
}

// ---------------------------------------------------------------- JPEG

TEST_F(PictureTest, JpegDecodesLikeTheReferenceDecoder) {
    const QString data = TestDataDir();
    if (data.isEmpty()) GTEST_SKIP() << NoTestDataMessage();
    const QImage reference(data + "/jpeg/testorig.png");
    ASSERT_FALSE(reference.isNull());
    TVXPicture pic = Load(data + "/jpeg/testorig.jpg");
    EXPECT_EQ(pic.Kind(), pkJpeg);
    EXPECT_FALSE(pic.Transparent());
    EXPECT_EQ(pic.TransparentColor(), 0);
    // This has to be fatal: lumaDiff walks the decoded image and reads the reference at the same
    // coordinates, which would be out of range if the reference were smaller.
    ASSERT_EQ(pic.Drawable().size(), reference.size());
    EXPECT_EQ(pic.Drawable().format(), QImage::Format_RGB32);
    // The reference is the decode turned grey with Rec. 709 weights.
    auto lumaDiff = [&](const QImage& img, double* mean) {
        int worst = 0;
        double sum = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                // Pure red gives 0.2126 * 255 = 54.2 and so 54. The reference pixels are grey, and
                // for those qGray returns the grey value itself, so the two numbers can be
                // compared directly.
                const int luma = qRound(0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c));
                const int d = std::abs(luma - qGray(reference.pixel(x, y)));
                worst = std::max(worst, d);
                sum += d;
            }
        *mean = sum / (img.width() * img.height());
        return worst;
    };
    double mean = 0;
    // The call also fills in the mean that the next line checks. Two limits are used because a low
    // mean alone would let a few badly wrong pixels through.
    EXPECT_LE(lumaDiff(pic.Drawable(), &mean), 2);
    EXPECT_LT(mean, 0.2);

    // Other encodings of the same picture: integer DCT, arithmetic coding.
    for (const char* name : {"/jpeg/testimgint.jpg", "/jpeg/testimgari.jpg"}) {
        SCOPED_TRACE(name);
        TVXPicture other = Load(data + name);
        ASSERT_EQ(other.Drawable().size(), reference.size());
        // Only the mean counts for these files, so the returned worst case is dropped. They are
        // separate lossy encodings, and single pixels may lie further off.
        lumaDiff(other.Drawable(), &mean);
        EXPECT_LT(mean, 1.0);
    }

    // Progressive and baseline files of the same quality hold the same coefficients.
    const QImage source = reference.convertToFormat(QImage::Format_RGB32);
    TVXPicture baseline = Load(MakeTestFile(Dir.path(), "base.jpg", Encode(source, "jpeg", 90)));
    TVXPicture progressive =
        Load(MakeTestFile(Dir.path(), "prog.jpeg", Encode(source, "jpeg", 90, true)));
    // The two files differ only in the order in which the coefficients are stored, so equality is
    // demanded without a tolerance.
    EXPECT_EQ(baseline.Drawable(), progressive.Drawable());

    // Twelve-bit samples are not for an eight-bit decoder.
    TVXPicture twelve;
    EXPECT_FALSE(twelve.LoadFromFile(data + "/jpeg/monkey12.jpg"));
    EXPECT_TRUE(twelve.IsEmpty());
}

// A 16x8 four-colour JPEG (Adobe's inverted CMYK), its left half red and its right half blue.
bool WriteCmykJpeg(const QString& path) {
    FILE* f = fopen(QFile::encodeName(path).constData(), "wb");
    if (!f) return false;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The standard error handler ends the process when libjpeg meets a fatal error, which is why
    // there is no setjmp here as there is in WritePng.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = 16;
    c.image_height = 8;
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    // The defaults are chosen from the input colour space, so in_color_space must be set before
    // this call, and the quality after it, or the defaults would replace it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    JSAMPLE row[16 * 4];
    for (int x = 0; x < 16; ++x) {
        const bool red = x < 8; // inverted: 255 is no ink
        // In inverted form red is no cyan, full magenta and full yellow, or 255, 0, 0; blue is
        // full cyan, full magenta and no yellow, or 0, 0, 255. The last 255 means no black.
        const JSAMPLE cmyk[4] = {JSAMPLE(red ? 255 : 0), JSAMPLE(red ? 0 : 0),
                                 JSAMPLE(red ? 0 : 255), 255};
        std::copy(cmyk, cmyk + 4, row + 4 * x);
    }
    // The same row is written until the library has counted image_height lines;
    // jpeg_finish_compress treats a shortfall as an error.
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row;
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Buffered data may reach the disk only at this point, so the result of the close decides
    // whether the file is complete.
    return fclose(f) == 0;
}

TEST_F(PictureTest, JpegGreyAndFourColourFiles) {
    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(QColor(90, 90, 90));
    const QImage g =
        Load(MakeTestFile(Dir.path(), "grey.jpg", Encode(grey, "jpeg", 100))).Drawable();
    // A file with one channel still has to come out as RGB32, with the grey copied to the colour
    // channels. The value may be off by one since JPEG is lossy.
    EXPECT_EQ(g.format(), QImage::Format_RGB32);
    EXPECT_NEAR(qRed(g.pixel(4, 4)), 90, 1);
    EXPECT_EQ(qRed(g.pixel(4, 4)), qBlue(g.pixel(4, 4)));

    const QString path = Dir.filePath("cmyk.jpg");
    ASSERT_TRUE(WriteCmykJpeg(path));
    const QImage cmyk = Load(path).Drawable();
    ASSERT_EQ(cmyk.size(), QSize(16, 8));
    // Only columns 0 to 3 and 12 to 15 are compared. Those next to the change of colour at column
    // 8 are left out, as lossy coding may blend the two halves there.
    EXPECT_LE(MaxChannelDiff(cmyk.copy(0, 0, 4, 8), GridImage(Grid(8, std::vector(4, kRed)))), 3);
    EXPECT_LE(MaxChannelDiff(cmyk.copy(12, 0, 4, 8), GridImage(Grid(8, std::vector(4, kBlue)))), 3);
}

// ---------------------------------------------------------------- GIF

TEST_F(PictureTest, GifFilesOfOthers) {
    const QString data = TestDataDir();
    if (data.isEmpty()) GTEST_SKIP() << NoTestDataMessage();

    // The transparent colour is the global table's entry at the screen's background index.
    const QByteArray raw = ReadTestFile(data + "/gif/x-trans.gif");
    // Six bytes of signature and seven of screen descriptor come before the global table, which
    // has three bytes per entry. With room for 256 entries the lookup below stays inside the file
    // for whatever index byte 11 holds.
    ASSERT_GT(raw.size(), 13 + 3 * 256);
    const int bg = uchar(raw[11]);
    const uchar* entry = reinterpret_cast<const uchar*>(raw.constData()) + 13 + 3 * bg;
    TVXPicture trans = Load(data + "/gif/x-trans.gif");
    EXPECT_EQ(trans.Kind(), pkGif);
    EXPECT_TRUE(trans.Transparent());
    EXPECT_EQ(trans.TransparentColor(), TVXColor(entry[0] | (entry[1] << 8) | (entry[2] << 16)));

    // Drawn with the flag as read, each is pixel for pixel what Qt's reader makes of the first
    // image (fire.gif is an animation).
    for (const char* name : {"x-trans.gif", "fire.gif", "gifgrid.gif", "solid2.gif"}) {
        SCOPED_TRACE(name);
        const QString path = data + "/gif/" + name;
        TVXPicture pic = Load(path);
        const QImage first = QImageReader(path).read();
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(pic.Kind(), pkGif);
        // The height needs no check of its own: MaxChannelDiff returns 256 when the sizes differ.
        EXPECT_EQ(pic.Width(), first.width());
        EXPECT_EQ(MaxChannelDiff(pic.Drawable(), first), 0);
    }
    // With the flag on and a transparent index in use, the drawable has to carry alpha, so that
    // those pixels can be left out when it is drawn.
    EXPECT_TRUE(trans.Drawable().hasAlphaChannel());

    // Damage after the first image leaves that image whole: it loads.
    const QByteArray fire = ReadTestFile(data + "/gif/fire.gif");
    TVXPicture cut = Load(MakeTestFile(Dir.path(), "cut.gif", fire.left(fire.size() * 2 / 3)));
    EXPECT_EQ(cut.Drawable(), Load(data + "/gif/fire.gif").Drawable());

    TVXPicture plain = Load(data + "/gif/treescap.gif");
    TVXPicture interlaced = Load(data + "/gif/treescap-interlaced.gif");
    EXPECT_EQ(plain.Width(), 40);
    // Interlacing changes only the order of the rows in the file, so both must decode to the same
    // image.
    EXPECT_EQ(plain.Drawable(), interlaced.Drawable());
    EXPECT_FALSE(plain.Transparent());
}

TEST_F(PictureTest, GifTransparencyAsReadAndAsWritten) {
    const std::vector<QRgb> colours = {kRed, kGreen, kBlue, kWhite};
    const std::vector<GifPixelType> pixels = {0, 1, 2, 3, 2, 1};
    struct Case {
        const char* Name;
        std::vector<GifFrame> Frames;
        bool Transparent;
    };
    // The background index passed to WriteGif is 2 for each case, so the colour reported is blue
    // even where the transparent index is 1, which is green. The colour follows the screen's
    // background and the flag follows the images.
    const Case cases[] = {
        {"none", {{0, 0, 3, 2, pixels}}, false},
        {"first", {{0, 0, 3, 2, pixels, 1}}, true},
        // Only a later image asks for transparency: the flag is still set.
        {"later", {{0, 0, 3, 2, pixels}, {0, 0, 1, 1, {0}, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Dir.filePath(QString::fromLatin1(c.Name) + ".Gif");
        ASSERT_TRUE(WriteGif(path, 3, 2, colours, 2, c.Frames));
        TVXPicture pic = Load(path);
        EXPECT_EQ(pic.Kind(), pkGif);
        EXPECT_EQ(pic.Transparent(), c.Transparent);
        EXPECT_EQ(pic.TransparentColor(), Col(kBlue));
        EXPECT_EQ(pic.Width(), 3);
        EXPECT_EQ(pic.Height(), 2);
    }

    // Writing a colour sets the background: found in the table, or added to it.
    const QString path = Dir.filePath("set.gif");
    // Background index 0 is red while the transparent index is 1, so the first check again tells
    // the two apart before the colour is changed.
    ASSERT_TRUE(WriteGif(path, 3, 2, colours, 0, {{0, 0, 3, 2, pixels, 1}}));
    TVXPicture pic = Load(path);
    EXPECT_EQ(pic.TransparentColor(), Col(kRed));
    pic.SetTransparentColor(Col(kWhite));
    EXPECT_EQ(pic.TransparentColor(), Col(kWhite));
    pic.SetTransparentColor(0x00345678);
    EXPECT_EQ(pic.TransparentColor(), 0x00345678);
}

TEST_F(PictureTest, GifFirstImageSitsOnItsScreen) {
    // A 2x1 image at (1, 1) of a 4x3 screen; the rest shows the background index.
    const QString path = Dir.filePath("offset.gif");
    ASSERT_TRUE(WriteGif(path, 4, 3, {kRed, kGreen, kBlue, kWhite}, 3, {{1, 1, 2, 1, {0, 1}}}));
    TVXPicture pic = Load(path);
    EXPECT_EQ(Pixels(Draw(pic)), (Grid{{kWhite, kWhite, kWhite, kWhite},
                                       {kWhite, kRed, kGreen, kWhite},
                                       {kWhite, kWhite, kWhite, kWhite}}));

    // Interlaced rows land where they belong.
    std::vector<GifPixelType> pixels;
    Grid expected;
    // Eleven rows give each of the four interlace passes something to place: rows 0 and 8, then 4,
    // then 2, 6 and 10, then the odd ones. Neighbouring rows have different colours, so a row that
    // lands one place off shows.
    for (int y = 0; y < 11; ++y) {
        pixels.push_back(GifPixelType(y % 4));
        expected.push_back({std::vector<QRgb>{kRed, kGreen, kBlue, kWhite}[size_t(y % 4)]});
    }
    const QString tall = Dir.filePath("interlaced.gif");
    GifFrame frame{0, 0, 1, 11, pixels};
    frame.Interlace = true;
    ASSERT_TRUE(WriteGif(tall, 1, 11, {kRed, kGreen, kBlue, kWhite}, 0, {frame}));
    EXPECT_EQ(Pixels(Draw(Load(tall))), expected);
}

// ---------------------------------------------------------------- PNG

TEST_F(PictureTest, PngSuite) {
    const QString data = TestDataDir();
    if (data.isEmpty()) GTEST_SKIP() << NoTestDataMessage();
    const QDir dir(data + "/pngsuite");
    const QStringList files = dir.entryList({"*.png"}, QDir::Files, QDir::Name);
    // Without this an empty or incomplete folder would pass, since the loop would have little or
    // nothing to check.
    ASSERT_GT(files.size(), 150);
    int corrupt = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        TVXPicture pic;
        // In this suite a name that starts with x marks a damaged file, which must be refused and
        // leave the picture empty.
        if (name.startsWith('x')) {
            ++corrupt;
            EXPECT_FALSE(pic.LoadFromFile(path));
            EXPECT_TRUE(pic.IsEmpty());
            continue;
        }
        ASSERT_TRUE(pic.LoadFromFile(path));
        const QByteArray raw = ReadTestFile(path);
        auto be32 = [&](int at) {
            // PNG numbers are big-endian. The signature, the chunk length and the chunk type take
            // 16 bytes, so IHDR puts the width at 16, the height at 20, the bit depth at 24 and
            // the colour type at 25.
            return int((uchar(raw[at]) << 24) | (uchar(raw[at + 1]) << 16) |
                       (uchar(raw[at + 2]) << 8) | uchar(raw[at + 3]));
        };
        EXPECT_EQ(pic.Kind(), pkPng);
        EXPECT_EQ(pic.Width(), be32(16));
        EXPECT_EQ(pic.Height(), be32(20));
        const int colourType = uchar(raw[25]);
        // Bit 4 of the colour type stands for an alpha channel and is set in types 4 and 6. The
        // other types can only be transparent through a tRNS chunk, found here by its name in the
        // raw bytes.
        EXPECT_EQ(pic.Transparent(), (colourType & 4) != 0 || raw.contains("tRNS"));
        // Qt's own reader agrees on the colours (16-bit samples may round the other way) and,
        // where the file has an alpha channel, on the alpha.
        // Qt turns a tRNS colour into alpha and keeps no colour under it, so only the pixels
        // it shows opaque are compared for those files; with 16-bit samples its reader (6.4)
        // misplaces pixels of such files, so those are left out.
        const bool colourKey = !(colourType & 4) && raw.contains("tRNS");
        if (colourKey && uchar(raw[24]) == 16) continue;
        const QImage qt = QImage(path).convertToFormat(QImage::Format_ARGB32);
        // With the flag off the drawable shows the stored colours without alpha, so it is compared
        // with Qt's image made opaque.
        pic.SetTransparent(false);
        QImage expected = Opaque(qt);
        // Where Qt's pixel is not opaque, the expected value is taken from the picture itself,
        // which makes the difference 0 and so removes that pixel from the comparison.
        if (colourKey)
            for (int y = 0; y < qt.height(); ++y)
                for (int x = 0; x < qt.width(); ++x)
                    if (qAlpha(qt.pixel(x, y)) < 255)
                        expected.setPixel(x, y, pic.Drawable().pixel(x, y));
        EXPECT_LE(MaxChannelDiff(pic.Drawable(), expected), 1);
        // With the flag on again the alpha has to match too. MaxChannelDiff premultiplies both
        // sides, so the colour under full transparency does not matter here.
        if (colourType & 4) {
            pic.SetTransparent(true);
            EXPECT_LE(MaxChannelDiff(pic.Drawable(), qt), 1);
        }
    }
    // Counts the damaged files, so that the refusals above cannot go unchecked because such files
    // were absent.
    EXPECT_EQ(corrupt, 14);
}

TEST_F(PictureTest, PngTransparentColourAsRead) {
    png_color_16 grey{};
    grey.gray = 0x44;
    png_color_16 rgb{};
    rgb.red = 0x11, rgb.green = 0x22, rgb.blue = 0x33;
    png_color_16 deep{};
    // Samples of 16 bits are reduced to 8: 0xFFFF, 0x8080 and 0 become FF, 80 and 00, which in the
    // order blue, green, red is 0x0080FF.
    deep.red = 0xFFFF, deep.green = 0x8080, deep.blue = 0x0000;
    png_color_16 grey2{};
    // A 2-bit sample is stretched to the full range: 2 of 3 is 170, or 0xAA, in each channel. The
    // byte 0x1B in that case packs the four pixels 0, 1, 2 and 3.
    grey2.gray = 2;
    const std::vector<png_color> palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    struct Case {
        const char* Name;
        TPngLayout Png;
        bool Transparent;
        TVXColor Colour;
    };
    // A file with an alpha channel is transparent but names no colour, so it reports 0. In the
    // palette case entry 1 is the first with alpha 0, and its 40, 50, 60 is 28, 32, 3C in
    // hexadecimal, hence 0x3C3228. In the half-transparent case the only alpha is 128 and the
    // other entries are opaque, so no entry qualifies.
    const Case cases[] = {
        {"rgb", {2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}}, false, 0},
        {"rgba", {2, 1, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 0, 4, 5, 6, 255}}, true, 0},
        {"grey", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x44, 0x45}, {}, {}, grey}, true, 0x444444},
        {"grey2", {4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B}, {}, {}, grey2}, true, 0xAAAAAA},
        {"truecolour", {1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {}, rgb}, true, 0x332211},
        {"deep", {1, 1, PNG_COLOR_TYPE_RGB, 16, {0, 0, 0, 0, 0, 0}, {}, {}, deep}, true, 0x0080FF},
        // The first palette entry whose alpha is 0, else 0.
        {"palette",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, palette, {255, 0, 0}},
         true,
         0x3C3228},
        {"halfpalette", {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, palette, {128}}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Dir.filePath(QString::fromLatin1(c.Name) + ".png");
        ASSERT_TRUE(WritePng(path, c.Png));
        TVXPicture pic = Load(path);
        EXPECT_EQ(pic.Kind(), pkPng);
        EXPECT_EQ(pic.Width(), c.Png.W);
        EXPECT_EQ(pic.Transparent(), c.Transparent);
        EXPECT_EQ(pic.TransparentColor(), c.Colour);
    }
}

// ---------------------------------------------------------------- drawing per kind

// One row per kind of picture: what a load reads, then what it draws on the background after
// each change of the transparent flag or colour.
struct TDrawStep {
    // Steps build on each other: a step that gives no flag or no colour keeps the one set before
    // it, or the one read from the file.
    std::optional<bool> Flag;       // set first, when given
    std::optional<TVXColor> Colour; // then set, when given
    Grid Drawn;                     // over kBack, afterwards
    bool Rgb32 = false;             // the drawable is then plain RGB32 (nothing left out)
};

// Steps run in order on one loaded picture, and FlagRead and ColourRead are checked before the
// first of them.
struct TKindRow {
    const char* Name;
    QString File;
    TVXPicKind Kind;
    bool FlagRead;
    TVXColor ColourRead;
    std::vector<TDrawStep> Steps;
    int Tolerance = 0; // channel difference allowed: blending with alpha rounds
};

// Formats a grid for failure messages, one line per row and each pixel as eight digits of
// AARRGGBB.
std::string HexRows(const Grid& g) {
    std::string out;
    for (const auto& row : g) {
        out += '\n';
        for (QRgb c : row)
            out += QStringLiteral(" %1").arg(c, 8, 16, QLatin1Char('0')).toStdString();
    }
    return out;
}

TEST_F(PictureTest, DrawingFollowsFlagAndColourPerKind) {
    const QRgb half = qRgba(200, 100, 50, 128);
    // Alpha 128 weighs the colour by 128 and the background by 255 - 128 = 127. The integer
    // division cuts off the fraction where the drawing may round, which is why the rows that use
    // this value allow a difference of 1.
    const QRgb halfOnBack =
        qRgb((200 * 128 + qRed(kBack) * 127) / 255, (100 * 128 + qGreen(kBack) * 127) / 255,
             (50 * 128 + qBlue(kBack) * 127) / 255);

    // The JPEG step sets white as the transparent colour, the colour of the whole picture, so if
    // the flag had an effect the entire image would vanish.
    QImage white(2, 2, QImage::Format_RGB32);
    white.fill(kWhite);
    QImage icon(2, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, 0);
    icon.setPixel(1, 0, kGreen);
    // The files differ only in the transparent index: the first marks index 1, green, and the
    // second marks none. Both have background index 2, so both report blue.
    const QString gifKey = Dir.filePath("key.gif"), gifPlain = Dir.filePath("plain.gif");
    ASSERT_TRUE(
        WriteGif(gifKey, 3, 1, {kRed, kGreen, kBlue, kWhite}, 2, {{0, 0, 3, 1, {0, 1, 2}, 1}}));
    ASSERT_TRUE(
        WriteGif(gifPlain, 3, 1, {kRed, kGreen, kBlue, kWhite}, 2, {{0, 0, 3, 1, {0, 1, 2}}}));
    const QString rgba = Dir.filePath("rgba.png"), pal = Dir.filePath("pal.png"),
                  keyed = Dir.filePath("keyed.png");
    ASSERT_TRUE(WritePng(
        rgba, {3, 1, PNG_COLOR_TYPE_RGBA, 8, {255, 0, 0, 0, 200, 100, 50, 128, 0, 0, 255, 255}}));
    // The alphas 0 and 128 cover the first two entries and the third stays opaque. That gives the
    // same three pixels as the RGBA file, so both can share one list of steps.
    ASSERT_TRUE(WritePng(pal, {3,
                               1,
                               PNG_COLOR_TYPE_PALETTE,
                               8,
                               {0, 1, 2},
                               {{255, 0, 0}, {200, 100, 50}, {0, 0, 255}},
                               {0, 128}}));
    png_color_16 green{};
    green.green = 255;
    ASSERT_TRUE(WritePng(
        keyed, {3, 1, PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {}, {}, green}));

    // The first pixel is red with alpha 0: it shows the background while the flag is on and its
    // own red once the flag is off.
    const std::vector<TDrawStep> alphaSteps = {
        {{}, {}, {{kBack, halfOnBack, kBlue}}},
        // The colour plays no part in drawing with alpha; without the flag alpha is ignored.
        {false, Col(kBlue), {{kRed, half | 0xFF000000, kBlue}}},
    };
    // In the bitmap row the colour read is the bottom-left blue, so turning the flag on removes
    // the blue pixel; 0x7A0000FF then removes both reds instead. In the first GIF row the marked
    // pixel shows the current colour while the flag is off, blue and then grey, and not its own
    // green. In the colour key row a new colour brings green back and removes blue, so the key is
    // matched against the stored pixels each time.
    const TKindRow rows[] = {
        {"bitmap: the colour matches on RGB only, bit 0x02000000 and the top byte ignored",
         MakeTestFile(Dir.path(), "d.bmp", MakeBmp({{kRed, kGreen}, {kBlue, kRed}}, 24)),
         pkBitmap,
         false,
         0x02FF0000,
         {{{}, {}, {{kRed, kGreen}, {kBlue, kRed}}},
          {true, {}, {{kRed, kGreen}, {kBack, kRed}}},
          {{}, 0x7A0000FF, {{kBack, kGreen}, {kBlue, kBack}}},
          {false, {}, {{kRed, kGreen}, {kBlue, kRed}}, true}}},
        {"jpeg: opaque whatever the flag and colour",
         MakeTestFile(Dir.path(), "d.jpg", Encode(white, "jpeg", 100)),
         pkJpeg,
         false,
         0,
         {{true, Col(kWhite), {{kWhite, kWhite}, {kWhite, kWhite}}}}},
        {"gif with a transparent index: off shows the colour there, on leaves it out",
         gifKey,
         pkGif,
         true,
         Col(kBlue),
         {{{}, {}, {{kRed, kBack, kBlue}}},
          {false, {}, {{kRed, kBlue, kBlue}}},
          {{}, Col(kGrey), {{kRed, kGrey, kBlue}}, true}}},
        {"gif without a transparent index: on leaves out pixels of the colour",
         gifPlain,
         pkGif,
         false,
         Col(kBlue),
         {{{}, {}, {{kRed, kGreen, kBlue}}},
          {true, {}, {{kRed, kGreen, kBack}}},
          {{}, Col(kRed), {{kBack, kGreen, kBlue}}}}},
        {"png with an alpha channel: on blends with the alpha", rgba, pkPng, true, 0, alphaSteps,
         1},
        {"png palette with alpha: as an alpha channel", pal, pkPng, true, Col(kRed), alphaSteps, 1},
        {"png with a colour key: on leaves out pixels of the colour",
         keyed,
         pkPng,
         true,
         Col(kGreen),
         {{{}, {}, {{kRed, kBack, kBlue}}},
          {{}, Col(kBlue), {{kRed, kGreen, kBack}}},
          {false, {}, {{kRed, kGreen, kBlue}}}}},
        {"icon: as decoded with its alpha; flag and colour are not its own",
         MakeTestFile(Dir.path(), "d.ico", Encode(icon, "ico")),
         pkNone,
         false,
         0,
         {{true, Col(kGreen), {{kBack, kGreen}}}}},
    };
    for (const TKindRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TVXPicture pic = Load(row.File);
        ASSERT_EQ(pic.Kind(), row.Kind);
        EXPECT_EQ(pic.Transparent(), row.FlagRead);
        EXPECT_EQ(pic.TransparentColor(), row.ColourRead);
        // These two hold what the picture should report. They start from the values read and carry
        // over to steps that set nothing.
        bool flag = row.FlagRead;
        TVXColor colour = row.ColourRead;
        for (size_t n = 0; n < row.Steps.size(); ++n) {
            SCOPED_TRACE("step " + std::to_string(n));
            const TDrawStep& step = row.Steps[n];
            // The assignment inside the call keeps the expected value in step with what the
            // picture was given. The flag goes first and then the colour, in the order the step
            // describes.
            if (step.Flag) pic.SetTransparent(flag = *step.Flag);
            if (step.Colour) pic.SetTransparentColor(colour = *step.Colour);
            // A bitmap's colour carries bit 0x02000000; an icon keeps neither flag nor colour.
            EXPECT_EQ(pic.Transparent(), row.Kind != pkNone && flag);
            // For a bitmap the flag bit is added and the rest of the value is kept, so 0x7A0000FF,
            // which already contains bit 0x02000000, reads back unchanged.
            EXPECT_EQ(pic.TransparentColor(), row.Kind == pkNone     ? 0
                                              : row.Kind == pkBitmap ? colour | VXBitmapColorFlag
                                                                     : colour);
            const QImage drawn = Draw(pic);
            EXPECT_LE(MaxChannelDiff(drawn, GridImage(step.Drawn)), row.Tolerance)
                << "drawn:" << HexRows(Pixels(drawn)) << "\nexpected:" << HexRows(step.Drawn);
            if (step.Rgb32) {
                EXPECT_EQ(pic.Drawable().format(), QImage::Format_RGB32);
            }
        }
    }
}

TEST_F(PictureTest, CopiesAreIndependentAndDrawingIsBuiltOnce) {
    TVXPicture pic = Load(MakeTestFile(Dir.path(), "c.bmp", MakeBmp({{kRed, kGreen}}, 24)));
    // Qt gives an image a new cache key when it is made anew or modified, so an equal key later on
    // means the drawable is still the same one.
    const qint64 key = pic.Drawable().cacheKey();
    QImage canvas(4, 4, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    pic.DrawTo(painter, 1, 2);
    pic.DrawTo(painter, 1, 2);
    // The painter must be finished before the canvas is read. The canvas was never filled, so only
    // a pixel that the picture covers has a known value.
    painter.end();
    EXPECT_EQ(canvas.pixel(1, 2), kRed);
    EXPECT_EQ(pic.Drawable().cacheKey(), key);
    pic.SetTransparent(false); // unchanged: nothing rebuilt
    pic.SetTransparentColor(pic.TransparentColor());
    EXPECT_EQ(pic.Drawable().cacheKey(), key);

    // The copy takes over the bottom-left red as its colour, so with the flag on it loses the red
    // pixel while the source still draws both.
    TVXPicture copy = pic;
    copy.SetTransparent(true);
    EXPECT_EQ(Pixels(Draw(copy)), (Grid{{kBack, kGreen}}));
    EXPECT_EQ(Pixels(Draw(pic)), (Grid{{kRed, kGreen}}));
    EXPECT_FALSE(pic.Transparent());

    // Releasing the copy must leave the source loaded, even though both came from one load.
    copy.Release();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.Kind(), pkNone);
    EXPECT_EQ(copy.Width(), 0);
    EXPECT_FALSE(pic.IsEmpty());
}

// ---------------------------------------------------------------- failures

TEST_F(PictureTest, BadFilesFailCleanly) {
    QImage small(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            small.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) & 255));
    // The channel values stay within a byte: the largest are 39 * 6 = 234 and 29 * 8 = 232, and
    // the product is masked.
    const QByteArray png = Encode(small, "png"), jpeg = Encode(small, "jpeg", 90),
                     bmp = Encode(small, "bmp");
    const QString gifPath = Dir.filePath("whole.gif");
    ASSERT_TRUE(WriteGif(gifPath, 40, 30, {kRed, kGreen, kBlue, kWhite}, 0,
                         {{0, 0, 40, 30, std::vector<GifPixelType>(1200, 2)}}));
    const QByteArray gif = ReadTestFile(gifPath);
    QByteArray hugeJpeg = jpeg;
    // Finds the baseline frame header. After the marker come two bytes of length and one of
    // precision, so the high byte of the height is at +5 and that of the width at +7: 30 becomes
    // 0xFF1E and 40 becomes 0xFF28. The check before the writes matters, as a missing marker would
    // give index -1.
    const qsizetype sof = hugeJpeg.indexOf("\xff\xc0");
    ASSERT_GT(sof, 0);
    hugeJpeg[sof + 5] = hugeJpeg[sof + 7] = char(0xFF); // 65320 x 65320 or so
    QByteArray garbage;
    // The bytes come from a fixed formula and not from a random source, so each run tests the same
    // garbage.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919) >> 3));
    struct Case {
        const char* Name;
        QByteArray Bytes;
    };
    // Four kinds of failure: contents that are no picture, a valid picture under the extension of
    // another kind or with none that is known, files cut in half, and headers that claim large
    // sizes. The last are made from a few bytes or a patched header, so the test never has to
    // write a large image.
    const Case cases[] = {
        {"empty.png", {}},
        {"garbage.png", garbage},
        {"garbage.jpg", garbage},
        {"garbage.gif", garbage},
        {"garbage.bmp", garbage},
        {"garbage.ico", garbage},
        {"png.jpg", png},
        {"jpeg.png", jpeg},
        {"bmp.gif", bmp},
        {"gif.bmp", gif},
        {"png.txt", png},
        {"png", png},
        {"half.png", png.left(png.size() / 2)},
        {"half.jpg", jpeg.left(jpeg.size() / 2)},
        {"half.gif", gif.left(gif.size() / 2)},
        {"half.bmp", bmp.left(bmp.size() / 2)},
        {"huge.png", PngHeaderOnly(100000, 100000)},
        {"wide.png", PngHeaderOnly(16385, 1)},
        {"huge.bmp", BmpHeaderOnly(100000, 100000)},
        {"tall.bmp", BmpHeaderOnly(1, -16385)},
        {"huge.gif", GifHeaderOnly(65535, 65535)},
        {"huge.jpg", hugeJpeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new picture for each case, so the empty state checked below cannot be left over from
        // the case before.
        TVXPicture pic;
        EXPECT_FALSE(pic.LoadFromFile(MakeTestFile(Dir.path(), c.Name, c.Bytes)));
        EXPECT_TRUE(pic.IsEmpty());
        EXPECT_EQ(pic.Kind(), pkNone);
        EXPECT_EQ(pic.Width(), 0);
    }
    // The whole files load, so the failures above are the damage's doing.
    for (const char* name : {"whole.png", "whole.jpg", "whole.bmp"}) {
        // Character 6 is the first letter of the extension, which is enough to choose the bytes: p
        // for PNG, j for JPEG, and BMP otherwise.
        const QByteArray& bytes = name[6] == 'p' ? png : name[6] == 'j' ? jpeg : bmp;
        EXPECT_TRUE(TVXPicture().LoadFromFile(MakeTestFile(Dir.path(), name, bytes))) << name;
    }
    EXPECT_TRUE(TVXPicture().LoadFromFile(gifPath));

    TVXPicture pic;
    // A directory with a picture's extension exists as a path but cannot be read as a file, so it
    // must fail just as a missing file does.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.png"));
    EXPECT_FALSE(pic.LoadFromFile(Dir.filePath("folder.png")));
    EXPECT_FALSE(pic.LoadFromFile(Dir.filePath("missing.png")));
    // A failed load empties a holder that held a picture.
    ASSERT_TRUE(pic.LoadFromFile(Dir.filePath("whole.png")));
    EXPECT_FALSE(pic.LoadFromFile(Dir.filePath("garbage.png")));
    EXPECT_TRUE(pic.IsEmpty());
}

TEST_F(PictureTest, WidePathsLoad) {
    // The name mixes Japanese, a symbol and an accented letter, which a single 8-bit code page
    // would not hold together. The GIF below repeats the check because its decoder is a different
    // library.
    const QString path = Dir.filePath(QString::fromUtf8("絵 ✓ ü.PNG"));
    ASSERT_TRUE(WritePng(path, {1, 1, PNG_COLOR_TYPE_RGB, 8, {9, 8, 7}}));
    TVXPicture png = Load(path);
    EXPECT_EQ(Draw(png).pixel(0, 0), qRgb(9, 8, 7));
    const QString gifPath = Dir.filePath(QString::fromUtf8("動く.gif"));
    ASSERT_TRUE(WriteGif(gifPath, 1, 1, {kRed, kGreen}, 0, {{0, 0, 1, 1, {1}}}));
    EXPECT_EQ(Draw(Load(gifPath)).pixel(0, 0), kGreen);
}

} // namespace

// Pictures of 256 KiB to 2 MiB share blocks of memory: each stays whole and its own whatever
// order they go in, and a new block is taken when one is full.
TEST(PictureMemory, MidSizedPicturesShareBlocksAndOutliveEachOther) {
    std::vector<QImage> pictures;
    for (int i = 0; i < 7; ++i) {
        // At four bytes per pixel the sizes run from 300 * 300 * 4 = 360,000 bytes to 540 * 300 *
        // 4 = 648,000, about 3.5 million in total.
        QImage img = VXNewImage(300 + i * 40, 300, QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(img.isNull());
        // Each picture is filled with its own number, so if two of them overlapped, the later fill
        // would show up in the earlier picture.
        img.fill(qRgba(i, i, i, 255));
        // Copying a QImage shares its pixels, so the vector holds the very memory that VXNewImage
        // returned.
        pictures.push_back(img);
    }
    // One from the middle, then the first, then the last. The vector has the only reference left,
    // so assigning an empty image gives up the pixels at once.
    for (const size_t gone : {size_t(3), size_t(0), size_t(6)})
        pictures[gone] = QImage();
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].isNull()) continue;
        const int v = int(i);
        const QImage& img = pictures[i];
        // The first and the last pixel are read, since an overlap with a neighbour would reach one
        // end of the picture first.
        EXPECT_EQ(img.pixel(0, 0), qRgba(v, v, v, 255));
        EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1), qRgba(v, v, v, 255));
    }
    // Written again after the others went: nothing of theirs overlaps it.
    pictures[1].fill(Qt::white);
    // Picture 2 was made straight after picture 1 and is larger, so a fill that ran past the end
    // of 1 could show at its first pixel.
    EXPECT_EQ(pictures[2].pixel(0, 0), qRgba(2, 2, 2, 255));
    EXPECT_EQ(pictures[5].pixel(0, 0), qRgba(5, 5, 5, 255));
}
