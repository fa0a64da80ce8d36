// The fast PNG path against libpng: the same result for every file it takes, and every file it
// does not take (unusual or broken) left to libpng.
#include "TestSupport.h"
#include "VXCrc32.h"
#include "VXDeflate.h"
#include "VXExport.h"
#include "VXInflateZlib.h"
#include "VXPixelBuffers.h"
#include "VXPngFast.h"
#include "VXPngFilters.h"
#include "VXPngWriter.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <png.h>
#include <vector>
#include <zlib.h>

namespace {

using TDecoder = std::function<bool(QFile&, TVXDecoded&)>;

// The outcome of one decode. D holds nothing to rely on while Ok is false, so the helpers below
// look at Ok before they touch the picture.
struct TResult {
    bool Ok = false;
    TVXDecoded D;
};

// Opens a new QFile for each run, so no decoder inherits the read position another one left. A
// file that cannot be opened is recorded as a test failure and comes back with Ok false, the same
// as a refused file.
TResult DecodeFile(const QString& path, const TDecoder& decoder) {
    TResult r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return r;
    }
    r.Ok = decoder(file, r.D);
    return r;
}

// The reference result: libpng alone.
TResult Lib(const QString& path) {
    return DecodeFile(path, VXDecodePngLib);
}
// The decoder that may use either path. It has to match Lib even for files that Fast refuses.
TResult Both(const QString& path) {
    return DecodeFile(path, VXDecodePng);
}

