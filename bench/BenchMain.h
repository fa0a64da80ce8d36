#pragma once
// The entry point shared by the benchmark programs: an offscreen application object of the given
// kind (QGuiApplication or QApplication), then Google Benchmark.
#include <QByteArray>
#include <benchmark/benchmark.h>

template <class TApp> int VXBenchMain(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
