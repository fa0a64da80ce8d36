// Snapping a dragged selection: building the targets of 20,000 items when a drag starts, and
// looking up the snap of one mouse move, which is a binary search per edge and centre.
#include "VXSnap.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <vector>

namespace {

std::vector<TVXSnapBox> Boxes(int count) {
    QRandomGenerator rng(7);
    std::vector<TVXSnapBox> boxes;
    boxes.reserve(count);
    for (int i = 0; i < count; ++i)
        boxes.push_back(
            {rng.bounded(20000), rng.bounded(20000), 8 + rng.bounded(120), 8 + rng.bounded(120)});
    return boxes;
}

void BM_SnapBuild(benchmark::State& state) {
    const std::vector<TVXSnapBox> boxes = Boxes(int(state.range(0)));
    TVXSnapIndex index;
    for (auto _ : state) {
        index.Build(boxes);
        benchmark::DoNotOptimize(index.LineCount());
    }
    state.counters["lines"] = double(index.LineCount());
}
BENCHMARK(BM_SnapBuild)->Arg(200)->Arg(20000)->ArgName("items")->Unit(benchmark::kMicrosecond);

// One mouse move: the snap along both axes, the grid on, the box wandering over the plane.
void BM_SnapLookup(benchmark::State& state) {
    TVXSnapIndex index;
    index.Build(Boxes(int(state.range(0))));
    index.SetGrid(16);
    qint64 x = 0;
    int found = 0;
    for (auto _ : state) {
        x = (x + 7919) % 20000;
        const TVXSnapBox box{x, 20000 - x, 32, 32};
        found += index.SnapX(box, 6).Found + index.SnapY(box, 6).Found;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SnapLookup)->Arg(200)->Arg(20000)->ArgName("items")->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv) {
    return VXBenchMain<QCoreApplication>(argc, argv);
}