// Same kind, flags, colour, format and pixels, byte for byte; the premultiplied picture, when
// there is one, is Qt's own conversion.
void ExpectSame(const TResult& fast, const TResult& lib) {
    // An ASSERT here leaves only this helper; the calling test carries on. Callers that need the
    // picture afterwards assert Ok themselves.
    ASSERT_EQ(fast.Ok, lib.Ok);
    // Both refused the file, which counts as agreement; there are no pictures to compare.
    if (!fast.Ok) return;
    const TVXDecoded &a = fast.D, &b = lib.D;
    EXPECT_EQ(a.Kind, b.Kind);
    EXPECT_EQ(a.Transparent, b.Transparent);
    EXPECT_EQ(a.TrColor, b.TrColor);
    EXPECT_EQ(a.HasAlpha, b.HasAlpha);
    // Format and size are settled before the row loop, which measures both pictures by the width
    // and height of the first.
    ASSERT_EQ(a.Image.format(), b.Image.format());
    ASSERT_EQ(a.Image.size(), b.Image.size());
    // Four bytes a pixel, counted from the width and not from the stride, so padding at the end of
    // a scan line is left out of the comparison.
    const size_t rowBytes = size_t(a.Image.width()) * 4;
    // Counting the differing rows gives one message for a broken picture instead of one for each
    // row.
    int differing = 0;
    for (int y = 0; y < a.Image.height(); ++y)
        differing += std::memcmp(a.Image.constScanLine(y), b.Image.constScanLine(y), rowBytes) != 0;
    EXPECT_EQ(differing, 0) << "rows differ";
    // Only the first argument's premultiplied picture is checked, and against its own Image. The
    // second argument need not have one.
    if (!a.Premultiplied.isNull()) {
        EXPECT_EQ(a.Image.format(), QImage::Format_ARGB32);
        EXPECT_EQ(a.Premultiplied, a.Image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

// The first rows alone, asked for both ways: the whole picture's top rows, premultiplied alike.
void ExpectFirstRows(const QString& path, const TResult& whole) {
    if (!whole.Ok) return;
    // The whole decode ran without PremultipliedOnly, so its Image is filled and can serve as the
    // source for the top rows.
    const QImage& all = whole.D.Image;
    // One row and half the rows, rounded up: a height of 9 gives 1 and 5. For a height of 2 both
    // come to 1.
    for (const int rows : {1, (all.height() + 1) / 2})
        for (const TVXPngInflate how : {TVXPngInflate::Whole, TVXPngInflate::Banded}) {
            // As many rows as the picture has would be a whole decode again, so a picture one row
            // high is skipped altogether.
            if (rows >= all.height()) continue;
            SCOPED_TRACE(testing::Message() << rows << " rows, "
                                            << (how == TVXPngInflate::Whole ? "whole" : "banded"));
            const TResult part = DecodeFile(path, [rows, how](QFile& f, TVXDecoded& d) {
                // Rows and PremultipliedOnly are requests, set in the result object before the
                // decoder gets it. The one-row run combines both requests; a run of more rows asks
                // for the row limit alone.
                d.Rows = rows;
                d.PremultipliedOnly = rows == 1;
                return VXDecodePngFast(f, d, how);
            });
            ASSERT_TRUE(part.Ok);
            // With PremultipliedOnly the pixels arrive in Premultiplied, or in Image when the
            // picture is opaque, so whichever is filled gets compared.
            const QImage& got = part.D.Image.isNull() ? part.D.Premultiplied : part.D.Image;
            ASSERT_EQ(got.size(), QSize(all.width(), rows));
            // Both sides are converted to the premultiplied format, so the comparison does not
            // depend on which format the partial decode chose.
            EXPECT_EQ(got.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      all.copy(0, 0, all.width(), rows)
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
}

// The fast path, inflating whole and a band at a time, which must agree.
TResult Fast(const QString& path) {
    auto with = [](TVXPngInflate how) {
        return [how](QFile& f, TVXDecoded& d) { return VXDecodePngFast(f, d, how); };
    };
    const TResult whole = DecodeFile(path, with(TVXPngInflate::Whole));
    const TResult banded = DecodeFile(path, with(TVXPngInflate::Banded));
    {
        SCOPED_TRACE("banded against whole");
        ExpectSame(banded, whole);
    }
    // Asked for the premultiplied picture alone, both ways and undone in place in the picture's
    // buffer (while buffers are reused, twice so that the second takes the first's buffer):
    // that picture, or an opaque one as RGB32, and nothing else.
    struct TWay {
        const char* Name;
        TVXPngInflate How;
        bool Reuse;
    };
    std::optional<TVXBufferReuse> reuse;
    for (const TWay way :
         {TWay{"whole", TVXPngInflate::Whole, false}, TWay{"banded", TVXPngInflate::Banded, false},
          TWay{"in place", TVXPngInflate::Whole, true},
          TWay{"in place again", TVXPngInflate::Whole, true}}) {
        SCOPED_TRACE(testing::Message() << "premultiplied alone, " << way.Name);
        if (way.Reuse && !reuse) reuse.emplace(64 << 20);
        const TResult alone = DecodeFile(path, [how = way.How](QFile& f, TVXDecoded& d) {
            d.PremultipliedOnly = true;
            return VXDecodePngFast(f, d, how);
        });
        EXPECT_EQ(alone.Ok, whole.Ok);
        if (!alone.Ok || !whole.Ok) continue;
        EXPECT_EQ(alone.D.HasAlpha, whole.D.HasAlpha);
        EXPECT_EQ(alone.D.Transparent, whole.D.Transparent);
        if (whole.D.Premultiplied.isNull()) {
            EXPECT_EQ(alone.D.Image, whole.D.Image);
            EXPECT_EQ(alone.D.Image.format(), whole.D.Image.format());
            EXPECT_TRUE(alone.D.Premultiplied.isNull());
        } else {
            EXPECT_TRUE(alone.D.Image.isNull());
            EXPECT_EQ(alone.D.Premultiplied, whole.D.Premultiplied);
        }
    }
    {
        SCOPED_TRACE("first rows alone");
        ExpectFirstRows(path, whole);
    }
    return whole;
}

// Reads four bytes, most significant first, as PNG stores its numbers; at + 3 must lie inside the
// array. The uchar casts keep bytes of 0x80 and above from being sign-extended into the higher
// bits.
quint32 Be32(const QByteArray& b, qsizetype at) {
    return quint32(uchar(b[at])) << 24 | quint32(uchar(b[at + 1])) << 16 |
           quint32(uchar(b[at + 2])) << 8 | quint32(uchar(b[at + 3]));
}

// The reverse of Be32. For example 45455, which is 0xB18F, becomes 00 00 B1 8F.
QByteArray BeBytes(quint32 v) {
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

// Builds a chunk as length, type, data and CRC. The length counts the data alone while the CRC
// covers type and data, so both are joined in body first. Exactly four characters of type are
// read.
QByteArray Chunk(const char* type, const QByteArray& data) {
    QByteArray body = QByteArray(type, 4) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    return BeBytes(quint32(data.size())) + body + BeBytes(quint32(crc));
}

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);

// The 13 data bytes are width, height, depth, colour type, two zero bytes for the compression and
// filter methods, and the interlace method. After the 8-byte signature the CRC therefore starts at
// offset 8 + 4 + 4 + 13 = 29, which a damage case below relies on.
QByteArray Ihdr(int w, int h, int depth, int colorType, int interlace = 0) {
    return Chunk("IHDR", BeBytes(quint32(w)) + BeBytes(quint32(h)) + QByteArray(1, char(depth)) +
                             QByteArray(1, char(colorType)) + QByteArray(2, 0) +
                             QByteArray(1, char(interlace)));
}

// Raw pixels: RGB or RGBA, 8 bits, row after row.
struct TPixels {
    // Bpp counts bytes, 3 or 4. Rows follow each other without padding, unlike the scan lines of a
    // QImage.
    int W = 0, H = 0, Bpp = 4;
    std::vector<uchar> Data;
    uchar* Row(int y) { return Data.data() + size_t(y) * size_t(W) * size_t(Bpp); }
};

// Noise gives the predictors nothing to work with, Smooth suits them, FewValues uses just 0, 127
// and 254, and OpaqueAlpha is noise with the fourth byte fixed at 255.
enum class TContent { Noise, Smooth, FewValues, OpaqueAlpha };

// The generator is seeded by the caller, so the same arguments give the same pixels and a failing
// case can be repeated.
TPixels MakePixels(int w, int h, int bpp, TContent content, quint32 seed) {
    TPixels p{w, h, bpp, std::vector<uchar>(size_t(w) * size_t(h) * size_t(bpp))};
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bpp; ++c) {
                uchar v = 0;
                switch (content) {
                case TContent::Noise:
                    v = uchar(rng.bounded(256));
                    break;
                case TContent::Smooth:
                    // A different slope for each channel plus a jitter of 0 to 2, wrapping at 256.
                    // At x 10, y 2 and channel 0 the value is 30 + 10 = 40, 41 or 42.
                    v = uchar(x * (c + 3) + y * (5 - c) + int(rng.bounded(3)));
                    break;
                case TContent::FewValues: // ties everywhere in the predictors
                    v = uchar(rng.bounded(3) * 127);
                    break;
                case TContent::OpaqueAlpha:
                    // With three bytes a pixel c never reaches 3, so the content is then plain
                    // noise.
                    v = c == 3 ? 255 : uchar(rng.bounded(256));
                    break;
                }
                p.Row(y)[size_t(x) * size_t(bpp) + size_t(c)] = v;
            }
    return p;
}

// The Paeth predictor: the neighbour nearest to a + b - c, where ties go to left, then above, then
// upper left. With left 120, above 90 and upper left 100 the estimate is 110, the distances are
// 10, 20 and 10, and the tie gives 120. Another order of comparison would produce rows that decode
// to wrong pixels.
int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The filtered image data, one filter byte per row.
QByteArray FilterRows(TPixels& p, const std::vector<int>& filters) {
    // Predictions come from the unfiltered pixels in p, which are what a decoder has rebuilt by
    // the time it needs them, and not from the bytes written to out.
    QByteArray out;
    const int n = p.W * p.Bpp;
    // Stands in for the row above the first one, which the PNG filters take as all zero.
    std::vector<uchar> zero(size_t(n), 0);
    for (int y = 0; y < p.H; ++y) {
        const uchar* cur = p.Row(y);
        const uchar* up = y > 0 ? p.Row(y - 1) : zero.data();
        // The filter list repeats down the picture: {4, 3, 1} gives rows 0 to 3 the types 4, 3, 1
        // and 4. The list must not be empty, since its size is the divisor.
        const int f = filters[size_t(y) % filters.size()];
        out.append(char(f));
        for (int i = 0; i < n; ++i) {
            // The left neighbour is the same channel of the previous pixel, Bpp bytes back; for
            // the first pixel of a row it counts as 0, and so does the upper left one.
            const int a = i >= p.Bpp ? cur[i - p.Bpp] : 0, b = up[i];
            const int c = i >= p.Bpp ? up[i - p.Bpp] : 0;
            // The average is taken on ints, so 255 + 255 does not wrap before it is halved. Type 0
            // predicts nothing and stores the byte as it is.
            const int pred = f == 1   ? a
                             : f == 2 ? b
                             : f == 3 ? (a + b) / 2
                             : f == 4 ? Paeth(a, b, c)
                                      : 0;
            // The difference is kept modulo 256: a byte of 5 predicted as 10 is stored as 251, and
            // adding 10 back gives 5 again.
            out.append(char(uchar(cur[i] - pred)));
        }
    }
    return out;
}

QByteArray Deflate(const QByteArray& data, int level = 6) {
    // The worst-case size, so incompressible data fits too. compress2 reads size as the room
    // available and replaces it with the length actually written.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), 0);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
                  level) != Z_OK)
        ADD_FAILURE() << "compress2";
    out.resize(qsizetype(size));
    return out;
}

// Like Deflate, but with the window size and strategy open to choice, which compress2 does not
// offer. A failure gives an empty array.
QByteArray ZlibDeflate(const QByteArray& data, int level, int windowBits = 15,
                       int strategy = Z_DEFAULT_STRATEGY) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, windowBits, 9, strategy) != Z_OK) return {};
    // Room for the whole result, since deflate is called just once with Z_FINISH and gets no
    // second buffer.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size())) + 64), 0);
    // zlib's input pointer is not const, but deflate only reads through it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int ret = deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    // Any code other than Z_STREAM_END means the stream is incomplete, so the partial bytes are
    // dropped.
    return ret == Z_STREAM_END ? out : QByteArray();
}

