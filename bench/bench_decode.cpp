// Decoding speed of the picture layer on a 4000 x 3000 photo-like picture, the same JPEG
// decoded by djpeg (libjpeg-turbo's own command-line decoder) and the same BMP read by Qt's own
// reader, for comparison; and the export benchmark's 100 PNGs of 512 x 512 decoded one after the
// other in this process, as the export and the program decode them (what one picture leaves
// behind, the next one may reuse).
//
// djpeg runs as a child process writing to /dev/null; "DjpegStart" runs `djpeg -version`, which
// loads the same program and libraries and decodes nothing, and its cost is subtracted from
// djpeg's so that decoding is compared with decoding. Both wall time and processor time are kept
// (the child's from wait4, ours from the thread's clock): on a shared machine processor time is
// the steadier figure. The summary at the end prints the ratios.
#include "BenchScene.h"
#include "VXPicture.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

QString JpegPath, PngPath, BmpPath;
QStringList SmoothSet, GrainSet;

// Mean wall and processor time per iteration, in milliseconds, as measured by the runs below.
struct Mean {
    double Wall = 0, Cpu = 0;
};
Mean OursJpeg, Djpeg, DjpegStart, OursBmp, QtBmp;

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double WallMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QImage PhotoLike(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    quint32 seed = 12345;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return int(seed >> 28) - 8; // -8 .. 7
    };
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            const double wave = 40 * std::sin(fx * 9 + fy * 4) * std::cos(fy * 7 - fx * 3);
            const int r = int(90 + 110 * fx + wave) + noise();
            const int g = int(70 + 120 * fy - wave / 2) + noise();
            const int b = int(160 - 80 * fx * fy + wave / 3) + noise();
            row[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    return img;
}

bool Write(const QImage& img, const QString& path, const char* format, int quality) {
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    return writer.write(img);
}

void Load(benchmark::State& state, const QString& path, Mean* mean) {
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const double w0 = WallMs(), c0 = ThreadCpuMs();
        TVXPicture pic;
        if (!pic.LoadFromFile(path)) {
            state.SkipWithError("load failed");
            return;
        }
        benchmark::DoNotOptimize(pic.Drawable().constBits());
        pic.Release();
        wall += WallMs() - w0;
        cpu += ThreadCpuMs() - c0;
    }
    if (mean && state.iterations())
        *mean = {wall / double(state.iterations()), cpu / double(state.iterations())};
}

void BM_LoadJpeg(benchmark::State& state) {
    Load(state, JpegPath, &OursJpeg);
}
void BM_LoadPng(benchmark::State& state) {
    Load(state, PngPath, nullptr);
}
void BM_LoadBmp(benchmark::State& state) {
    Load(state, BmpPath, &OursBmp);
}
// What the picture layer used before it had a decoder of its own.
void BM_LoadBmpQt(benchmark::State& state) {
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const double w0 = WallMs(), c0 = ThreadCpuMs();
        QImageReader reader(BmpPath, "bmp");
        QImage img;
        if (!reader.read(&img)) {
            state.SkipWithError("Qt cannot read the BMP");
            return;
        }
        benchmark::DoNotOptimize(img.constBits());
        img = QImage();
        wall += WallMs() - w0;
        cpu += ThreadCpuMs() - c0;
    }
    if (state.iterations())
        QtBmp = {wall / double(state.iterations()), cpu / double(state.iterations())};
}

// One iteration decodes all 100 pictures of a set.
void LoadSet(benchmark::State& state, const QStringList& paths) {
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    for (auto _ : state)
        for (const QString& path : paths) {
            TVXPicture pic;
            if (!pic.LoadFromFile(path)) {
                state.SkipWithError("load failed");
                return;
            }
            benchmark::DoNotOptimize(pic.Drawable().constBits());
        }
    getrusage(RUSAGE_THREAD, &after);
    state.counters["pictures"] = double(paths.size());
    // Pages faulted in per picture: memory that was given back and taken again.
    if (state.iterations() > 0)
        state.counters["faults"] =
            double(after.ru_minflt - before.ru_minflt) / double(state.iterations() * paths.size());
}
void BM_LoadPngSetSmooth(benchmark::State& state) {
    LoadSet(state, SmoothSet);
}
void BM_LoadPngSetGrain(benchmark::State& state) {
    LoadSet(state, GrainSet);
}

