// The PNG writer. Levels 0 to 3 write the chunks themselves: every row gets one filter, so that
// the two halves of the canvas can be deflated at once on two threads and joined into one zlib
// stream; level 1 codes them with our own Huffman encoder (VXDeflate) in pieces on every
// processor, joined bit for bit, 0, 2 and 3 with zlib.
// Levels 4 to 9 choose a filter per row: libdeflate deflates the whole at once where it fits
// (VXPngWriteWhole.cpp), libpng streams larger canvases.
#include "VXPngWriter.h"

#include "VXDeflate.h"
#include "VXInflateZlib.h"
#include "VXPngWriterParts.h"
#include "VXWorkPipeline.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <QtEndian>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace {

// libpng reports errors by longjmp: every call into it goes through one of these small
// functions, which hold nothing that needs destroying.
struct TPngState {
    char Message[200] = "";
};

void PngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<TPngState*>(png_get_error_ptr(png));
    qstrncpy(state->Message, message, sizeof state->Message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngWrite(png_structp png, png_bytep data, size_t length) {
    auto* file = static_cast<QSaveFile*>(png_get_io_ptr(png));
    if (file->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
        png_error(png, "write error");
}

void PngFlush(png_structp) {}

bool PngBegin(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, bool opaque,
              int level) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, width, height, 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    // One filter for the fast levels: "up" costs least and packs best of the single filters on
    // composites; the slow levels let libpng choose per row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE,
                   level == 0   ? PNG_FILTER_NONE
                   : level <= 3 ? PNG_FILTER_UP
                                : PNG_ALL_FILTERS);
    png_set_compression_buffer_size(png, 1 << 17);
    png_write_info(png, info);
    if (opaque) {
        // RGB32 rows are B, G, R, 0xFF in memory on little-endian machines.
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            png_set_bgr(png);
            png_set_filler(png, 0, PNG_FILLER_AFTER);
        } else {
            png_set_filler(png, 0, PNG_FILLER_BEFORE);
        }
    }
    return true;
}

bool PngRows(png_structp png, png_bytepp rows, png_uint_32 count) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_rows(png, rows, count);
    return true;
}

bool PngEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

struct TPngWriteStruct {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    ~TPngWriteStruct() { png_destroy_write_struct(&Png, &Info); }
};

// ---- the fast levels: one filter for every row, so that parts of the image can be deflated
// at once on several threads and joined into one zlib stream.

constexpr int kFastLevelMax = 3;
// Below this many rows a second thread costs more than it saves.
constexpr int kMinRowsToSplit = 64;
// A part deflated on another thread waits in memory; past this size of canvas one thread
// streams everything, so that memory stays near the canvas's own.
constexpr qint64 kMaxSplitBytes = qint64(64) << 20;
// Rows y0 .. y1 - 1 of the image as filtered PNG rows, deflated by zlib without a zlib header; the
// last part finishes the stream, the others end on a byte boundary so that the next part
// follows. sink receives the output; Adler is the check value of the filtered bytes.
struct TDeflatePart {
    int Y0 = 0, Y1 = 0;
    bool Last = false;
    uLong Adler = 1;
    uLong Bytes = 0; // filtered bytes
    bool Ok = false;
    QByteArray Out; // when no sink is given
};

void DeflatePart(const QImage& image, int level, TDeflatePart& part,
                 const std::function<bool(const char*, qint64)>& sink) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    struct TEnd {
        z_stream& Z;
        ~TEnd() { deflateEnd(&Z); }
    } end{z};

    constexpr int Strip = 16;
    TVXPngFilteredRows source(image, level != 0); // level 0: filter None, else Up
    const size_t rowBytes = source.RowBytes();
    std::vector<uchar> filtered(rowBytes * Strip);
    std::vector<char> out(256 * 1024);
    for (int y = part.Y0; y < part.Y1;) {
        const int n = std::min(Strip, part.Y1 - y);
        if (!source.Rows(y, n, filtered.data())) return;
        y += n;
        const uInt len = uInt(size_t(n) * rowBytes);
        part.Adler = VXAdler32(unsigned(part.Adler), filtered.data(), len);
        part.Bytes += len;
        const bool final = y == part.Y1;
        z.next_in = filtered.data();
        z.avail_in = len;
        const int flush = !final ? Z_NO_FLUSH : part.Last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            const int ret = deflate(&z, flush);
            if (ret == Z_STREAM_ERROR) return;
            const qint64 produced = qint64(out.size()) - z.avail_out;
            if (produced > 0) {
                if (sink) {
                    if (!sink(out.data(), produced)) return;
                } else {
                    part.Out.append(out.data(), produced);
                }
            }
            if (z.avail_out != 0 && z.avail_in == 0) break;
        }
    }
    part.Ok = true;
}