// The stream as IDAT chunks of the given sizes in turn (0 makes an empty chunk).
QByteArray IdatChunks(const QByteArray& stream, const std::vector<int>& sizes) {
    QByteArray out;
    qsizetype at = 0;
    for (size_t i = 0; at < stream.size(); ++i) {
        const int n = sizes.empty() ? int(stream.size()) : sizes[i % sizes.size()];
        // mid() stops at the end of the stream, so the last chunk may be shorter than its size
        // asks for.
        out += Chunk("IDAT", stream.mid(at, n));
        at += n;
    }
    return out;
}

// Colour type 6 is RGBA and 2 is RGB. Chunks passed as before land between IHDR and the image
// data.
QByteArray PngFile(const TPixels& p, const QByteArray& idat, const QByteArray& before = {}) {
    return kSignature + Ihdr(p.W, p.H, 8, p.Bpp == 4 ? 6 : 2) + before + idat + Chunk("IEND", {});
}

// libpng names a smaller window in the zlib header of small pictures, which sends them to libpng
// itself; the header of the first IDAT chunk rewritten to name 32 KiB (the data keep to any
// larger window) lets the fast path take them.
QByteArray WholeWindow(QByteArray png) {
    const qsizetype at = png.indexOf("IDAT") + 4;
    if (at < 4 || Be32(png, at - 8) < 2) return png;
    const uchar flg = uchar(png[at + 1]) & 0xC0;
    png[at] = char(0x78);
    png[at + 1] = char(flg + 31 - (0x7800 + flg) % 31);
    const qsizetype len = qsizetype(Be32(png, at - 8));
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(png.constData() + at - 4), uInt(len + 4));
    png.replace(at + len, 4, BeBytes(quint32(crc)));
    return png;
}

