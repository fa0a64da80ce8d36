// Exporting a project of 100 RGBA PNGs of 512 x 512 at scattered offsets onto a 1920 x 1080
// canvas as PNG, and the PNG writer alone at several levels.
//
//   bench_render                     Google Benchmark run in this process
//   bench_render --make-scene DIR [smooth|grain]
//       writes the pictures, DIR/scene.kvt, DIR/base.png (the empty canvas) and DIR/offsets.txt
//       ("file x y" lines), for bench_render.sh to compare other tools on the same files.
//       smooth (default): colour fields like an illustration's; grain: the same with the noise
//       of a photograph, which packs worse and takes longer to decode for every tool.
//   bench_render --make-big DIR
//       writes DIR/big.kvt, one 4096 x 4096 RGBA PNG at (0, 0), and DIR/cut.kvt, the same
//       picture cut to its first 1,080 rows, for a 1920 x 1080 canvas.
//   bench_render --floor DIR COMPOSITE.png
//       what no export of the scene in DIR can go below, in this process: the image data of
//       every DIR/p*.png read and inflated on all processors with the export's inflater, then
//       COMPOSITE.png (decoded first, not timed) written as the export writes its canvas.
//       Prints "inflate_ms write_ms".
#include "BenchScene.h"
#include "VXExport.h"
#include "VXInflateZlib.h"
#include "VXPicItems.h"
#include "VXProject.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace vxbench;

constexpr int CanvasW = 1920;
constexpr int CanvasH = 1080;

// Writes the scene; returns false when a file cannot be written.
bool MakeScene(const QString& dir, bool grainy = false) {
    QDir().mkpath(dir);
    QRandomGenerator rng(42);
    TVXFrames frames;
    TVXList* frame = frames.AddFrame(-1);
    QFile offsets(QDir(dir).filePath(QStringLiteral("offsets.txt")));
    if (!offsets.open(QIODevice::WriteOnly)) return false;
    for (int i = 0; i < Pictures; ++i) {
        const QString name = QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0'));
        const QString path = QDir(dir).filePath(name);
        if (!MakePicture(i, grainy).save(path, "PNG")) return false;
        auto* item = new TVXItem;
        item->SetPath(path);
        item->Visible = true;
        item->Trans = true;
        item->PosX = int(rng.bounded(CanvasW - Side / 2)) - Side / 4;
        item->PosY = int(rng.bounded(CanvasH - Side / 2)) - Side / 4;
        frame->Add(item);
        offsets.write(
            QStringLiteral("%1 %2 %3\n").arg(name).arg(item->PosX).arg(item->PosY).toUtf8());
    }
    WriteProjectFile(frames, QDir(dir).filePath(QStringLiteral("scene.kvt")));
    QImage base(CanvasW, CanvasH, QImage::Format_ARGB32);
    base.fill(0);
    return base.save(QDir(dir).filePath(QStringLiteral("base.png")), "PNG");
}

// One picture larger than the canvas at (0, 0), and the same cut to the canvas's rows.
bool MakeBig(const QString& dir) {
    constexpr int BigSide = 4096;
    QDir().mkpath(dir);
    // Colour fields with a little grain and a soft round alpha edge, as the scene's pictures.
    QImage big(BigSide, BigSide, QImage::Format_ARGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < BigSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(big.scanLine(y));
        for (int x = 0; x < BigSide; ++x) {
            const int grain = int(rng.bounded(9)) - 4;
            const int r = 128 + int(100 * std::sin(x / 241.0)) + grain;
            const int g = 128 + int(100 * std::sin(y / 187.0)) + grain;
            const int b = 128 + int(100 * std::sin((x + y) / 331.0)) + grain;
            const double d = std::hypot(x - BigSide / 2.0, y - BigSide / 2.0) / (BigSide / 2.0);
            const int a = d < 0.8 ? 255 : d > 1.0 ? 0 : int(255 * (1.0 - d) / 0.2);
            line[x] = qRgba(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255), a);
        }
    }
    const QImage cut = big.copy(0, 0, BigSide, CanvasH);
    for (const auto& [name, image] :
         {std::pair{QStringLiteral("big"), static_cast<const QImage*>(&big)},
          std::pair{QStringLiteral("cut"), &cut}}) {
        const QString png = QDir(dir).filePath(name + QStringLiteral(".png"));
        if (!image->save(png, "PNG")) return false;
        TVXFrames frames;
        auto* item = new TVXItem;
        item->SetPath(png);
        item->Visible = true;
        item->Trans = true;
        frames.AddFrame(-1)->Add(item);
        WriteProjectFile(frames, QDir(dir).filePath(name + QStringLiteral(".kvt")));
    }
    return true;
}

