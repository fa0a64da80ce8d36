#pragma once
// Export of the composite as a PNG or JPEG file: the canvas rules and composing one picture at a
// time (the writers are the codec library's VXPngWriter and VXJpegWriter). Shared by the program's
// export command and by vextal2-render.
#include "VXExportFormat.h"

#include <QImage>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

class TVXFrames;

enum class TVXCanvasMode {
    Origin, // from (0, 0) to the furthest right and bottom edge, as the preview shows it
    Bounds, // the union of the pictures' rectangles, negative positions included
    Fixed   // a given size from (0, 0)
};

// Largest canvas the export allocates.
inline constexpr qint64 VXMaxCanvasSide = 32768;
inline constexpr qint64 VXMaxCanvasPixels = qint64(1) << 29;
// zlib level of the PNG writer: fast by default, 9 for the smallest files.
inline constexpr int VXDefaultPngLevel = 1;

// A rectangle in preview coordinates; 64-bit because positions reach the whole 32-bit range.
struct TVXExportRect {
    qint64 Left = 0;
    qint64 Top = 0;
    qint64 Right = 0; // exclusive
    qint64 Bottom = 0;
    qint64 Width() const { return Right - Left; }
    qint64 Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(const TVXExportRect& r) const {
        return r.Left >= Left && r.Top >= Top && r.Right <= Right && r.Bottom <= Bottom;
    }
    bool operator==(const TVXExportRect&) const = default;
};

struct TVXExportOptions {
    TVXCanvasMode Canvas = TVXCanvasMode::Origin;
    qint64 FixedWidth = 0; // Fixed only
    qint64 FixedHeight = 0;
    std::optional<QRgb> Background; // filled first; none keeps the canvas transparent
    int Level = VXDefaultPngLevel;  // 0 .. 9
    int Threads = 0; // pictures decoded at once; 0: one a processor, as memory allows
    // Threads that draw the canvas, each a band of rows; 0: as the machine and canvas suit.
    int DrawThreads = 0;
    // A JPEG has no alpha: it is flattened onto Background, white when none is given.
    TVXExportFormat Format = TVXExportFormat::Png;
    int Quality = VXDefaultJpegQuality; // JPEG only, 1 .. 100
};

// What an export drew, for a data file beside the picture: the canvas in project pixels (the
// file's offset and size) and every picture that reaches into it, bottom first.
struct TVXDrawnItem {
    QString Frame; // the frame's name
    QString Path;
    qint64 X = 0, Y = 0, Width = 0, Height = 0;
    QString Memo1, Memo2, Memo3;
};
struct TVXExportReport {
    TVXExportRect Canvas;
    std::vector<TVXDrawnItem> Items;
    // Visible pictures that the canvas does not hold whole, bottom first: how many, and the
    // paths of the first VXCutOffNamed of them.
    qint64 CutOff = 0;
    std::vector<QString> CutOffPaths;
};
inline constexpr qsizetype VXCutOffNamed = 3;

// Called once for each visible picture that cannot be drawn; the text names the file.
using TVXExportWarning = std::function<void(const QString& message)>;

// The canvas for the given picture rectangles (empty ones are ignored); empty when nothing
// would show.
TVXExportRect ExportCanvasRect(const TVXExportOptions& options,
                               const std::vector<TVXExportRect>& pictures);
// Empty when the canvas may be allocated, else the reason.
QString CheckCanvasSize(const TVXExportRect& canvas);

// Composes the visible items as they are in memory (what the preview shows) and writes the PNG.
// Throws EVXError for an empty composite, a canvas over the limits, or an output that cannot be
// written; the output is then left as it was.
// report, when given, is filled once the file is written.
void ExportFrames(const TVXFrames& frames, const QString& pngPath, const TVXExportOptions& options,
                  const TVXExportWarning& warn = {}, TVXExportReport* report = nullptr);

// Reads the project without decoding its pictures, then loads, draws and frees them one at a time
// (a few at once across threads). Throws EVXError as ExportFrames does, and for a project that
// cannot be read. Problems of single items are reported through warn and left out.
// report, when given, is filled once the file is written.
void ExportProjectFile(const QString& projectPath, const QString& pngPath,
                       const TVXExportOptions& options, const TVXExportWarning& warn = {},
                       TVXExportReport* report = nullptr);

// Writes the image as a PNG, replacing the file only once it is complete: RGB32 as an opaque RGB
// file, any other format as RGBA (not premultiplied). Throws EVXError.
void WritePngFile(const QImage& image, const QString& path, int level = VXDefaultPngLevel);