// libpng's own writer with the given filters (PNG_FILTER_* flags).
QByteArray LibpngFile(const TPixels& p, int filters) {
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Pointers into the pixels of p, which must stay alive until the write is done. The const_cast
    // is there because libpng's row type is not const.
    std::vector<png_bytep> rows;
    for (int y = 0; y < p.H; ++y)
        rows.push_back(const_cast<png_bytep>(p.Data.data() + size_t(y) * size_t(p.W * p.Bpp)));
    // libpng reports an error by jumping back to this point with a non-zero value, which leads to
    // the else branch. The jump target must be set before the calls inside the block, any of which
    // can fail.
    if (!setjmp(png_jmpbuf(png))) {
        png_set_write_fn(
            png, &bytes,
            [](png_structp s, png_bytep data, size_t n) {
                // The I/O pointer is the address of bytes, as given to png_set_write_fn, so the
                // file is gathered in memory.
                static_cast<QByteArray*>(png_get_io_ptr(s))
                    ->append(reinterpret_cast<const char*>(data), qsizetype(n));
            },
            nullptr);
        png_set_IHDR(png, info, png_uint_32(p.W), png_uint_32(p.H), 8,
                     p.Bpp == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // The flags name the filters libpng may choose from; with several set it picks one for
        // each row.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, info);
    } else {
        ADD_FAILURE() << "libpng could not write";
    }
    png_destroy_write_struct(&png, &info);
    return WholeWindow(bytes);
}

class PngFastTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test starts without its
    // directory.
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    QString Save(const QByteArray& bytes, const QString& name = QStringLiteral("t.png")) {
        return MakeTestFile(Dir.path(), name, bytes);
    }
    void ExpectEveryFilter(std::initializer_list<int> widths, std::initializer_list<int> heights);
    // The fast path takes the file and decodes it as libpng does.
    void ExpectTaken(const QByteArray& bytes) {
        const QString path = Save(bytes);
        const TResult fast = Fast(path);
        ASSERT_TRUE(fast.Ok);
        ExpectSame(fast, Lib(path));
        // An RGBA picture comes premultiplied too, unless it is opaque and kept as RGB32.
        EXPECT_EQ(fast.D.Image.format() == QImage::Format_ARGB32, !fast.D.Premultiplied.isNull());
    }
    QTemporaryDir Dir;
};

