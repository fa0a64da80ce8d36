#include "VXExport.h"

#include "FileUtilsW.h"
#include "VXCompose.h"
#include "VXDeflate.h"
#include "VXError.h"
#include "VXPicItems.h"
#include "VXPngFast.h"
#include "VXProject.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QThread>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

// ---------------------------------------------------------------------------- canvas rules

TVXExportRect ExportCanvasRect(const TVXExportOptions& options,
                               const std::vector<TVXExportRect>& pictures) {
    TVXExportRect canvas;
    if (options.Canvas == TVXCanvasMode::Fixed) {
        canvas.Right = std::max<qint64>(options.FixedWidth, 0);
        canvas.Bottom = std::max<qint64>(options.FixedHeight, 0);
        return canvas;
    }
    bool first = true;
    for (const TVXExportRect& r : pictures) {
        if (r.IsEmpty()) continue;
        if (options.Canvas == TVXCanvasMode::Origin) {
            // The preview starts at (0, 0): what lies left of or above it is clipped.
            canvas.Right = std::max(canvas.Right, r.Right);
            canvas.Bottom = std::max(canvas.Bottom, r.Bottom);
        } else if (first) {
            canvas = r;
        } else {
            canvas.Left = std::min(canvas.Left, r.Left);
            canvas.Top = std::min(canvas.Top, r.Top);
            canvas.Right = std::max(canvas.Right, r.Right);
            canvas.Bottom = std::max(canvas.Bottom, r.Bottom);
        }
        first = false;
    }
    return canvas;
}

QString CheckCanvasSize(const TVXExportRect& canvas) {
    const qint64 w = canvas.Width(), h = canvas.Height();
    if (w <= 0 || h <= 0)
        return QStringLiteral("nothing to export: the canvas is empty (%1 x %2)")
            .arg(std::max<qint64>(w, 0))
            .arg(std::max<qint64>(h, 0));
    if (w > VXMaxCanvasSide || h > VXMaxCanvasSide || w * h > VXMaxCanvasPixels)
        return QStringLiteral("the canvas of %1 x %2 pixels is too large (at most %3 a side and "
                              "%4 pixels in all)")
            .arg(w)
            .arg(h)
            .arg(VXMaxCanvasSide)
            .arg(VXMaxCanvasPixels);
    return QString();
}

// ---------------------------------------------------------------------------- pipeline

