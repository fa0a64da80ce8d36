// A project file of 500 MB of junk lines, refused once its lines would cost more than twice its
// size and 256 MiB: how long the refusal takes, and the resident memory left afterwards against
// before (counters, MB), which should be about nothing once the heap is given back.
#include "VXError.h"
#include "VXPicItems.h"
#include "VXProject.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <unistd.h>

namespace {

double ResidentMB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / 1e6
                             : 0;
}

void BM_RefusedJunkProject(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("junk.kvt"));
    {
        // Short keys and values, as a broken or hostile file may hold: far more lines than text.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return state.SkipWithError("cannot write");
        const QByteArray block = QByteArray("[S]\r\na=1\r\n").repeated(100000);
        for (qint64 written = 0; written < state.range(0) << 20; written += block.size())
            f.write(block);
    }
    double before = 0, after = 0;
    for (auto _ : state) {
        before = ResidentMB();
        TVXFrames frames;
        try {
            ReadProjectFile(frames, path);
            state.SkipWithError("read");
        } catch (const EVXError&) {
        }
        after = ResidentMB();
    }
    state.counters["resident_before_MB"] = before;
    state.counters["resident_after_MB"] = after;
}
BENCHMARK(BM_RefusedJunkProject)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return VXBenchMain<QGuiApplication>(argc, argv);
}