TEST_F(PngFastTest, PngSuiteDecodesAsWithLibpng) {
    const QString data = TestDataDir();
    // The suite's pictures are external test data; without them the test reports itself as skipped
    // and not as failed.
    if (data.isEmpty()) GTEST_SKIP() << NoTestDataMessage();
    const QDir dir(data + "/pngsuite");
    int taken = 0;
    for (const QString& name : dir.entryList({"*.png"}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        const TResult fast = Fast(path), lib = Lib(path);
        // In PngSuite names starting with x mark corrupt files, so neither the fast path nor the
        // combined decoder may accept them.
        if (name.startsWith('x')) {
            EXPECT_FALSE(fast.Ok);
            EXPECT_FALSE(Both(path).Ok);
            continue;
        }
        ASSERT_TRUE(lib.Ok);
        // A refusal is no failure here, because many files in the suite are of kinds the fast path
        // leaves to libpng. The combined decoder must match in either case.
        if (fast.Ok) {
            ++taken;
            ExpectSame(fast, lib);
        }
        ExpectSame(Both(path), lib);
    }
    // basn2c08, basn6a08, the filter and compression files, the ancillary chunk files ...
    EXPECT_GE(taken, 20);
}

// Every libpng filter choice over the sizes, both pixel widths and both kinds of content.
void PngFastTest::ExpectEveryFilter(std::initializer_list<int> widths,
                                    std::initializer_list<int> heights) {
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                           PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    quint32 seed = 1;
    for (int bpp : {3, 4})
        for (int w : widths)
            for (int h : heights)
                for (int f : filters) {
                    SCOPED_TRACE(testing::Message()
                                 << "bpp " << bpp << " size " << w << "x" << h << " filters " << f);
                    TPixels p =
                        MakePixels(w, h, bpp, seed % 2 ? TContent::Noise : TContent::Smooth, seed);
                    ++seed;
                    ExpectTaken(LibpngFile(p, f));
                }
}

TEST_F(PngFastTest, EveryLibpngFilterAtEverySize) {
    ExpectEveryFilter({1, 2, 3, 5, 7, 8, 9, 16, 17, 33}, {1, 2, 3, 4, 5, 9});
    // Groups of sixteen rows, then of eight, four and one.
    ExpectEveryFilter({15, 16, 17, 40}, {16, 17, 31, 45});
}

// Processors without AVX2 run the four-row SSE2 kernels for every row: the same cases again.
TEST_F(PngFastTest, Sse2KernelsAgreeWithLibpng) {
    VXPngFiltersAllowAvx2(false);
    struct Restore {
        ~Restore() { VXPngFiltersAllowAvx2(true); }
    } restore;
    ExpectEveryFilter({1, 5, 17, 33}, {1, 4, 9, 17, 33});
}

TEST_F(PngFastTest, MixedFiltersContentsAndChunkSplits) {
    // Row filters in every mix within the groups of rows that are undone together, the
    // image data split at every kind of place (inside the zlib header and check bytes too),
    // empty IDAT chunks and ancillary chunks before them.
    const std::vector<std::vector<int>> filterSets = {
        {4},
        {3},
        {1},
        {2},
        {0},
        {4, 3},
        {3, 4, 4, 4},
        {0, 1, 2, 3, 4},
        {4, 4, 4, 1},
        {2, 3, 3},
        // Halves of a group of sixteen that differ: Paeth over Avg, Paeth over a mix, and over
        // rows that need no diagonal at all.
        {4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3},
        {4, 4, 4, 4, 4, 4, 4, 4, 1, 3, 0, 4, 2, 3, 4, 4},
        {4, 4, 4, 4, 4, 4, 4, 4, 2, 2, 2, 1, 1, 0, 2, 2}};
    const std::vector<std::vector<int>> splits = {{}, {1}, {2, 0, 5}, {7, 13}, {1000}};
    const QByteArray ancillary =
        Chunk("gAMA", BeBytes(45455)) + Chunk("tEXt", QByteArray("Comment\0x", 9));
    quint32 seed = 100;
    for (int bpp : {3, 4})
        for (TContent content :
             {TContent::Noise, TContent::Smooth, TContent::FewValues, TContent::OpaqueAlpha})
            for (const QSize size :
                 {QSize(1, 6), QSize(8, 8), QSize(13, 11), QSize(70, 9), QSize(300, 70)})
                for (size_t i = 0; i < filterSets.size(); ++i) {
                    SCOPED_TRACE(testing::Message()
                                 << "bpp " << bpp << " content " << int(content) << " size "
                                 << size.width() << "x" << size.height() << " filter set " << i);
                    TPixels p = MakePixels(size.width(), size.height(), bpp, content, ++seed);
                    const QByteArray stream = Deflate(FilterRows(p, filterSets[i]), int(seed % 10));
                    ExpectTaken(PngFile(p, IdatChunks(stream, splits[seed % splits.size()]),
                                        seed % 3 ? QByteArray() : ancillary));
                }
}

TEST_F(PngFastTest, OpaqueAlphaStaysRgb32AndPremultipliesAsQt) {
    // Every value under every alpha.
    TPixels all{256, 256, 4, std::vector<uchar>(256 * 256 * 4)};
    for (int a = 0; a < 256; ++a)
        for (int v = 0; v < 256; ++v) {
            uchar* px = all.Row(a) + v * 4;
            // Three different colour channels, so that swapped channels show up: value 10 gives
            // red 10, green 245 and blue 70.
            px[0] = uchar(v), px[1] = uchar(255 - v), px[2] = uchar(v * 7), px[3] = uchar(a);
        }
    const QString path = Save(PngFile(all, IdatChunks(Deflate(FilterRows(all, {4, 1})), {})));
    const TResult fast = Fast(path);
    ASSERT_TRUE(fast.Ok);
    ExpectSame(fast, Lib(path));
    // Tests each pixel against qPremultiply, besides the comparison with Qt's conversion of the
    // whole image in ExpectSame.
    for (int a = 0; a < 256; ++a)
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(fast.D.Premultiplied.pixel(v, a), qPremultiply(fast.D.Image.pixel(v, a)));

    TPixels opaque = MakePixels(33, 9, 4, TContent::OpaqueAlpha, 7);
    const QString opaquePath =
        Save(PngFile(opaque, IdatChunks(Deflate(FilterRows(opaque, {4})), {})));
    const TResult o = Fast(opaquePath);
    ASSERT_TRUE(o.Ok);
    EXPECT_EQ(o.D.Image.format(), QImage::Format_RGB32);
    EXPECT_TRUE(o.D.Premultiplied.isNull());
    // HasAlpha is still set although the picture is RGB32 with every pixel opaque: it goes with
    // the file's alpha channel and not with the pixels' transparency.
    EXPECT_TRUE(o.D.HasAlpha);
    ExpectSame(o, Lib(opaquePath));
}

TEST_F(PngFastTest, UnusualAndBrokenFilesGoToLibpng) {
    TPixels p = MakePixels(40, 12, 4, TContent::Smooth, 3);
    const QByteArray filtered = FilterRows(p, {4, 3, 1});
    const QByteArray stream = Deflate(filtered);
    const QByteArray good = PngFile(p, IdatChunks(stream, {100}));
    ExpectTaken(good);

    auto flip = [](QByteArray b, qsizetype at) {
        b[at] = char(b[at] ^ 0x40);
        return b;
    };
    const qsizetype firstIdat = good.indexOf("IDAT");
    const qsizetype idatEnd = good.indexOf("IEND") - 4; // after the last IDAT's CRC
    // A stream that ends without its four check bytes: the last bytes cut from the zlib data.
    const QByteArray noCheck = stream.left(stream.size() - 4);
    QByteArray badCheck = stream;
    badCheck[badCheck.size() - 1] = char(badCheck[badCheck.size() - 1] ^ 1);
    QByteArray dictionary = stream;
    dictionary[1] = char(0x20 | (31 - (uchar(dictionary[0]) * 256 + 0x20) % 31));
    // The header names a 512-byte window; the data reaches further back.
    QByteArray narrowHeader = stream;
    narrowHeader[0] = char(0x18);
    narrowHeader[1] = char(31 - (0x18 * 256) % 31);
    QByteArray badFilter = filtered;
    badFilter[0] = 5;
    struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"IHDR CRC", flip(good, 29)},
        {"first IDAT CRC", flip(good, firstIdat + 4 + 100)},
        {"IDAT data under its CRC", flip(good, firstIdat + 30)},
        {"last IDAT CRC", flip(good, idatEnd - 1)},
        {"ancillary CRC", kSignature + Ihdr(40, 12, 8, 6) +
                              flip(Chunk("gAMA", BeBytes(45455)), 10) + IdatChunks(stream, {}) +
                              Chunk("IEND", {})},
        {"cut in the image data", good.left(firstIdat + 50)},
        {"cut before the last CRC", good.left(idatEnd - 4)},
        {"too little image data",
         PngFile(p, IdatChunks(Deflate(filtered.left(filtered.size() - 1)), {}))},
        {"over-long image data", PngFile(p, IdatChunks(Deflate(filtered + QByteArray(9, 0)), {}))},
        {"wrong Adler-32", PngFile(p, Chunk("IDAT", badCheck))},
        {"window named too small", PngFile(p, Chunk("IDAT", narrowHeader))},
        {"no check bytes", PngFile(p, Chunk("IDAT", noCheck))},
        {"filter type 5", PngFile(p, IdatChunks(Deflate(badFilter), {}))},
        {"zlib header check", PngFile(p, Chunk("IDAT", flip(stream, 1)))},
        {"preset dictionary", PngFile(p, Chunk("IDAT", dictionary))},
        {"IDAT after another chunk",
         PngFile(p, Chunk("IDAT", stream.left(20)) + Chunk("tEXt", "a\0b") +
                        Chunk("IDAT", stream.mid(20)))},
        {"tRNS", PngFile(p, IdatChunks(stream, {}), Chunk("tRNS", QByteArray(6, 0)))},
        {"PLTE", PngFile(p, IdatChunks(stream, {}), Chunk("PLTE", QByteArray(6, 1)))},
        {"unknown critical chunk", PngFile(p, IdatChunks(stream, {}), Chunk("ABCD", "1"))},
        {"interlaced",
         kSignature + Ihdr(40, 12, 8, 6, 1) + IdatChunks(stream, {}) + Chunk("IEND", {})},
        {"16-bit", kSignature + Ihdr(20, 12, 16, 6) + IdatChunks(stream, {}) + Chunk("IEND", {})},
        {"IEND first", kSignature + Ihdr(40, 12, 8, 6) + Chunk("IEND", {})},
        // The whole image data, then the header of an IDAT chunk of 3.7 GB and no IEND.
        {"IDAT of an impossible length after the image data",
         good.left(idatEnd) + QByteArray("\xDC\x00\x00\x00IDAT", 8)},
        {"IDAT longer than the file after the image data",
         good.left(idatEnd) + QByteArray("\x10\x00\x00\x00IDAT", 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Save(c.Bytes);
        EXPECT_FALSE(Fast(path).Ok);
        ExpectSame(Both(path), Lib(path));
    }
    // libpng reads nothing after the image data either, and takes bytes after the zlib
    // stream's check value with a warning.
    ExpectTaken(good.left(idatEnd));
    ExpectTaken(PngFile(p, Chunk("IDAT", stream + "xyz")));
    ExpectTaken(PngFile(p, Chunk("IDAT", stream) + Chunk("IDAT", "more")));
    EXPECT_FALSE(Both(Save(flip(good, firstIdat + 30))).Ok);
    EXPECT_FALSE(Both(Save(good.left(firstIdat + 50))).Ok);
    EXPECT_FALSE(Both(Save(PngFile(p, Chunk("IDAT", badCheck)))).Ok);
    EXPECT_FALSE(Both(Save(PngFile(p, Chunk("IDAT", narrowHeader)))).Ok);
    // A small window that the data keeps to is libpng's to decode, and it does.
    const QString narrow = Save(PngFile(p, Chunk("IDAT", ZlibDeflate(filtered, 9, 9))));
    EXPECT_FALSE(Fast(narrow).Ok);
    EXPECT_TRUE(Both(narrow).Ok);
    ExpectSame(Both(narrow), Both(Save(good)));
}

// ---------------------------------------------------------------- inflating

struct TInflated {
    bool Ok = false;
    QByteArray Out;
    size_t Used = 0;
};

TInflated Ours(const QByteArray& stream, size_t outLen) {
    TInflated r;
    // The spare byte gives the decoder a real pointer even for an output length of 0.
    std::vector<uchar> out(outLen + 1);
    r.Ok = VXInflateZlib(reinterpret_cast<const uchar*>(stream.constData()), size_t(stream.size()),
                         out.data(), outLen, &r.Used);
    r.Out = QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(outLen));
    return r;
}

