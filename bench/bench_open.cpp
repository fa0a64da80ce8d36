// Opening a project in the main window against exporting the same project: the window with its
// lists filled, the composite on screen (every visible picture read on the workers and painted),
// and the memory two items of one large file hold. Projects: 100 pictures of 512², 10 of 4096²,
// and 20,000 distinct pictures of 64² (/3), all in view.
#include "BenchMain.h"
#include "BenchScene.h"
#include "VXApp.h"
#include "VXDecoders.h"
#include "VXExport.h"
#include "VXMain.h"
#include "VXPicBudget.h"
#include "VXPicItems.h"
#include "VXProject.h"
#include "VXSession.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

using namespace vxbench;

namespace {

// A large picture: colour gradients under a soft round alpha edge, written fast.
QImage BigPicture(int index, int side) {
    QImage img(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x - side / 2.0, y - side / 2.0) / (side / 2.0);
            const int a = d < 0.8 ? 255 : d > 1.0 ? 0 : int(255 * (1.0 - d) / 0.2);
            line[x] = qRgba((x + index * 40) & 255, (y >> 4) & 255, (x ^ y) & 255, a);
        }
    }
    return img;
}

struct TScene {
    QTemporaryDir Dir;
    QString Project;
    TScene(int count, int side, int sameFile = 0) {
        QRandomGenerator rng(42);
        TVXFrames frames;
        TVXList* frame = frames.AddFrame(-1);
        for (int i = 0; i < count; ++i) {
            const int file = sameFile > 0 ? 0 : i;
            const QString path = Dir.filePath(QStringLiteral("p%1.png").arg(file));
            if (i == file) {
                QImageWriter writer(path, "PNG");
                writer.setCompression(1);
                if (!writer.write(side == Side ? MakePicture(i, false) : BigPicture(i, side)))
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            }
            auto* item = new TVXItem;
            item->SetPath(path);
            item->Visible = true;
            item->Trans = true;
            item->PosX = int(rng.bounded(1920 - 256)) - 128;
            item->PosY = int(rng.bounded(1080 - 256)) - 128;
            frame->Add(item);
        }
        Project = Dir.filePath(QStringLiteral("scene.kvt"));
        WriteProjectFile(frames, Project);
        // Kept for timing single processes by hand (perf, time).
        if (qEnvironmentVariableIsSet("VX_BENCH_KEEP_SCENES")) {
            Dir.setAutoRemove(false);
            std::fprintf(stderr, "scene %s\n", qPrintable(Project));
        }
    }
};

TScene& Scene(int which) {
    static TScene small(Pictures, Side);
    static TScene big(10, 4096);
    if (which == 2) {
        static TScene many(20000, 8); // made only when asked for
        return many;
    }
    if (which == 3) {
        static TScene distinct(20000, 64); // 20,000 distinct files, all in view
        return distinct;
    }
    return which == 0 ? small : big;
}

// CLOCK_MONOTONIC in nanoseconds: one clock for a process and the processes it starts.
qint64 NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Processor time of the calling thread.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The window at its benchmark size, shown, its first events handled.
void ShowWindow(TFormMain& form) {
    form.resize(1920 + 400, 1080 + 300);
    form.show();
    QCoreApplication::processEvents();
}

// The composite is on screen once every picture the preview shows is in, or once a first look
// at the project covers all the preview shows.
bool CompositeReady(TVXPreviewState& view) {
    if (!view.ShownPicturesPending()) return true;
    return !view.Look().isNull() && view.LookRegion().contains(view.ViewRegion());
}

// Until the composite is ready, then the preview painted with it.
void WaitForComposite(TFormMain& form) {
    while (!CompositeReady(form.PreviewState))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // blocks until one comes
    form.findChild<QWidget*>(QStringLiteral("PaintBoxView"))->repaint();
}

// The main window on the project: the time until it shows with its lists, then until every
// visible picture is in and the preview has painted them.
void BM_OpenWindow(benchmark::State& state) {
    TScene& scene = Scene(int(state.range(0)));
    QTemporaryDir exeDir;
    double window = 0, composite = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TFormMain form({scene.Project}, exeDir.path());
        form.CreateSideWindows();
        ShowWindow(form);
        window += t.nsecsElapsed() / 1e6;
        WaitForComposite(form);
        composite += t.nsecsElapsed() / 1e6;
    }
    state.counters["window_ms"] = window / double(state.iterations());
    state.counters["composite_ms"] = composite / double(state.iterations());
}
BENCHMARK(BM_OpenWindow)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