quint32 Be32(const uchar* p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// Reads the file and inflates its image data into buffers kept by the caller (8-bit RGB or RGBA,
// not interlaced); false when it is not such a file.
bool InflatePng(const QString& path, std::vector<uchar>& bytes, std::vector<uchar>& idat,
                std::vector<uchar>& raw) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bytes.resize(size_t(file.size()));
    if (file.read(reinterpret_cast<char*>(bytes.data()), qint64(bytes.size())) != file.size())
        return false;
    const uchar* p = bytes.data();
    const qsizetype n = qsizetype(bytes.size());
    if (n < 33 || Be32(p + 12) != 0x49484452u || p[24] != 8 || p[28] != 0) return false;
    const size_t rowBytes = 1 + size_t(Be32(p + 16)) * (p[25] == 6 ? 4 : 3);
    idat.clear();
    for (qsizetype at = 8; at + 12 <= n;) {
        const quint32 length = Be32(p + at);
        if (qsizetype(length) > n - at - 12) return false;
        if (Be32(p + at + 4) == 0x49444154u)
            idat.insert(idat.end(), p + at + 8, p + at + 8 + length);
        at += 12 + qsizetype(length);
    }
    raw.resize(rowBytes * Be32(p + 20));
    size_t used = 0;
    return VXInflateZlib(idat.data(), idat.size(), raw.data(), raw.size(), &used);
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

int Floor(const QString& dir, const QString& composite) {
    QStringList paths;
    for (const QString& name : QDir(dir).entryList({QStringLiteral("p*.png")}, QDir::Files))
        paths << QDir(dir).filePath(name);
    const QImage canvas = QImage(composite).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (paths.isEmpty() || canvas.isNull()) return 1;

    const auto start = std::chrono::steady_clock::now();
    std::atomic<qsizetype> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(QThread::idealThreadCount(), 1); ++t)
        threads.emplace_back([&] {
            // Kept from one picture to the next, as the export keeps its buffers.
            std::vector<uchar> bytes, idat, raw;
            for (qsizetype i; (i = next++) < paths.size();)
                if (!InflatePng(paths[i], bytes, idat, raw)) failed = true;
        });
    for (std::thread& t : threads)
        t.join();
    const double inflateMs = MsSince(start);

    const auto written = std::chrono::steady_clock::now();
    WritePngFile(canvas, QDir(dir).filePath(QStringLiteral("floor.png")));
    const double writeMs = MsSince(written);
    if (failed) return 1;
    std::printf("%.3f %.3f\n", inflateMs, writeMs);
    return 0;
}

struct Scene {
    QTemporaryDir dir;
    Scene() {
        if (!MakeScene(dir.path())) std::fprintf(stderr, "cannot write the scene\n");
    }
    QString Project() const { return dir.filePath(QStringLiteral("scene.kvt")); }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_RenderProject(benchmark::State& state) {
    Scene& scene = TheScene();
    TVXExportOptions options;
    options.Canvas = TVXCanvasMode::Fixed;
    options.FixedWidth = CanvasW;
    options.FixedHeight = CanvasH;
    options.Threads = int(state.range(0));
    const QString out = scene.dir.filePath(QStringLiteral("out.png"));
    for (auto _ : state)
        ExportProjectFile(scene.Project(), out, options);
    state.counters["png_bytes"] = double(QFile(out).size());
}
BENCHMARK(BM_RenderProject)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond);

void BM_WritePng(benchmark::State& state) {
    Scene& scene = TheScene();
    TVXFrames frames;
    ReadProjectFile(frames, scene.Project());
    QImage canvas(CanvasW, CanvasH, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(0);
    QPainter p(&canvas);
    for (const TVXList* frame : frames.List())
        for (const TVXItem* item : frame->List())
            item->DrawTo(p);
    p.end();
    const QString out = scene.dir.filePath(QStringLiteral("write.png"));
    for (auto _ : state)
        WritePngFile(canvas, out, int(state.range(0)));
    state.counters["png_bytes"] = double(QFile(out).size());
}
BENCHMARK(BM_WritePng)
    ->DenseRange(0, 3)
    ->Arg(6)
    ->Arg(9)
    ->ArgName("level")
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--make-scene") == 0)
        return MakeScene(QString::fromLocal8Bit(argv[2]),
                         argc == 4 && std::strcmp(argv[3], "grain") == 0)
                   ? 0
                   : 1;
    if (argc == 3 && std::strcmp(argv[1], "--make-big") == 0)
        return MakeBig(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "--floor") == 0)
        return Floor(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