// zlib's verdict: the stream ends, its check value holds and it gives exactly outLen bytes.
TInflated Zlib(const QByteArray& stream, size_t outLen) {
    TInflated r;
    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK) return r;
    QByteArray out(qsizetype(outLen + 1), 0);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int ret = inflate(&z, Z_FINISH);
    r.Ok = ret == Z_STREAM_END && z.total_out == outLen;
    r.Used = z.total_in;
    // Removes the spare byte, so the result can be compared directly with that of Ours.
    out.resize(qsizetype(outLen));
    r.Out = out;
    inflateEnd(&z);
    return r;
}

// Produces repeatable input for the compressors, each kind leading to a different mix of literals
// and matches.
QByteArray InflateSample(int kind, int size, quint32 seed) {
    QRandomGenerator rng(seed);
    QByteArray d(size, 0);
    for (int i = 0; i < size; ++i) {
        switch (kind) {
        case 0: // noise: literals
            d[i] = char(rng.bounded(256));
            break;
        case 1: // runs and short periods: matches at distances 1 to 7
            // The first seven bytes are random, so a look back of up to 7 stays inside the array.
            // The distance changes every 97 bytes: at i 200 it is 1 + 2 = 3. About one byte in 50
            // is random and breaks the run.
            d[i] = i >= 7 && rng.bounded(50) ? d[i - 1 - int(i / 97 % 7)] : char(rng.bounded(256));
            break;
        default: // a few words, long matches far back
            // Stepping by 7 through 42 characters repeats after six bytes, and the start moves on
            // by one character every 1000 bytes. About one byte in 40 has its lowest bit flipped,
            // which interrupts the matches.
            d[i] = "the quick brown fox jumps over a lazy dog "[(i * 7 + i / 1000) % 42] ^
                   char(rng.bounded(40) == 0);
            break;
        }
    }
    return d;
}