// Runs a program with its output sent to /dev/null and waits for it; *cpuMs is the processor
// time the child used.
bool Run(const std::vector<std::string>& args, double* cpuMs) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    *cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
             (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return true;
}

void Spawn(benchmark::State& state, const std::vector<std::string>& args, Mean* mean) {
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const double w0 = WallMs();
        double childCpu = 0;
        if (!Run(args, &childCpu)) {
            state.SkipWithError("djpeg failed (package libjpeg-turbo-progs)");
            return;
        }
        wall += WallMs() - w0;
        cpu += childCpu;
    }
    if (state.iterations()) {
        *mean = {wall / double(state.iterations()), cpu / double(state.iterations())};
        state.counters["child_cpu_ms"] = mean->Cpu;
    }
}

void BM_Djpeg(benchmark::State& state) {
    Spawn(state, {"djpeg", "-outfile", "/dev/null", JpegPath.toStdString()}, &Djpeg);
}
void BM_DjpegStart(benchmark::State& state) {
    Spawn(state, {"djpeg", "-version"}, &DjpegStart);
}

BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DjpegStart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_LoadPng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadBmp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoadBmpQt)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoadPngSetSmooth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadPngSetGrain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    JpegPath = dir.filePath("photo.jpg");
    PngPath = dir.filePath("photo.png");
    BmpPath = dir.filePath("photo.bmp");
    const QImage photo = PhotoLike(4000, 3000);
    if (!Write(photo, JpegPath, "jpeg", 90) || !Write(photo, PngPath, "png", -1) ||
        !Write(photo, BmpPath, "bmp", -1)) {
        std::fprintf(stderr, "cannot write the pictures\n");
        return 1;
    }
    for (int i = 0; i < vxbench::Pictures; ++i)
        for (const bool grainy : {false, true}) {
            const QString path =
                dir.filePath(QStringLiteral("%1%2.png").arg(grainy ? "grain" : "smooth").arg(i));
            if (!vxbench::MakePicture(i, grainy).save(path, "PNG")) {
                std::fprintf(stderr, "cannot write the pictures\n");
                return 1;
            }
            (grainy ? GrainSet : SmoothSet).append(path);
        }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (OursJpeg.Wall > 0 && Djpeg.Wall > 0) {
        std::printf("\nJPEG 4000x3000, ms per decode     wall    cpu\n");
        std::printf("  ours (TVXPicture::LoadFromFile) %6.1f %6.1f\n", OursJpeg.Wall, OursJpeg.Cpu);
        std::printf("  djpeg -outfile /dev/null        %6.1f %6.1f\n", Djpeg.Wall, Djpeg.Cpu);
        std::printf("  djpeg -version (start only)     %6.1f %6.1f\n", DjpegStart.Wall,
                    DjpegStart.Cpu);
        auto ratio = [](double ours, double theirs) { return theirs > 0 ? ours / theirs : 0.0; };
        std::printf("ours / djpeg:          wall %.2f  cpu %.2f\n",
                    ratio(OursJpeg.Wall, Djpeg.Wall), ratio(OursJpeg.Cpu, Djpeg.Cpu));
        std::printf("ours / (djpeg - start): wall %.2f  cpu %.2f\n",
                    ratio(OursJpeg.Wall, Djpeg.Wall - DjpegStart.Wall),
                    ratio(OursJpeg.Cpu, Djpeg.Cpu - DjpegStart.Cpu));
    }
    if (OursBmp.Wall > 0 && QtBmp.Wall > 0) {
        std::printf("\nBMP 4000x3000 24-bit, ms per decode wall    cpu\n");
        std::printf("  ours (TVXPicture::LoadFromFile) %6.1f %6.1f\n", OursBmp.Wall, OursBmp.Cpu);
        std::printf("  Qt (QImageReader::read)         %6.1f %6.1f\n", QtBmp.Wall, QtBmp.Cpu);
        std::printf("ours / Qt:             wall %.2f  cpu %.2f\n", OursBmp.Wall / QtBmp.Wall,
                    OursBmp.Cpu / QtBmp.Cpu);
    }
    return 0;
}
