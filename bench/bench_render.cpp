// Exporting a project of 100 RGBA PNGs of 512 x 512 at scattered offsets onto a 1920 x 1080
// canvas as PNG, and the PNG writer alone at several levels.
//
//   bench_render                     Google Benchmark run in this process
//   bench_render --make-scene DIR [smooth|grain]
//       writes the pictures, DIR/scene.kvt, DIR/base.png (the empty canvas) and DIR/offsets.txt
//       ("file x y" lines), for bench_render.sh to compare other tools on the same files.
//       smooth (default): colour fields like an illustration's; grain: the same with the noise
//       of a photograph, which packs worse and takes longer to decode for every tool.
#include "BenchScene.h"
#include "VXExport.h"
#include "VXPicItems.h"
#include "VXProject.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
