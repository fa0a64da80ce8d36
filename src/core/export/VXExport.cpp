#include "VXExport.h"
#include "VXExportRead.h"

#include "FileUtilsW.h"
#include "VXCompose.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXExportBands.h"
#include "VXJpegWriter.h"
#include "VXPicBudget.h"
#include "VXPicFormats.h"
#include "VXPicItems.h"
#include "VXPipeline.h"
#include "VXPixelBuffers.h"
#include "VXPngWriter.h"
#include "VXProject.h"
#include "VXRelocate.h"
#include "VXTextFile.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <exception>
#include <system_error>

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
        return rsCanvasEmpty.arg(std::max<qint64>(w, 0)).arg(std::max<qint64>(h, 0));
    if (w > VXMaxCanvasSide || h > VXMaxCanvasSide || w * h > VXMaxCanvasPixels)
        return rsCanvasTooLarge.arg(w).arg(h).arg(VXMaxCanvasSide).arg(VXMaxCanvasPixels);
    return QString();
}

// ---------------------------------------------------------------------------- pipeline

namespace {

// Decoded bytes that may wait for the drawing thread beyond the pipeline's usual window.
constexpr size_t AheadBytes = size_t(1) << 20;

// The output file, what failed and why. The writer's own reasons are technical and in English;
// the line says what the file system shows of the failure instead.
[[noreturn]] void ThrowExportError(const QString& pngPath, const QString& why) {
    throw EVXError(rsExportError.arg(pngPath) + why);
}

// The output is opened before anything is composed, so that a file that cannot be written costs
// no work.
void OpenOutput(QSaveFile& file, int level) {
    const QString failed = VXOpenPngOutput(file, level);
    if (!failed.isEmpty()) {
        VXNoteWriteFailure(file.fileName(), failed);
        ThrowExportError(file.fileName(), VXWriteFailReason(file.fileName()));
    }
}

// ---------------------------------------------------------------------------- composing

struct TLayer {
    TVXItem* Item = nullptr;
    const TVXList* Frame = nullptr;        // for the report; may be null
    const TVXDeferredLoad* Load = nullptr; // null: the picture is already in memory
    bool Failed = false;                   // known not to draw; reported once
    // Deferred pictures: the rectangle as the file's header gives it (empty when unknown), and
    // for the pass under way whether the picture is left undecoded (it lies off the canvas) and
    // how many of its rows reach into the canvas (0: all).
    TVXExportRect Header;
    bool Skip = false;
    int Rows = 0;
};

// Pictures decoded ahead of the drawing thread at most, decoders included.
constexpr size_t kMaxAhead = 12;
// Pictures handed to the drawing bands and not yet drawn by all of them, at most.
constexpr int kDrawLag = 4;

TVXExportRect PictureRect(const TVXItem& item) {
    return {item.PosX, item.PosY, qint64(item.PosX) + item.Picture.Width(),
            qint64(item.PosY) + item.Picture.Height()};
}

bool Intersects(const TVXExportRect& a, const TVXExportRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

QString NoPictureMessage(const TVXItem& item) {
    return rsExportLeftOut.arg(item.Path) + TVXPicture::FailReason(item.Path);
}

class TExportJob {
public:
    TExportJob(std::vector<TLayer> layers, const TVXExportOptions& options,
               const TVXExportWarning& warn)
        : FLayers(std::move(layers)), FOptions(options), FWarn(warn) {
        if (FOptions.Format == TVXExportFormat::Jpeg && !FOptions.Background)
            FOptions.Background = qRgb(255, 255, 255);
        const bool decodes = std::any_of(FLayers.begin(), FLayers.end(),
                                         [](const TLayer& l) { return l.Load != nullptr; });
        FThreads = !decodes ? 1 : options.Threads > 0 ? options.Threads : 0;
    }

    void Run(const QString& pngPath, TVXExportReport* report);

private:
    // True when it keeps a picture that the pass loaded, to free it itself once drawn.
    using TUse = std::function<bool(TVXItem&, const TVXExportRect&, bool loaded)>;
    // Loads each layer in turn (on the workers), hands each drawable picture with its rectangle
    // to use on this thread, then frees what it loaded unless use keeps it. Returns the
    // rectangles of the pictures.
    // With a canvas, a picture whose header puts it off the canvas is not decoded (its header's
    // rectangle counts) and a PNG is decoded only down to the canvas's last row.
    std::vector<TVXExportRect> Pass(const TUse& use, const TVXExportRect* canvas = nullptr);
    TVXExportRect Provisional() const;
    void ReadHeaders();
    QImage NewCanvas(const TVXExportRect& canvas, bool fill) const;
    QRgb Fill() const;
    [[noreturn]] void Fail(const QString& why) const { ThrowExportError(FPath, why); }
    void Report(TVXExportReport& report, const TVXExportRect& canvas,
                const std::vector<std::pair<const TVXItem*, TVXExportRect>>& drawn) const;

    std::vector<TLayer> FLayers;
    TVXExportOptions FOptions;
    TVXExportWarning FWarn;
    int FThreads = 1;     // 0 until the headers tell what each decoder holds
    qint64 FLargest = 0;  // bytes of the largest picture's pixels, from the headers
    QString FPath;        // of the output, while it runs
    bool FWarned = false; // the first pass reports; later passes are silent
};

std::vector<TVXExportRect> TExportJob::Pass(const TUse& use, const TVXExportRect* canvas) {
    for (TLayer& layer : FLayers) {
        layer.Skip = false;
        layer.Rows = 0;
        if (canvas == nullptr || layer.Load == nullptr || layer.Header.IsEmpty()) continue;
        layer.Skip = !Intersects(layer.Header, *canvas);
        if (layer.Header.Bottom > canvas->Bottom)
            layer.Rows = int(std::max<qint64>(canvas->Bottom - layer.Header.Top, 1));
    }
    std::vector<TVXExportRect> rects;
    auto load = [&](size_t i) {
        TLayer& layer = FLayers[i];
        if (layer.Load == nullptr || layer.Failed || layer.Skip) return;
        TVXItem& item = *layer.Item;
        try {
            // As LoadDeferredItem loads it; a PNG drawn with its alpha comes premultiplied alone.
            item.Visible = true;
            item.Pending = false;
            if (!FileExistsW(item.Path)) return;
            TVXPicSourcePtr source = TVXPicture::Decode(item.Path, nullptr, item.Trans, layer.Rows);
            if (!source || !item.ApplyPicture(std::move(source))) item.FailPicture();
        } catch (...) {
            item.Picture.Release(); // out of memory: the picture is left out
        }
    };
    auto consume = [&](size_t i) {
        TLayer& layer = FLayers[i];
        if (layer.Failed) return;
        if (layer.Skip) {
            // Off the canvas: not decoded, but seen by the caller (what the canvas cuts off).
            rects.push_back(layer.Header);
            use(*layer.Item, layer.Header, false);
            return;
        }
        TVXItem& item = *layer.Item;
        if (item.Picture.IsEmpty()) {
            layer.Failed = true;
            if (!FWarned && FWarn) FWarn(NoPictureMessage(item));
            return;
        }
        TVXExportRect rect = PictureRect(item);
        // Cut at the canvas's last row as asked: the rows below count as the header gives them.
        if (layer.Rows > 0 && item.Picture.Height() == layer.Rows &&
            rect.Width() == layer.Header.Width() && rect.Top == layer.Header.Top)
            rect.Bottom = layer.Header.Bottom;
        rects.push_back(rect);
        bool kept = false;
        try {
            kept = use(item, rect, layer.Load != nullptr);
        } catch (...) {
            if (layer.Load != nullptr) item.Picture.Release();
            throw;
        }
        // Only the pictures being drawn stay in memory.
        if (layer.Load != nullptr && !kept) item.Picture.Release();
    };
    // Pictures in flight by count, whatever the threads: on 15 processors 12 decoders were as
    // fast as 15 with 22 pictures ahead (the drawing thread keeps up with fewer), and the memory
    // of each picture ahead, fresh pages at first, costs time too. Small pictures may go further
    // ahead by the decoded bytes their headers promise.
    const size_t ahead =
        std::min<size_t>(kMaxAhead, size_t(FThreads) + std::max<size_t>(size_t(FThreads) / 2, 2));
    auto weight = [&](size_t i) -> size_t {
        const TLayer& layer = FLayers[i];
        if (layer.Load == nullptr || layer.Skip) return 0;
        if (layer.Header.IsEmpty()) return AheadBytes; // size unknown: within the window only
        const qint64 rows = layer.Rows > 0 ? layer.Rows : layer.Header.Height();
        return size_t(std::max<qint64>(layer.Header.Width() * rows * 4, 0));
    };
    VXRunPipeline(FLayers.size(), FThreads, load, consume, ahead, weight, AheadBytes);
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
        if (!layer.Header.IsEmpty()) rects.push_back(layer.Header);
    }
    return ExportCanvasRect(FOptions, rects);
}

void TExportJob::ReadHeaders() {
    // Each decoder holds a few pictures at once, each with its premultiplied copy.
    qint64 largest = 0;
    for (TLayer& layer : FLayers) {
        if (layer.Load == nullptr) continue;
        const TVXItem& item = *layer.Item;
        const QSize size = VXProbePictureSize(item.Path);
        if (!size.isValid() || !TVXPicture::SizeAllowed(size.width(), size.height())) continue;
        layer.Header = {item.PosX, item.PosY, qint64(item.PosX) + size.width(),
                        qint64(item.PosY) + size.height()};
        largest = std::max(largest, qint64(size.width()) * size.height() * 4);
    }
    FLargest = largest;
    if (FThreads == 0) FThreads = VXDecoderCount(largest * 4);
}

QRgb TExportJob::Fill() const {
    return FOptions.Background ? qRgb(qRed(*FOptions.Background), qGreen(*FOptions.Background),
                                      qBlue(*FOptions.Background))
                               : QRgb(0);
}

QImage TExportJob::NewCanvas(const TVXExportRect& canvas, bool fill) const {
    // An opaque background gives an opaque canvas, written as RGB.
    // In huge pages where the system grants them: a 1080p canvas is then four pages to fault in
    // rather than two thousand.
    QImage image = VXNewImage(int(canvas.Width()), int(canvas.Height()),
                              FOptions.Background ? QImage::Format_RGB32
                                                  : QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) Fail(rsCanvasNoMemory.arg(canvas.Width()).arg(canvas.Height()));
    if (fill) image.fill(Fill());
    return image;
}

void TExportJob::Run(const QString& pngPath, TVXExportReport* report) {
    // Opened first, so that an output that cannot be written costs no composing; it replaces
    // the file only when complete.
    FPath = pngPath;
    QSaveFile file(pngPath);
    OpenOutput(file, FOptions.Level);
    if (FLayers.empty()) Fail(rsNothingVisible);

    ReadHeaders();
    // The buffers of the pictures drawn go to the next ones.
    const TVXBufferReuse reuse(size_t(std::max<qint64>(FLargest * 2, 64 << 20)));
    TVXExportRect canvas = Provisional();
    if (FOptions.Canvas != TVXCanvasMode::Fixed && !CheckCanvasSize(canvas).isEmpty()) {
        // The headers were no help (unknown, or claiming too much): measure the pictures.
        const std::vector<TVXExportRect> rects =
            Pass([](TVXItem&, const TVXExportRect&, bool) { return false; });
        if (rects.empty()) Fail(rsNothingVisible);
        canvas = ExportCanvasRect(FOptions, rects);
    }
    if (const QString why = CheckCanvasSize(canvas); !why.isEmpty()) Fail(why);

    for (int attempt = 0;; ++attempt) {
        const int bands = FOptions.DrawThreads > 0
                              ? FOptions.DrawThreads
                              : TVXBandDraw::MachineBands(canvas.Width(), canvas.Height());
        QImage image = NewCanvas(canvas, bands <= 1);
        // Drawn in bands by several threads behind this one, or here on one.
        std::optional<TVXBandDraw> team;
        QPainter painter;
        if (bands > 1) {
            try {
                team.emplace(image, bands, Fill(), kDrawLag);
            } catch (const std::system_error&) {
                image.fill(Fill()); // no threads to be had: this one draws
            }
        }
        if (!team) painter.begin(&image);
        std::vector<std::pair<const TVXItem*, TVXExportRect>> drawn;
        std::vector<std::pair<QString, TVXExportRect>> placed; // for what the canvas cuts off
        const std::vector<TVXExportRect> rects = Pass(
            [&](TVXItem& item, const TVXExportRect& rect, bool loaded) {
                if (report) placed.emplace_back(item.Path, rect);
                if (!Intersects(rect, canvas)) return false;
                if (report) drawn.emplace_back(&item, rect); // before it is freed
                const int x = int(item.PosX - canvas.Left), y = int(item.PosY - canvas.Top);
                if (!team) {
                    item.Picture.DrawTo(painter, x, y);
                    return false;
                }
                team->Draw(item.Picture, x, y, [&item, loaded] {
                    if (loaded) item.Picture.Release();
                });
                return true;
            },
            &canvas);
        if (team) team->Finish();
        painter.end();
        if (rects.empty()) Fail(rsNothingVisible);
        const TVXExportRect final = ExportCanvasRect(FOptions, rects);
        if (const QString why = CheckCanvasSize(final); !why.isEmpty()) Fail(why);
        if (canvas.Contains(final) || attempt > 0) {
            // Composing is per pixel, so the part of a larger canvas is the smaller composite.
            const TVXExportRect part = canvas.Contains(final) ? final : canvas;
            const uchar* bits = image.constBits() + (part.Top - canvas.Top) * image.bytesPerLine() +
                                (part.Left - canvas.Left) * 4;
            const QImage view(bits, int(part.Width()), int(part.Height()), image.bytesPerLine(),
                              image.format());
            if (FOptions.Format == TVXExportFormat::Jpeg) {
                if (const QString failed = VXWriteJpeg(file, view, FOptions.Quality);
                    !failed.isEmpty()) {
                    file.cancelWriting();
                    VXCommitSaveFile(file); // removes the temporary file
                    VXNoteWriteFailure(FPath, failed);
                    Fail(VXWriteFailReason(FPath));
                }
                if (!VXCommitSaveFile(file)) Fail(VXWriteFailReason(FPath));
            } else if (const QString failed = VXWritePng(file, view, FOptions.Level);
                       !failed.isEmpty()) {
                VXNoteWriteFailure(FPath, failed); // the writer's message ends with the system's
                Fail(VXWriteFailReason(FPath));
            }
            if (report) {
                Report(*report, part, drawn);
                for (const auto& [path, r] : placed)
                    if (!part.Contains(r) && report->CutOff++ < VXCutOffNamed)
                        report->CutOffPaths.push_back(path);
            }
            return;
        }
        // A decoder disagreed with a file's header; the sizes are known now.
        canvas = final;
    }
}

void TExportJob::Report(TVXExportReport& report, const TVXExportRect& canvas,
                        const std::vector<std::pair<const TVXItem*, TVXExportRect>>& drawn) const {
    QHash<const TVXItem*, const TVXList*> frameOf;
    for (const TLayer& layer : FLayers)
        frameOf.insert(layer.Item, layer.Frame);
    report.Canvas = canvas;
    report.Items.clear();
    report.CutOff = 0;
    report.CutOffPaths.clear();
    for (const auto& [item, r] : drawn) {
        const TVXList* frame = frameOf.value(item, nullptr);
        if (!Intersects(r, canvas)) continue; // measured before a smaller final canvas
        report.Items.push_back({frame ? frame->Name : QString(), item->Path, r.Left, r.Top,
                                r.Width(), r.Height(), item->Memo1, item->Memo2, item->Memo3});
    }
}

std::vector<TLayer> InMemoryLayers(const TVXFrames& frames) {
    QHash<const TVXItem*, const TVXList*> frameOf;
    for (qsizetype f = 0; f < frames.Count(); ++f) {
        const TVXList* frame = frames.Frames(f);
        for (qsizetype i = 0; i < frame->Count(); ++i)
            frameOf.insert(frame->Items(i), frame);
    }
    std::vector<TLayer> layers;
    for (TVXItem* item : ComposeItemList(frames))
        layers.push_back({item, frameOf.value(item, nullptr), nullptr, false});
    return layers;
}

} // namespace

