// Opening and saving projects of 10,000 and 100,000 hidden items, and the resident memory that a
// project of 100,000 hidden items costs against an empty one.
#include "VXPicItems.h"
#include "VXProject.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <memory>

namespace {

QTemporaryDir& Dir() {
    static QTemporaryDir dir;
    return dir;
}

// A project of `items` hidden items spread over 100 frames.
void BuildFrames(TVXFrames& frames, int items) {
    for (int f = 0; f < 100; ++f)
        frames.AddFrame(-1);
    for (int i = 0; i < items; ++i) {
        auto* item = new TVXItem;
        item->SetPath(QStringLiteral("/pictures/set%1/picture_%2.png").arg(i % 37).arg(i));
        item->PosX = i % 1920;
        item->PosY = i % 1080;
        item->Memo1 = QStringLiteral("memo %1").arg(i);
        frames.Frames(i % 100)->Add(item);
    }
}

QString ProjectOf(int items) {
    const QString path = Dir().filePath(QStringLiteral("p%1.kvt").arg(items));
    if (!QFile::exists(path)) {
        TVXFrames frames;
        BuildFrames(frames, items);
        WriteProjectFile(frames, path);
    }
    return path;
}

void BM_OpenProject(benchmark::State& state) {
    const QString path = ProjectOf(int(state.range(0)));
    for (auto _ : state) {
        TVXFrames frames;
        ReadProjectFile(frames, path);
        benchmark::DoNotOptimize(frames.Count());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenProject)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SaveProject(benchmark::State& state) {
    TVXFrames frames;
    BuildFrames(frames, int(state.range(0)));
    const QString path = Dir().filePath(QStringLiteral("save%1.kvt").arg(state.range(0)));
    for (auto _ : state) {
        QFile::remove(path); // a fresh file each time: the update of old content is not timed
        WriteProjectFile(frames, path);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SaveProject)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

long ResidentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Resident size of an opened project of 100,000 hidden items against an empty frame set.
void BM_MemoryHiddenItems(benchmark::State& state) {
    const QString path = ProjectOf(100000);
    for (auto _ : state) {
        const long before = ResidentKiB();
        auto frames = std::make_unique<TVXFrames>();
        ReadProjectFile(*frames, path);
        const long after = ResidentKiB();
        bool anyPixels = false;
        for (const TVXList* f : frames->List())
            for (const TVXItem* item : f->List())
                anyPixels |= !item->Picture.IsEmpty();
        state.counters["rss_delta_MiB"] = double(after - before) / 1024.0;
        state.counters["pixels_held"] = anyPixels ? 1 : 0;
    }
}
BENCHMARK(BM_MemoryHiddenItems)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return VXBenchMain<QGuiApplication>(argc, argv);
}