// Level 1 on every processor. Each part's rows are cut into pieces of whole strips (a block of
// the Huffman coder never looks outside its strip), the pieces coded on workers, each from bit
// 0, and joined here bit for bit in order: the file is the one a single thread writes, whatever
// the number of threads. A few pieces per worker wait at a time, so memory stays bounded at any
// size of canvas.
constexpr int kStripRows = 16; // as DeflatePart feeds the coder
constexpr qint64 kPieceBytes = qint64(512) << 10;

struct TPiece {
    int Y0 = 0, Y1 = 0;
    int EndsPart = 0; // 0: the part goes on; 1: ends a part that is not the last; 2: the last
    QByteArray Out;
    uint64_t Bits = 0; // what is left of the last byte
    unsigned Count = 0;
    uLong Adler = 1;
    uLong Bytes = 0;
    bool Ok = false;
};

void CodePiece(const QImage& image, TPiece& piece) {
    TVXPngFilteredRows source(image, true);
    const size_t rowBytes = source.RowBytes();
    std::vector<uchar> filtered(rowBytes * kStripRows);
    TVXHuffDeflate huff;
    for (int y = piece.Y0; y < piece.Y1;) {
        const int n = std::min(kStripRows, piece.Y1 - y);
        if (!source.Rows(y, n, filtered.data())) return;
        y += n;
        const uInt len = uInt(size_t(n) * rowBytes);
        piece.Adler = VXAdler32(unsigned(piece.Adler), filtered.data(), len);
        piece.Bytes += len;
        huff.Add(filtered.data(), len, piece.Out);
    }
    huff.TakeBits(piece.Bits, piece.Count, piece.Out);
    piece.Ok = true;
}

bool WriteHuffmanParts(TVXIdatWriter& idat, const QImage& image, const int (&bounds)[3],
                       int threads, uLong& adler) {
    const qint64 rowBytes =
        1 + qint64(image.width()) * (image.format() == QImage::Format_RGB32 ? 3 : 4);
    const int strips = int(
        std::max<qint64>(4, (kPieceBytes + rowBytes * kStripRows - 1) / (rowBytes * kStripRows)));
    std::vector<TPiece> pieces;
    for (int p = 0; p < 2 && bounds[p] < bounds[p + 1]; ++p)
        for (int y = bounds[p]; y < bounds[p + 1]; y += strips * kStripRows) {
            TPiece piece;
            piece.Y0 = y;
            piece.Y1 = int(std::min<qint64>(bounds[p + 1], qint64(y) + strips * kStripRows));
            if (piece.Y1 == bounds[p + 1]) piece.EndsPart = bounds[p + 1] == bounds[2] ? 2 : 1;
            pieces.push_back(std::move(piece));
        }
    const size_t n = pieces.size();
    threads = int(std::clamp<size_t>(size_t(std::max(threads, 1)), 1, n));

    struct TPieceFailed {};
    TVXBitJoin join;
    QByteArray out;
    adler = 1;
    try {
        VXRunPipeline(
            n, threads,
            [&](size_t i) {
                try {
                    CodePiece(image, pieces[i]);
                } catch (...) { // out of memory fails the piece, never the thread
                    pieces[i].Ok = false;
                }
            },
            [&](size_t i) {
                TPiece& piece = pieces[i];
                if (!piece.Ok) throw TPieceFailed{};
                out.clear();
                join.Add(piece.Out, piece.Bits, piece.Count, out);
                if (piece.EndsPart) join.Finish(piece.EndsPart == 2, out);
                adler = adler32_combine(adler, piece.Adler, z_off_t(piece.Bytes));
                piece.Out = QByteArray();
                if (!idat.Add(out.constData(), out.size())) throw TPieceFailed{};
            });
    } catch (const TPieceFailed&) {
        return false;
    }
    return true;
}

// Levels 0, 2 and 3: the first part is deflated here and written as it comes, while another
// thread deflates the second half into memory.
bool WriteFastPng(QSaveFile& file, const QImage& image, int level, int threads) {
    if (!VXWritePngHead(file, image)) return false;
    TVXIdatWriter idat(file);
    // The zlib header, its level hint as zlib gives it.
    const uchar zh[2] = {0x78, uchar(level == 0 || level == 1 ? 0x01 : 0x5E)};
    if (!idat.Add(reinterpret_cast<const char*>(zh), 2)) return false;

    const int height = image.height();
    const bool split = QThread::idealThreadCount() > 1 && height >= kMinRowsToSplit &&
                       qint64(image.bytesPerLine()) * height <= kMaxSplitBytes;
    if (level == 1) {
        const int bounds[3] = {0, split ? height / 2 : height, height};
        uLong adler = 1;
        if (!WriteHuffmanParts(idat, image, bounds, threads, adler)) return false;
        uchar check[4];
        VXPutBe32(check, quint32(adler));
        return idat.Add(reinterpret_cast<const char*>(check), 4) && idat.Flush() &&
               TVXIdatWriter::WriteChunk(file, "IEND", QByteArray());
    }
    TDeflatePart first, second;
    first.Y0 = 0;
    first.Y1 = split ? height / 2 : height;
    first.Last = !split;
    second.Y0 = first.Y1;
    second.Y1 = height;
    second.Last = true;
    std::thread helper;
    // Out of memory fails the part, never the thread.
    auto run = [&](TDeflatePart& part, const std::function<bool(const char*, qint64)>& sink) {
        try {
            DeflatePart(image, level, part, sink);
        } catch (...) {
            part.Ok = false;
        }
    };
    if (split) helper = std::thread([&] { run(second, {}); });
    run(first, [&](const char* d, qint64 n) { return idat.Add(d, n); });
    if (helper.joinable()) helper.join();
    if (!first.Ok || (split && !second.Ok)) return false;
    uLong adler = first.Adler;
    if (split) {
        if (!idat.Add(second.Out.constData(), second.Out.size())) return false;
        adler = adler32_combine(adler, second.Adler, z_off_t(second.Bytes));
    }
    uchar check[4];
    VXPutBe32(check, quint32(adler));
    return idat.Add(reinterpret_cast<const char*>(check), 4) && idat.Flush() &&
           TVXIdatWriter::WriteChunk(file, "IEND", QByteArray());
}