// The session alone: the project read and every picture in from the workers, no window.
void BM_OpenSession(benchmark::State& state) {
    TScene& scene = Scene(int(state.range(0)));
    QTemporaryDir exeDir;
    for (auto _ : state) {
        TVXSession session(exeDir.filePath(QStringLiteral("new.kvt")));
        session.OpenProject(scene.Project);
        session.WaitForPictures();
    }
}
BENCHMARK(BM_OpenSession)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The same project exported to a PNG of the same size, as vextal2-render does.
void BM_ExportProject(benchmark::State& state) {
    TScene& scene = Scene(int(state.range(0)));
    TVXExportOptions options;
    options.Canvas = TVXCanvasMode::Fixed;
    options.FixedWidth = 1920;
    options.FixedHeight = 1080;
    const QString out = scene.Dir.filePath(QStringLiteral("out.png"));
    for (auto _ : state)
        ExportProjectFile(scene.Project, out, options);
}
BENCHMARK(BM_ExportProject)->Arg(0)->Arg(1)->Arg(3)->Iterations(3)->Unit(benchmark::kMillisecond);

// One (/1) or every one (/100) of 100 pictures of an open project rewritten on disk in two steps
// (as editors that truncate, then write, do): the time from the first write until every such item
// holds its new picture, and how many reads that took (one a file is the goal).
void BM_RewriteOnDisk(benchmark::State& state) {
    const int count = int(state.range(0));
    TScene& scene = Scene(0);
    QTemporaryDir exeDir;
    TVXSession session(exeDir.filePath(QStringLiteral("new.kvt")));
    session.OpenProject(scene.Project);
    session.WaitForPictures();
    const TVXList* frame = session.Frames().Frames(0);
    std::vector<QByteArray> before, after;
    for (int i = 0; i < Pictures; ++i) {
        QFile f(frame->Items(i)->Path);
        f.open(QIODevice::ReadOnly);
        before.push_back(f.readAll());
    }
    double latency = 0, reads = 0;
    int round = 0;
    for (auto _ : state) {
        // Each round writes the other picture, so that every round is a real change.
        std::vector<qint64> old;
        for (int i = 0; i < Pictures; ++i)
            old.push_back(frame->Items(i)->Picture.Drawable().cacheKey());
        const qint64 readsBefore = session.Pictures().Store().ReadCount();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < count; ++i) {
            QFile f(frame->Items(i)->Path);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.flush();
            const QByteArray& bytes = before[size_t((i + 1 + round) % Pictures)];
            f.write(bytes.left(bytes.size() / 2));
            f.flush();
            f.write(bytes.mid(bytes.size() / 2));
        }
        const auto allNew = [&] {
            for (int i = 0; i < count; ++i)
                if (frame->Items(i)->Picture.Drawable().cacheKey() == old[size_t(i)]) return false;
            return true;
        };
        QTimer tick; // wakes the wait below now and then, so that the time limit is seen
        tick.start(10);
        while (!allNew() && t.elapsed() < 20000)
            QCoreApplication::processEvents(
                QEventLoop::WaitForMoreEvents); // blocks until one comes
        latency += t.nsecsElapsed() / 1e6;
        reads += double(session.Pictures().Store().ReadCount() - readsBefore);
        ++round;
    }
    state.counters["all_in_ms"] = latency / double(state.iterations());
    state.counters["reads_per_file"] = reads / double(state.iterations()) / count;
}
BENCHMARK(BM_RewriteOnDisk)->Arg(1)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);

// Two items of one 4096 x 4096 file against one: the decoded bytes counted for each.
void BM_SharedPicture(benchmark::State& state) {
    static TScene one(1, 4096), two(2, 4096, 1);
    QTemporaryDir exeDir;
    qint64 bytes[2] = {0, 0};
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            TVXSession session(exeDir.filePath(QStringLiteral("new.kvt")));
            session.OpenProject((k == 0 ? one : two).Project);
            session.WaitForPictures();
            bytes[k] = VXPictureMemoryUsed();
        }
    }
    state.counters["one_item_MiB"] = double(bytes[0]) / (1 << 20);
    state.counters["two_items_MiB"] = double(bytes[1]) / (1 << 20);
}
BENCHMARK(BM_SharedPicture)->Iterations(1)->Unit(benchmark::kMillisecond);

// A screen of 2560 × 1440 for the offscreen platform.
QString ScreenConfig() {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 2560, "height": 1440,
                      "logicalDpi": 96, "logicalBpi": 96, "dpr": 1}]})");
    return path;
}