TEST(Inflate, AgreesWithZlibOnEveryKindOfBlock) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    quint32 seed = 1;
    for (int kind : {0, 1, 2})
        for (int size : {0, 1, 9, 300, 70000, 200000})
            for (int level : {0, 1, 6, 9})
                for (int strategy : strategies) {
                    SCOPED_TRACE(testing::Message()
                                 << "kind " << kind << " size " << size << " level " << level
                                 << " strategy " << strategy);
                    const QByteArray data = InflateSample(kind, size, ++seed);
                    const QByteArray stream = ZlibDeflate(data, level, 15, strategy);
                    ASSERT_FALSE(stream.isEmpty());
                    TInflated r = Ours(stream + "junk", size_t(size));
                    ASSERT_TRUE(r.Ok);
                    EXPECT_EQ(r.Out, data);
                    EXPECT_EQ(r.Used, size_t(stream.size()));
                    // Exactly that much output: one byte less or more is a fault.
                    if (size > 0) {
                        EXPECT_FALSE(Ours(stream, size_t(size) - 1).Ok);
                    }
                    EXPECT_FALSE(Ours(stream, size_t(size) + 1).Ok);
                }
}

TEST(Inflate, DamagedStreamsNeverPassWhereZlibFails) {
    // Whatever the damage, the decoder fails where zlib fails and otherwise agrees with it
    // byte for byte: the check value included, nothing damaged gets through.
    QRandomGenerator rng(77);
    int accepted = 0, rejected = 0;
    for (int kind : {0, 1, 2})
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY}) {
            const QByteArray data = InflateSample(kind, 3000, quint32(kind * 10 + strategy));
            const QByteArray stream = ZlibDeflate(data, strategy == Z_FIXED ? 1 : 6, 15, strategy);
            for (int i = 0; i < 400; ++i) {
                QByteArray bad = stream;
                switch (i % 5) {
                case 0: // a flipped bit
                case 1: {
                    const int at = int(rng.bounded(int(bad.size())));
                    bad[at] = char(bad[at] ^ (1 << rng.bounded(8)));
                    break;
                }
                case 2: // cut
                    bad.truncate(int(rng.bounded(int(bad.size()))));
                    break;
                case 3: // a flipped bit of the check value
                    bad[bad.size() - 1 - int(rng.bounded(4))] ^= char(1 << rng.bounded(8));
                    break;
                default: // a random byte early on, where the code tables are
                    bad[int(rng.bounded(std::min<int>(40, int(bad.size()))))] =
                        char(rng.bounded(256));
                    break;
                }
                for (size_t outLen : {size_t(data.size()), size_t(data.size()) + 100}) {
                    const TInflated ours = Ours(bad, outLen), zlib = Zlib(bad, outLen);
                    ASSERT_EQ(ours.Ok, zlib.Ok) << "case " << i;
                    if (!ours.Ok) {
                        ++rejected;
                        continue;
                    }
                    ++accepted;
                    EXPECT_EQ(ours.Out, zlib.Out);
                    EXPECT_EQ(ours.Used, zlib.Used);
                }
            }
        }
    EXPECT_GT(rejected, 1000);
    EXPECT_GT(accepted, 0); // the untouched copies of random bytes early on
}

TEST(Crc32, AgreesWithZlib) {
    QRandomGenerator rng(21);
    QByteArray data(300000, 0);
    for (char& c : data)
        c = char(rng.bounded(256));
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    for (int i = 0; i < 3000; ++i) {
        // The offset varies the alignment of the first byte. The first 2000 rounds stay below 300
        // bytes, where heads and tails matter most, and the rest go up to 298999; with an offset
        // of at most 99 that stays inside the 300000 bytes.
        const size_t at = rng.bounded(100), n = rng.bounded(i < 2000 ? 300 : 299000);
        // A random starting value tests that a checksum can be continued from an earlier one, as
        // with zlib's crc32.
        const quint32 start = rng.generate();
        ASSERT_EQ(VXCrc32(start, bytes + at, n), quint32(crc32(start, bytes + at, uInt(n))))
            << "at " << at << " length " << n;
    }
}

// ---------------------------------------------------------------- the encoder

TEST(HuffDeflate, CodeLengthsStayWithinTheLimitAndFillTheCodeSpace) {
    // Fibonacci frequencies make the deepest possible trees.
    std::vector<uint32_t> fib(40, 1);
    for (size_t i = 2; i < fib.size(); ++i)
        fib[i] = fib[i - 1] + fib[i - 2];
    QRandomGenerator rng(3);
    std::vector<uint32_t> noisy(257);
    for (uint32_t& f : noisy)
        f = rng.bounded(4) ? rng.bounded(100000) : 0;
    const std::vector<uint32_t> one = {0, 0, 5, 0};
    for (const auto& [freq, maxLen] :
         {std::pair{fib, 15u}, std::pair{fib, 7u}, std::pair{noisy, 15u}, std::pair{one, 7u}}) {
        std::vector<uint8_t> lens(freq.size());
        VXHuffmanLengths(freq.data(), unsigned(freq.size()), maxLen, lens.data());
        double kraft = 0;
        int coded = 0;
        for (size_t i = 0; i < freq.size(); ++i) {
            EXPECT_LE(lens[i], maxLen);
            if (freq[i] > 0) {
                EXPECT_GT(lens[i], 0);
            }
            if (lens[i] > 0) kraft += std::ldexp(1.0, -lens[i]), ++coded;
        }
        EXPECT_EQ(kraft, 1.0);
        EXPECT_GE(coded, 2);
    }
}