QString WriteFailed(const QString& path, const QString& reason) {
    return VXPngWriteFailed(path, reason);
}

QString Commit(QSaveFile& file) {
    return VXCommitPng(file);
}

// Levels 4 to 9 through libpng.
QString WriteLibpng(QSaveFile& file, const QImage& image, int level) {
    const QString path = file.fileName();
    TPngState state;
    TPngWriteStruct s;
    s.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
    if (s.Png != nullptr) s.Info = png_create_info_struct(s.Png);
    if (s.Info == nullptr) {
        file.cancelWriting();
        return WriteFailed(path, QStringLiteral("out of memory"));
    }
    png_set_write_fn(s.Png, &file, PngWrite, PngFlush);

    auto fail = [&](const QString& why) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : why;
        file.cancelWriting();
        return WriteFailed(path, reason);
    };
    const bool opaque = image.format() == QImage::Format_RGB32;
    if (!PngBegin(s.Png, s.Info, png_uint_32(image.width()), png_uint_32(image.height()), opaque,
                  level))
        return fail(QString::fromLatin1(state.Message));

    // Rows go straight from the image; translucent ones are converted (unpremultiplied) a strip
    // at a time so that no second full-size image is made.
    constexpr int Strip = 64;
    std::vector<png_bytep> rows(Strip);
    for (int y = 0; y < image.height(); y += Strip) {
        const int n = std::min(Strip, image.height() - y);
        QImage strip;
        if (opaque) {
            for (int i = 0; i < n; ++i)
                rows[size_t(i)] = const_cast<png_bytep>(image.constScanLine(y + i));
        } else {
            strip = QImage(image.constScanLine(y), image.width(), n, image.bytesPerLine(),
                           image.format())
                        .convertToFormat(QImage::Format_RGBA8888);
            if (strip.isNull()) return fail(QStringLiteral("out of memory"));
            for (int i = 0; i < n; ++i)
                rows[size_t(i)] = const_cast<png_bytep>(strip.constScanLine(i));
        }
        if (!PngRows(s.Png, rows.data(), png_uint_32(n)))
            return fail(QString::fromLatin1(state.Message));
    }
    if (!PngEnd(s.Png, s.Info)) return fail(QString::fromLatin1(state.Message));
    return Commit(file);
}

} // namespace

QString VXOpenPngOutput(QSaveFile& file, int level) {
    if (level < 0 || level > 9)
        return QStringLiteral("compression level %1 is not in 0 .. 9").arg(level);
    // The file is replaced by a rename, which would put a picture in place of a device or pipe.
    const QFileInfo target(file.fileName());
    if (target.exists() && !target.isFile())
        return WriteFailed(file.fileName(), QStringLiteral("not a regular file"));
    if (!file.open(QIODevice::WriteOnly)) return WriteFailed(file.fileName(), file.errorString());
    return QString();
}

QString VXWritePng(QSaveFile& file, const QImage& image, int level, int threads) {
    if (threads <= 0) threads = std::max(QThread::idealThreadCount(), 1);
    const QString path = file.fileName();
    if (image.isNull()) {
        file.cancelWriting();
        return QStringLiteral("nothing to write to %1").arg(path);
    }
    const qint64 filteredBytes =
        qint64(image.height()) *
        (1 + qint64(image.width()) * (image.format() == QImage::Format_RGB32 ? 3 : 4));
    if (level > kFastLevelMax && filteredBytes > VXMaxWholeDeflateBytes)
        return WriteLibpng(file, image, level);
    if (!(level > kFastLevelMax ? VXWritePngWhole(file, image, level)
                                : WriteFastPng(file, image, level, threads))) {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("out of memory");
        file.cancelWriting();
        return WriteFailed(path, reason);
    }
    return Commit(file);
}