void ExportFrames(const TVXFrames& frames, const QString& pngPath, const TVXExportOptions& options,
                  const TVXExportWarning& warn, TVXExportReport* report) {
    TExportJob(InMemoryLayers(frames), options, warn).Run(pngPath, report);
}

void VXReadProjectForExport(const QString& projectPath, const QString& outputPath,
                            TVXFrames& frames, std::vector<TVXDeferredLoad>& deferred,
                            const TVXExportWarning& warn) {
    const QFileInfo info(projectPath);
    if (!info.exists()) throw EVXError(VXReadError(projectPath));
    if (info.isDir() || !IsProjectPath(projectPath))
        throw EVXError(rsReadError.arg(projectPath) + rsNotAProject);
    {
        QFile probe;
        if (!VXOpenRegularFile(probe, projectPath)) throw EVXError(VXReadError(projectPath));
    }

    if (!outputPath.isEmpty()) {
        const QFileInfo output(outputPath);
        if (output.exists() && output.canonicalFilePath() == info.canonicalFilePath())
            ThrowExportError(outputPath, rsOutputIsProject.arg(projectPath));
    }

    TVXReadOptions read;
    read.Deferred = &deferred;
    const QStringList errors = ReadProjectFile(frames, projectPath, read);
    if (warn)
        for (const QString& e : errors)
            warn(e);
    // A project that moved with its pictures exports as it opens in the program.
    const TVXMoveReport moved = VXFindMovedItems(frames, projectPath);
    // Nothing is saved here: the line says only what was drawn.
    if (moved.Found > 0 && warn) warn(rsFoundAgainUsed.arg(moved.Found).arg(moved.FoundList()));
}

void ExportProjectFile(const QString& projectPath, const QString& pngPath,
                       const TVXExportOptions& options, const TVXExportWarning& warn,
                       TVXExportReport* report) {
    TVXFrames frames;
    std::vector<TVXDeferredLoad> deferred;
    VXReadProjectForExport(projectPath, pngPath, frames, deferred, warn);

    QHash<const TVXItem*, const TVXDeferredLoad*> byItem;
    for (const TVXDeferredLoad& d : deferred)
        byItem.insert(d.Item, &d);
    std::vector<TLayer> layers = InMemoryLayers(frames);
    for (TLayer& layer : layers)
        layer.Load = byItem.value(layer.Item, nullptr);
    TExportJob(std::move(layers), options, warn).Run(pngPath, report);
}

void WritePngFile(const QImage& image, const QString& path, int level) {
    QSaveFile file(path);
    QString failed = VXOpenPngOutput(file, level);
    if (failed.isEmpty()) failed = VXWritePng(file, image, level);
    if (!failed.isEmpty()) {
        VXNoteWriteFailure(path, failed);
        throw EVXError(VXWriteError(path));
    }
}