TEST(HuffDeflate, StreamsInflateWithZlib) {
    QRandomGenerator rng(11);
    QByteArray skewed(200000, 0);
    for (char& c : skewed)
        c = char(rng.bounded(100) < 90 ? 0 : rng.bounded(256));
    const QByteArray samples[] = {QByteArray(), QByteArray(1, 'x'), QByteArray(100000, 7),
                                  InflateSample(0, 150000, 1), skewed};
    for (const QByteArray& data : samples) {
        SCOPED_TRACE(data.size());
        // As parts: the first ends on a byte boundary, the second finishes the stream.
        TVXHuffDeflate first, second;
        QByteArray stream;
        const qsizetype half = data.size() / 2;
        first.Add(reinterpret_cast<const uint8_t*>(data.constData()), size_t(half), stream);
        first.Finish(false, stream);
        second.Add(reinterpret_cast<const uint8_t*>(data.constData()) + half,
                   size_t(data.size() - half), stream);
        second.Finish(true, stream);
        // In a zlib wrapping, as the writer makes it.
        const uLong check =
            adler32(1, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        const QByteArray wrapped = QByteArray("\x78\x01", 2) + stream + BeBytes(quint32(check));
        const TInflated z = Zlib(wrapped, size_t(data.size()));
        ASSERT_TRUE(z.Ok);
        EXPECT_EQ(z.Out, data);
        EXPECT_EQ(z.Used, size_t(wrapped.size()));
        EXPECT_TRUE(Ours(wrapped, size_t(data.size())).Ok);
    }
}

// ---------------------------------------------------------------- the writer

TEST_F(PngFastTest, WriterJoinsPartsDeflatedApart) {
    // Tall enough to be deflated in two parts; libpng checks the joined stream and its check
    // value.
    QRandomGenerator rng(5);
    for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        QImage image(150, 131, QImage::Format_ARGB32);
        // The left 70 columns are a regular pattern with varying alpha and the rest is random, so
        // each row holds both compressible and incompressible bytes.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, x < 70 ? qRgba(x, y, x ^ y, (x * y) & 255) : rng.generate());
        // Premultiplying loses colour precision at low alpha, so the expected picture below is
        // made from this converted image and not from the original pixels.
        image = image.convertToFormat(format);
        for (int level : {0, 1, 2, 3, 4, 6, 9}) {
            SCOPED_TRACE(testing::Message() << "format " << format << " level " << level);
            const QString path = Dir.filePath("w.png");
            WritePngFile(image, path, level);
            const TResult read = Lib(path);
            ASSERT_TRUE(read.Ok);
            const QImage expected = image.convertToFormat(
                format == QImage::Format_RGB32 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
            // The decoder chooses its own format for the result, so it is brought to the expected
            // one before the comparison.
            EXPECT_EQ(read.D.Image.convertToFormat(expected.format()), expected);
            ExpectSame(Both(path), read);
        }
    }
}

// Level 1 codes pieces of rows on several threads and joins them bit for bit: the file is the
// same for any number of threads, over sizes whose pieces end at every kind of place (one row,
// fewer rows than a strip, a narrow canvas of many strips a piece, halves that split).
TEST_F(PngFastTest, WriterLevel1IsTheSameFileOnAnyNumberOfThreads) {
    QRandomGenerator rng(9);
    const QSize sizes[] = {{1, 1}, {3, 15}, {150, 131}, {37, 1000}, {700, 777}, {2000, 63}};
    for (const QSize size : sizes)
        for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
            SCOPED_TRACE(testing::Message()
                         << size.width() << "x" << size.height() << " format " << format);
            QImage image(size, QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(
                        x, y, (x / 8 + y / 5) % 3 ? qRgba(x, y, 9, (x * y) & 255) : rng.generate());
            image = image.convertToFormat(format);
            QByteArray first;
            for (int threads : {1, 2, 3, 16}) {
                const QString path = Dir.filePath(QStringLiteral("t%1.png").arg(threads));
                QSaveFile file(path);
                ASSERT_TRUE(VXOpenPngOutput(file, 1).isEmpty());
                ASSERT_TRUE(VXWritePng(file, image, 1, threads).isEmpty());
                QFile written(path);
                ASSERT_TRUE(written.open(QIODevice::ReadOnly));
                const QByteArray bytes = written.readAll();
                if (first.isEmpty()) {
                    first = bytes;
                    const TResult read = Lib(path);
                    ASSERT_TRUE(read.Ok);
                    const QImage expected = image.convertToFormat(format == QImage::Format_RGB32
                                                                      ? QImage::Format_RGB32
                                                                      : QImage::Format_ARGB32);
                    EXPECT_EQ(read.D.Image.convertToFormat(expected.format()), expected);
                } else {
                    EXPECT_EQ(bytes, first) << threads << " threads";
                }
            }
        }
}

// Past 64 MiB of rows the slow levels stream through libpng instead of deflating at once.
TEST_F(PngFastTest, WriterStreamsLargeCanvasesAtSlowLevels) {
    // 4800 x 4800 x 3 is 69120000 bytes, just above the 67108864 of 64 MiB; a smaller canvas would
    // no longer reach the streaming path.
    QImage image(4800, 4800, QImage::Format_RGB32); // 69 MB of RGB rows
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    const QString path = Dir.filePath("large.png");
    WritePngFile(image, path, 4);
    const TResult read = Both(path);
    ASSERT_TRUE(read.Ok);
    EXPECT_EQ(read.D.Image, image);
}

} // namespace
