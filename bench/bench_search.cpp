// The file search over a generated tree of 100,000 files in 1,000 folders (a few hundred of them
// matching), against `find DIR -iname '*TEXT*'` over the same tree in the same run. Both run at
// idle scheduling priority (find under `chrt --idle 0`), as the search worker does. Counters:
// find's time per walk, the ratio of the two, the hits, and the longest single hand-over that
// blocked the thread owning the message list (wall time, and that thread's processor time).
#include "VXFindSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

extern char** environ;

namespace {

constexpr int Folders = 1000; // 10 top folders of 99 subfolders each, and the 10 themselves
constexpr int FilesPerFolder = 100;
const char* const Exts[] = {".png", ".jpg", ".gif", ".bmp", ".jpeg", ".txt", ".PNG"};

// The tree, made once: every 333rd file carries the search text in varying letter case.
QString Tree() {
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        int n = 0;
        for (int top = 0; top < 10; ++top) {
            for (int sub = -1; sub < 99; ++sub) {
                QString folder = dir.path() + QStringLiteral("/top%1").arg(top);
                if (sub >= 0) folder += QStringLiteral("/sub%1").arg(sub);
                QDir().mkpath(folder);
                for (int i = 0; i < FilesPerFolder; ++i, ++n) {
                    const bool hit = n % 333 == 0;
                    const QString name = QStringLiteral("%1_%2%3")
                                             .arg(hit ? (n % 2 ? "NeedLe" : "needle") : "picture")
                                             .arg(n)
                                             .arg(QString::fromLatin1(Exts[hit ? n % 5 : n % 7]));
                    QFile(folder + u'/' + name).open(QIODevice::WriteOnly);
                }
            }
        }
    }
    return dir.path();
}

// Wall time of `chrt --idle 0 find DIR -iname '*needle*'`, its output thrown away.
double FindSeconds(const QString& dir) {
    const QByteArray path = QFile::encodeName(dir);
    const char* argv[] = {"chrt",           "--idle", "0",        "find",
                          path.constData(), "-iname", "*needle*", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    int status = 0;
    const bool ran =
        posix_spawnp(&pid, "chrt", &actions, nullptr, const_cast<char**>(argv), environ) == 0 &&
        waitpid(pid, &status, 0) == pid && status == 0;
    const double seconds = timer.nsecsElapsed() / 1e9;
    posix_spawn_file_actions_destroy(&actions);
    return ran ? seconds : -1;
}

void BM_FileSearchAgainstFind(benchmark::State& state) {
    const QString dir = Tree();
    TVXInfoList infos;
    TVXFindFileSink sink(infos, [&infos] { benchmark::DoNotOptimize(infos.LineCount()); });
    double findTotal = 0, walkTotal = 0;
    qsizetype hits = 0;
    for (auto _ : state) {
        const double findTime = FindSeconds(dir);
        if (findTime < 0) {
            state.SkipWithError("find failed");
            break;
        }
        infos.Clear();
        QElapsedTimer timer;
        timer.start();
        sink.StartFileSearch(dir, QStringLiteral("needle"), true, 0);
        while (sink.Searching())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double walkTime = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(walkTime);
        findTotal += findTime;
        walkTotal += walkTime;
        hits = static_cast<const TVXInfoFindParent*>(infos.Items(0))->Children.size() - 1;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["find_ms"] = findTotal / n * 1e3;
    state.counters["ratio_to_find"] = findTotal > 0 ? walkTotal / findTotal : 0;
    state.counters["hits"] = double(hits);
    state.counters["longest_handover_us"] = sink.LongestDeliveryNs() / 1e3;
    state.counters["longest_handover_cpu_us"] = sink.LongestDeliveryCpuNs() / 1e3;
}
BENCHMARK(BM_FileSearchAgainstFind)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return VXBenchMain<QGuiApplication>(argc, argv);
}