namespace {

void OpenOutput(QSaveFile& file, int level);
void WritePng(QSaveFile& file, const QImage& image, int level);

// Runs load(i) for i = 0 .. n - 1 on up to `threads` workers, never more than 2 * `threads`
// pictures ahead of the consumer (so that a worker seldom waits for the drawing thread, which
// shares the processors with them), and use(i) on the calling thread in order. load must not
// throw.
void RunPipeline(size_t n, int threads, const std::function<void(size_t)>& load,
                 const std::function<void(size_t)>& use) {
    if (threads <= 1 || n <= 1) {
        for (size_t i = 0; i < n; ++i) {
            load(i);
            use(i);
        }
        return;
    }
    std::mutex lock;
    std::condition_variable changed;
    std::vector<char> ready(n, 0);
    size_t next = 0, consumed = 0;
    bool stop = false;
    const size_t window = size_t(threads) * 2;

    auto worker = [&] {
        for (;;) {
            size_t i;
            {
                std::unique_lock g(lock);
                changed.wait(g, [&] { return stop || next >= n || next < consumed + window; });
                if (stop || next >= n) return;
                i = next++;
            }
            load(i);
            {
                std::lock_guard g(lock);
                ready[i] = 1;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(worker);
    auto finish = [&] {
        {
            std::lock_guard g(lock);
            stop = true;
        }
        changed.notify_all();
        for (std::thread& w : workers)
            w.join();
    };
    try {
        for (size_t i = 0; i < n; ++i) {
            {
                std::unique_lock g(lock);
                changed.wait(g, [&] { return ready[i] != 0; });
            }
            use(i);
            {
                std::lock_guard g(lock);
                consumed = i + 1;
            }
            changed.notify_all();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// ---------------------------------------------------------------------------- composing

struct TLayer {
    TVXItem* Item = nullptr;
    const TVXDeferredLoad* Load = nullptr; // null: the picture is already in memory
    bool Failed = false;                   // known not to draw; reported once
};

TVXExportRect PictureRect(const TVXItem& item) {
    return {item.PosX, item.PosY, qint64(item.PosX) + item.Picture.Width(),
            qint64(item.PosY) + item.Picture.Height()};
}

bool Intersects(const TVXExportRect& a, const TVXExportRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

QString NoPictureMessage(const TVXItem& item) {
    return FileExistsW(item.Path)
               ? QStringLiteral("picture cannot be read, left out: %1").arg(item.Path)
               : QStringLiteral("picture not found, left out: %1").arg(item.Path);
}

// The size a picture file's header gives, read as its decoder would be chosen (by the
// extension); invalid when unknown. Nothing is decoded.
QSize HeaderSize(const QString& path) {
    const QByteArray ext = QFileInfo(path).suffix().toLower().toLatin1();
    if (ext == "png") {
        // Read here: Qt's reader would print libpng's complaints about broken files.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return QSize();
        const QByteArray head = file.read(24);
        if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
            return QSize();
        auto be32 = [&](int at) {
            return qint64(uchar(head[at])) << 24 | uchar(head[at + 1]) << 16 |
                   uchar(head[at + 2]) << 8 | uchar(head[at + 3]);
        };
        const qint64 w = be32(16), h = be32(20);
        return w <= VXMaxPictureSide && h <= VXMaxPictureSide ? QSize(int(w), int(h)) : QSize();
    }
    if (ext != "bmp" && ext != "jpg" && ext != "jpeg" && ext != "gif" && ext != "ico")
        return QSize();
    QImageReader reader(path, ext);
    reader.setAutoDetectImageFormat(false);
    return reader.size();
}

class TExportJob {
public:
    TExportJob(std::vector<TLayer> layers, const TVXExportOptions& options,
               const TVXExportWarning& warn)
        : FLayers(std::move(layers)), FOptions(options), FWarn(warn) {
        const bool decodes = std::any_of(FLayers.begin(), FLayers.end(),
                                         [](const TLayer& l) { return l.Load != nullptr; });
        FThreads = !decodes              ? 1
                   : options.Threads > 0 ? options.Threads
                                         : std::clamp(QThread::idealThreadCount(), 1, 2);
    }

    void Run(const QString& pngPath);

private:
    // Loads each layer in turn (on the workers), hands each drawable picture to use on this
    // thread, then frees what it loaded. Returns the rectangles of the pictures.
    std::vector<TVXExportRect> Pass(const std::function<void(const TVXItem&)>& use);
    TVXExportRect Provisional() const;
    QImage NewCanvas(const TVXExportRect& canvas) const;

    std::vector<TLayer> FLayers;
    TVXExportOptions FOptions;
    TVXExportWarning FWarn;
    int FThreads = 1;
    bool FWarned = false; // the first pass reports; later passes are silent
};

std::vector<TVXExportRect> TExportJob::Pass(const std::function<void(const TVXItem&)>& use) {
    std::vector<TVXExportRect> rects;
    auto load = [&](size_t i) {
        TLayer& layer = FLayers[i];
        if (layer.Load == nullptr || layer.Failed) return;
        try {
            LoadDeferredItem(*layer.Load);
        } catch (...) {
            layer.Item->Picture.Release(); // out of memory: the picture is left out
        }
    };
    auto consume = [&](size_t i) {
        TLayer& layer = FLayers[i];
        if (layer.Failed) return;
        TVXItem& item = *layer.Item;
        if (item.Picture.IsEmpty()) {
            layer.Failed = true;
            if (!FWarned && FWarn) FWarn(NoPictureMessage(item));
            return;
        }
        rects.push_back(PictureRect(item));
        try {
            use(item);
        } catch (...) {
            if (layer.Load != nullptr) item.Picture.Release();
            throw;
        }
        if (layer.Load != nullptr) item.Picture.Release(); // one picture at a time stays in memory
    };
    RunPipeline(FLayers.size(), FThreads, load, consume);
    FWarned = true;
    return rects;
}

TVXExportRect TExportJob::Provisional() const {
    if (FOptions.Canvas == TVXCanvasMode::Fixed) return ExportCanvasRect(FOptions, {});
    // Sizes from the files' headers, before anything is decoded. A picture that fails later
    // only makes the final canvas smaller, which is cut out of this one.
    std::vector<TVXExportRect> rects;
    for (const TLayer& layer : FLayers) {
        const TVXItem& item = *layer.Item;
        if (layer.Load == nullptr) {
            if (!item.Picture.IsEmpty()) rects.push_back(PictureRect(item));
            continue;
        }
        const QSize size = HeaderSize(item.Path);
        if (size.isValid() && TVXPicture::SizeAllowed(size.width(), size.height()))
            rects.push_back({item.PosX, item.PosY, qint64(item.PosX) + size.width(),
                             qint64(item.PosY) + size.height()});
    }
    return ExportCanvasRect(FOptions, rects);
}

QImage TExportJob::NewCanvas(const TVXExportRect& canvas) const {
    // An opaque background gives an opaque canvas, written as RGB.
    QImage image(int(canvas.Width()), int(canvas.Height()),
                 FOptions.Background ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw EVXError(QStringLiteral("not enough memory for a canvas of %1 x %2 pixels")
                           .arg(canvas.Width())
                           .arg(canvas.Height()));
    image.fill(FOptions.Background ? qRgb(qRed(*FOptions.Background), qGreen(*FOptions.Background),
                                          qBlue(*FOptions.Background))
                                   : QRgb(0));
    return image;
}

void ThrowNothingToExport() {
    throw EVXError(QStringLiteral("nothing to export: no visible picture"));
}

void TExportJob::Run(const QString& pngPath) {
    // Opened first, so that an output that cannot be written costs no composing; it replaces
    // the file only when complete.
    QSaveFile file(pngPath);
    OpenOutput(file, FOptions.Level);
    if (FLayers.empty()) ThrowNothingToExport();

    TVXExportRect canvas = Provisional();
    if (FOptions.Canvas != TVXCanvasMode::Fixed && !CheckCanvasSize(canvas).isEmpty()) {
        // The headers were no help (unknown, or claiming too much): measure the pictures.
        const std::vector<TVXExportRect> rects = Pass([](const TVXItem&) {});
        if (rects.empty()) ThrowNothingToExport();
        canvas = ExportCanvasRect(FOptions, rects);
    }
    if (const QString why = CheckCanvasSize(canvas); !why.isEmpty()) throw EVXError(why);

    for (int attempt = 0;; ++attempt) {
        QImage image = NewCanvas(canvas);
        QPainter painter(&image);
        const std::vector<TVXExportRect> rects = Pass([&](const TVXItem& item) {
            if (Intersects(PictureRect(item), canvas))
                item.Picture.DrawTo(painter, int(item.PosX - canvas.Left),
                                    int(item.PosY - canvas.Top));
        });
        painter.end();
        if (rects.empty()) ThrowNothingToExport();
        const TVXExportRect final = ExportCanvasRect(FOptions, rects);
        if (const QString why = CheckCanvasSize(final); !why.isEmpty()) throw EVXError(why);
        if (canvas.Contains(final) || attempt > 0) {
            // Composing is per pixel, so the part of a larger canvas is the smaller composite.
            const TVXExportRect part = canvas.Contains(final) ? final : canvas;
            const uchar* bits = image.constBits() + (part.Top - canvas.Top) * image.bytesPerLine() +
                                (part.Left - canvas.Left) * 4;
            const QImage view(bits, int(part.Width()), int(part.Height()), image.bytesPerLine(),
                              image.format());
            WritePng(file, view, FOptions.Level);
            return;
        }
        // A decoder disagreed with a file's header; the sizes are known now.
        canvas = final;
    }
}

std::vector<TLayer> InMemoryLayers(const TVXFrames& frames) {
    std::vector<TLayer> layers;
    for (TVXItem* item : ComposeItemList(frames))
        layers.push_back({item, nullptr, false});
    return layers;
}

} // namespace

void ExportFrames(const TVXFrames& frames, const QString& pngPath, const TVXExportOptions& options,
                  const TVXExportWarning& warn) {
    TExportJob(InMemoryLayers(frames), options, warn).Run(pngPath);
}

void ExportProjectFile(const QString& projectPath, const QString& pngPath,
                       const TVXExportOptions& options, const TVXExportWarning& warn) {
    const QFileInfo info(projectPath);
    if (!info.exists()) throw EVXError(QStringLiteral("project not found: %1").arg(projectPath));
    if (info.isDir() || !IsProjectPath(projectPath))
        throw EVXError(QStringLiteral("not a project file (.kvt): %1").arg(projectPath));
    {
        QFile probe(projectPath);
        if (!probe.open(QIODevice::ReadOnly))
            throw EVXError(QStringLiteral("cannot read the project %1: %2")
                               .arg(projectPath, probe.errorString()));
    }

    const QFileInfo output(pngPath);
    if (output.exists() && output.canonicalFilePath() == info.canonicalFilePath())
        throw EVXError(QStringLiteral("the output would replace the project %1").arg(projectPath));

    TVXFrames frames;
    std::vector<TVXDeferredLoad> deferred;
    TVXReadOptions read;
    read.Deferred = &deferred;
    const QStringList errors = ReadProjectFile(frames, projectPath, read);
    if (warn)
        for (const QString& e : errors)
            warn(QStringLiteral("item left out: %1").arg(e));

    QHash<const TVXItem*, const TVXDeferredLoad*> byItem;
    for (const TVXDeferredLoad& d : deferred)
        byItem.insert(d.Item, &d);
    std::vector<TLayer> layers = InMemoryLayers(frames);
    for (TLayer& layer : layers)
        layer.Load = byItem.value(layer.Item, nullptr);
    TExportJob(std::move(layers), options, warn).Run(pngPath);
}

// ---------------------------------------------------------------------------- PNG writer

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

void OpenOutput(QSaveFile& file, int level) {
    if (level < 0 || level > 9)
        throw EVXError(QStringLiteral("compression level %1 is not in 0 .. 9").arg(level));
    // The file is replaced by a rename, which would put a picture in place of a device or pipe.
    const QFileInfo target(file.fileName());
    if (target.exists() && !target.isFile())
        throw EVXError(QStringLiteral("cannot write %1: not a regular file").arg(file.fileName()));
    if (!file.open(QIODevice::WriteOnly))
        throw EVXError(
            QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

// ---- the fast levels: one filter for every row, so that parts of the image can be deflated
// at once on several threads and joined into one zlib stream.

constexpr int kFastLevelMax = 3;
// Below this many rows a second thread costs more than it saves.
constexpr int kMinRowsToSplit = 64;
// A part deflated on another thread waits in memory; past this size of canvas one thread
// streams everything, so that memory stays near the canvas's own.
constexpr qint64 kMaxSplitBytes = qint64(64) << 20;
constexpr qint64 kIdatBytes = 256 * 1024;

void PutBe32(uchar* p, quint32 v) {
    p[0] = uchar(v >> 24);
    p[1] = uchar(v >> 16);
    p[2] = uchar(v >> 8);
    p[3] = uchar(v);
}

// Collects bytes into IDAT chunks.
class TIdatWriter {
public:
    explicit TIdatWriter(QSaveFile& file) : FFile(file) { FBuf.reserve(kIdatBytes); }
    bool Add(const char* data, qint64 n) {
        while (n > 0) {
            const qint64 take = std::min(n, kIdatBytes - qint64(FBuf.size()));
            FBuf.append(data, take);
            data += take;
            n -= take;
            if (FBuf.size() == kIdatBytes && !Flush()) return false;
        }
        return true;
    }
    bool Flush() {
        if (FBuf.isEmpty()) return true;
        const bool ok = WriteChunk(FFile, "IDAT", FBuf);
        FBuf.clear();
        return ok;
    }
    static bool WriteChunk(QSaveFile& file, const char* type, const QByteArray& data) {
        uchar head[8], tail[4];
        PutBe32(head, quint32(data.size()));
        std::memcpy(head + 4, type, 4);
        quint32 crc = VXCrc32(0, head + 4, 4);
        crc = VXCrc32(crc, reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()));
        PutBe32(tail, quint32(crc));
        return file.write(reinterpret_cast<const char*>(head), 8) == 8 &&
               file.write(data) == data.size() &&
               file.write(reinterpret_cast<const char*>(tail), 4) == 4;
    }

private:
    QSaveFile& FFile;
    QByteArray FBuf;
};

// Rows y0 .. y1 - 1 of the image as filtered PNG rows, deflated without a zlib header; the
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
    const bool opaque = image.format() == QImage::Format_RGB32;
    const int w = image.width();
    const size_t bpp = opaque ? 3 : 4, rowBytes = 1 + size_t(w) * bpp;
    const uchar filter = level == 0 ? 0 : 2; // none, up
    // Level 1 codes bytes with Huffman codes only, which is several times faster than zlib.
    const bool huffman = level == 1;
    TVXHuffDeflate huff;
    QByteArray buffer;
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    struct TEnd {
        z_stream& Z;
        ~TEnd() { deflateEnd(&Z); }
    } end{z};

    constexpr int Strip = 16;
    std::vector<uchar> pixels[2], filtered(rowBytes * Strip);
    pixels[0].resize(size_t(w) * bpp);
    pixels[1].resize(size_t(w) * bpp);
    std::vector<char> out(256 * 1024);
    QImage strip;
    // Converted pixels of row y (the row above the part's first row too, for the filter).
    auto convert = [&](int y, uchar* dst) {
        if (opaque) {
            const uchar* s = image.constScanLine(y);
            for (int x = 0; x < w; ++x, s += 4, dst += 3) { // B, G, R, X in memory
                dst[0] = s[2];
                dst[1] = s[1];
                dst[2] = s[0];
            }
        } else {
            // Qt's own conversion, which undoes the premultiplication.
            const QImage one(image.constScanLine(y), w, 1, image.bytesPerLine(), image.format());
            strip = one.convertToFormat(QImage::Format_RGBA8888);
            if (strip.isNull()) return false;
            std::memcpy(dst, strip.constScanLine(0), size_t(w) * 4);
        }
        return true;
    };
    int cur = 0;
    if (filter == 2 && part.Y0 > 0 && !convert(part.Y0 - 1, pixels[1].data())) return;
    for (int y = part.Y0; y < part.Y1;) {
        const int n = std::min(Strip, part.Y1 - y);
        for (int i = 0; i < n; ++i, ++y) {
            uchar* f = filtered.data() + size_t(i) * rowBytes;
            uchar* row = pixels[cur].data();
            const uchar* above = pixels[cur ^ 1].data();
            if (!convert(y, row)) return;
            f[0] = filter;
            if (filter == 2 && y > 0)
                for (size_t k = 0; k < rowBytes - 1; ++k)
                    f[1 + k] = uchar(row[k] - above[k]);
            else
                std::memcpy(f + 1, row, rowBytes - 1);
            cur ^= 1;
        }
        const uInt len = uInt(size_t(n) * rowBytes);
        part.Adler = adler32(part.Adler, filtered.data(), len);
        part.Bytes += len;
        const bool final = y == part.Y1;
        if (huffman) {
            QByteArray& dst = sink ? buffer : part.Out;
            huff.Add(filtered.data(), len, dst);
            if (final) huff.Finish(part.Last, dst);
            if (sink && (final || buffer.size() >= 64 * 1024)) {
                if (!sink(buffer.constData(), buffer.size())) return;
                buffer.clear();
            }
            continue;
        }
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

// Levels 0 to 3: the first part is deflated here and written as it comes, while another
// thread deflates the second half into memory.
bool WriteFastPng(QSaveFile& file, const QImage& image, int level) {
    const bool opaque = image.format() == QImage::Format_RGB32;
    QByteArray ihdr(13, 0);
    uchar* h = reinterpret_cast<uchar*>(ihdr.data());
    PutBe32(h, quint32(image.width()));
    PutBe32(h + 4, quint32(image.height()));
    h[8] = 8;
    h[9] = opaque ? 2 : 6;
    if (file.write("\x89PNG\r\n\x1a\n", 8) != 8 || !TIdatWriter::WriteChunk(file, "IHDR", ihdr))
        return false;

    TIdatWriter idat(file);
    // The zlib header, its level hint as zlib gives it.
    const uchar zh[2] = {0x78, uchar(level == 0 || level == 1 ? 0x01 : 0x5E)};
    if (!idat.Add(reinterpret_cast<const char*>(zh), 2)) return false;

    const int height = image.height();
    const bool split = QThread::idealThreadCount() > 1 && height >= kMinRowsToSplit &&
                       qint64(image.bytesPerLine()) * height <= kMaxSplitBytes;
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
    PutBe32(check, quint32(adler));
    return idat.Add(reinterpret_cast<const char*>(check), 4) && idat.Flush() &&
           TIdatWriter::WriteChunk(file, "IEND", QByteArray());
}

// Writes the image into the opened file and commits it.
void WritePng(QSaveFile& file, const QImage& image, int level) {
    const QString path = file.fileName();
    if (image.isNull()) throw EVXError(QStringLiteral("nothing to write to %1").arg(path));

    if (level <= kFastLevelMax) {
        if (!WriteFastPng(file, image, level)) {
            const QString reason = file.error() != QFileDevice::NoError
                                       ? file.errorString()
                                       : QStringLiteral("out of memory");
            file.cancelWriting();
            throw EVXError(QStringLiteral("cannot write %1: %2").arg(path, reason));
        }
        if (!file.commit())
            throw EVXError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return;
    }

    TPngState state;
    TPngWriteStruct s;
    s.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
    if (s.Png != nullptr) s.Info = png_create_info_struct(s.Png);
    if (s.Info == nullptr)
        throw EVXError(QStringLiteral("cannot write %1: out of memory").arg(path));
    png_set_write_fn(s.Png, &file, PngWrite, PngFlush);

    auto fail = [&]() {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QString::fromLatin1(state.Message);
        file.cancelWriting();
        return EVXError(QStringLiteral("cannot write %1: %2").arg(path, reason));
    };
    const bool opaque = image.format() == QImage::Format_RGB32;
    if (!PngBegin(s.Png, s.Info, png_uint_32(image.width()), png_uint_32(image.height()), opaque,
                  level))
        throw fail();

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
            if (strip.isNull())
                throw EVXError(QStringLiteral("cannot write %1: out of memory").arg(path));
            for (int i = 0; i < n; ++i)
                rows[size_t(i)] = const_cast<png_bytep>(strip.constScanLine(i));
        }
        if (!PngRows(s.Png, rows.data(), png_uint_32(n))) throw fail();
    }
    if (!PngEnd(s.Png, s.Info)) throw fail();
    if (!file.commit())
        throw EVXError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace

void WritePngFile(const QImage& image, const QString& path, int level) {
    QSaveFile file(path);
    OpenOutput(file, level);
    WritePng(file, image, level);
}