// Whole processes, as a user starts them: this program started again as the main window on the
// project (OpenOnce below), against vextal2-render of the same project, one after the other.
// Both are timed from just before the process is started; the window reports when it showed
// and when its composite was on screen, the export is timed to its exit.
void BM_ProcessOpen(benchmark::State& state) {
    TScene& scene = Scene(int(state.range(0)));
    const QString self = QCoreApplication::applicationFilePath();
    const QString render =
        QCoreApplication::applicationDirPath() + QStringLiteral("/vextal2-render");
    const QString out = scene.Dir.filePath(QStringLiteral("out.png"));
    std::vector<double> window, composite, exported;
    // A rest before each process, as a user's start would have: on a virtual machine that gives
    // freed memory back to its host, the memory a process touches first costs more then.
    const int rest = qEnvironmentVariableIntValue("VX_BENCH_REST_MS");
    for (auto _ : state) {
        if (rest > 0) QThread::msleep(ulong(rest));
        QProcess open;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A desktop screen that the window fits on (the platform's own is 800 × 600).
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   QStringLiteral("offscreen:configfile=") + ScreenConfig());
        const qint64 t0 = NowNs();
        env.insert(QStringLiteral("VX_BENCH_T0"), QString::number(t0));
        open.setProcessEnvironment(env);
        open.setProcessChannelMode(QProcess::ForwardedErrorChannel); // VX_BENCH_DETAIL's lines
        open.start(self, {QStringLiteral("--open-once"), scene.Project});
        open.waitForFinished(120000);
        const QList<QByteArray> figures = open.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 2) {
            state.SkipWithError("the window did not report");
            return;
        }
        window.push_back(figures[0].toDouble());
        composite.push_back(figures[1].toDouble());

        QProcess exporter;
        if (rest > 0) QThread::msleep(ulong(rest));
        const qint64 t1 = NowNs();
        exporter.start(
            render, {QStringLiteral("--canvas"), QStringLiteral("1920x1080"), scene.Project, out});
        exporter.waitForFinished(120000);
        exported.push_back((NowNs() - t1) / 1e6);
        if (exporter.exitCode() != 0) {
            state.SkipWithError("vextal2-render failed");
            return;
        }
    }
    // Medians: on a virtual machine one start in a few pays for much more than the rest.
    state.counters["window_ms"] = Median(window);
    state.counters["composite_ms"] = Median(composite);
    state.counters["render_ms"] = Median(exported);
    state.counters["ratio"] = Median(composite) / Median(exported);
}
BENCHMARK(BM_ProcessOpen)->Arg(0)->Arg(1)->Arg(3)->Iterations(5)->Unit(benchmark::kMillisecond);

// The main window of one process, as the program's own main starts it, on the project; prints
// the milliseconds from VX_BENCH_T0 to the window shown and to the composite on screen.
int OpenOnce(int argc, char** argv) {
    VXHeapOnHugePages(); // as the program's main does, first
    const qint64 t0 = qEnvironmentVariable("VX_BENCH_T0").toLongLong();
    TVXApplication app(argc, argv);
    const double tApp = (NowNs() - t0) / 1e6;
    QTemporaryDir exeDir; // no settings folder: nothing is read or written beside the program
    TFormMain form({QString::fromLocal8Bit(argv[2])}, exeDir.path());
    const double tForm = (NowNs() - t0) / 1e6;
    form.CreateSideWindows();
    const double tSide = (NowNs() - t0) / 1e6;
    if (qEnvironmentVariableIsSet("VX_BENCH_DETAIL"))
        std::fprintf(stderr, "app %.1f form %.1f side %.1f\n", tApp, tForm, tSide);
    ShowWindow(form);
    const double window = (NowNs() - t0) / 1e6;
    const double windowCpu = ThreadCpuMs();
    WaitForComposite(form);
    const double composite = (NowNs() - t0) / 1e6;
    if (qEnvironmentVariableIsSet("VX_BENCH_DETAIL"))
        std::fprintf(stderr,
                     "window thread's processor time: %.1f ms to the window, %.1f ms more "
                     "to the composite\n",
                     windowCpu, ThreadCpuMs() - windowCpu);
    std::printf("%.1f %.1f\n", window, composite);
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("VX_BENCH_DETAIL")) {
        // Where a first look came first, the pictures themselves follow.
        form.Session.WaitForPictures();
        std::fprintf(stderr, "every picture in at %.1f ms\n", (NowNs() - t0) / 1e6);
    }
    exeDir.remove();
    std::_Exit(0); // the figures are out; tearing down is not part of them
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--open-once") == 0) return OpenOnce(argc, argv);
    return VXBenchMain<QApplication>(argc, argv);
}
