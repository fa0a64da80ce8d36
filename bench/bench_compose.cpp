// Composing 100 visible 512 x 512 items, half of them transparent, onto a 1920 x 1080 image.
#include "VXCompose.h"
#include "VXPicItems.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchMain.h"

namespace {

// The directory is declared before the frames, so it is destroyed after them and the picture files
// outlast the items that name them.
struct Scene {
    QTemporaryDir dir;
    TVXFrames frames;

    Scene() {
        TVXList* frame = frames.AddFrame(-1);
        // The fixed seed gives the same layout in every run.
        QRandomGenerator rng(42);
        for (int i = 0; i < 100; ++i) {
            const bool transparent = i % 2 == 1;
            QImage img(512, 512, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            for (int y = 0; y < 512; ++y) {
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < 512; ++x) {
                    // Cells of 32 pixels alternate: (40, 0) is opaque, while (40, 40) falls in a
                    // ramp cell and gets alpha 80.
                    const int a = transparent ? ((x / 32 + y / 32) % 2 ? 255 : (x + y) % 256) : 255;
                    line[x] = qRgba((x + i * 7) & 255, (y + i * 13) & 255, (x ^ y) & 255, a);
                }
            }
            const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i));
            img.save(path, "PNG", 90);
            auto* item = new TVXItem;
            item->SetPath(path);
            // Gives -128 to 1535, so a picture may overhang an edge but keeps at least 384 columns
            // on the canvas.
            item->PosX = int(rng.bounded(1920 - 256)) - 128;
            item->PosY = int(rng.bounded(1080 - 256)) - 128;
            item->SetVisible(true);
            item->SetTrans(transparent);
            frame->Add(item);
        }
    }
};

// Built on the first call, after main has made the application object, and reused when the library
// reruns the benchmark.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_Compose100Items(benchmark::State& state) {
    Scene& scene = TheScene();
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // Composed once outside the loop, so the timing covers only the fill and the drawing.
    const TVXDrawList list = ComposeItemList(scene.frames);
    for (auto _ : state) {
        canvas.fill(qRgb(160, 160, 164));
        QPainter p(&canvas);
        DrawItemList(p, list);
        p.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["items"] = double(list.size());
}
BENCHMARK(BM_Compose100Items)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return VXBenchMain<QGuiApplication>(argc, argv);
}
