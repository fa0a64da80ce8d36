// The variant export of a character: a 2048 x 2048 body and twelve RGBA parts of 1024 x 1024 on a
// 2048 x 2048 canvas, three of the parts always drawn and nine in three choice groups of 2, 3
// and 4 (24 variants); with a fourth group of 10 more parts, 240.
//
//   bench_variants                   Google Benchmark run in this process (24 variants)
//   bench_variants --make-scene DIR [3|4]
//       writes the pictures, DIR/char.kvt (the groups marked in the frame names), for every
//       variant DIR/variants/NNNN.kvt (the same project showing that one combination, no marks)
//       and DIR/variants/NNNN.txt ("file x y" lines, bottom first, for other tools), for
//       bench_variants.sh.
#include "BenchMain.h"
#include "VXExport.h"
#include "VXVariants.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Canvas = 2048;
constexpr int Part = 1024;

// Soft colour fields with a round alpha edge, as painted parts are.
QImage MakePart(int side, int index) {
    QImage img(side, side, QImage::Format_ARGB32);
    // The index only shifts the waves, so parts of one size differ in colour but share the same
    // outline.
    const double phase = index * 0.9;
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const int r = 128 + int(100 * std::sin(x / 97.0 + phase));
            const int g = 128 + int(100 * std::sin(y / 71.0 - phase));
            const int b = 128 + int(100 * std::sin((x + y) / 131.0 + 2 * phase));
            // Distance from the centre in units of half the side: 0 in the middle, 1 at the edge
            // midpoints, about 1.41 in the corners, which therefore end up fully transparent.
            const double d = std::hypot(x - side / 2.0, y - side / 2.0) / (side / 2.0);
            // Opaque up to 0.8, then a linear fade to nothing at 1.0; at 0.9 the alpha is int(255
            // * 0.1 / 0.2) = 127.
            const int a = d < 0.8 ? 255 : d > 1.0 ? 0 : int(255 * (1.0 - d) / 0.2);
            line[x] = qRgba(r, g, b, a);
        }
    }
    return img;
}

struct TPlaced {
    QString File;
    int X = 0, Y = 0;
};
// A name starting with '*' makes the frame a choice group, of which a variant shows one item; the
// items of other frames are shown in every variant.
struct TFrameDef {
    QString Name;
    std::vector<TPlaced> Items;
};

// `chosen` holds one item index per choice frame, in frame order, and must cover them all unless
// it is empty, which leaves every item visible. Without `marks` the leading '*' is dropped from
// the names, so the text no longer tells which frames were groups.
QString ProjectText(const std::vector<TFrameDef>& frames, const std::vector<int>& chosen,
                    bool marks, const QString& prefix = QString()) {
    // The header states the total ahead of the item sections, so the items are counted in a pass
    // of their own.
    qsizetype items = 0;
    for (const TFrameDef& f : frames)
        items += qsizetype(f.Items.size());
    QString text =
        QStringLiteral("[KVT]\r\nFrameCount=%1\r\nItemCount=%2\r\n").arg(frames.size()).arg(items);
    // `m` numbers the items through the whole project and does not restart per frame; `group`
    // counts choice frames only and is the index into `chosen`.
    int m = 0, group = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        const bool choice = frames[f].Name.startsWith('*');
        const QString name = marks || !choice ? frames[f].Name : frames[f].Name.mid(1);
        text += QStringLiteral("[Frame_%1]\r\nName=\"%2\"\r\nVisible=1\r\n").arg(f + 1).arg(name);
        for (size_t i = 0; i < frames[f].Items.size(); ++i) {
            const bool shown = !choice || chosen.empty() || int(i) == chosen[size_t(group)];
            // Section numbers start at 1 but the Frame value at 0: items of [Frame_1] carry
            // Frame=0.
            text += QStringLiteral("[Item_%1]\r\nName=\"%2\"\r\nVisible=%3\r\nFrame=%4\r\n"
                                   "PosX=%5\r\nPosY=%6\r\nTrans=1\r\n")
                        .arg(++m)
                        .arg(prefix + frames[f].Items[i].File)
                        .arg(int(shown))
                        .arg(f)
                        .arg(frames[f].Items[i].X)
                        .arg(frames[f].Items[i].Y);
        }
        if (choice) ++group;
    }
    return text;
}

bool WriteText(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

bool MakeScene(const QString& dir, int groups) {
    QDir().mkpath(dir + "/variants");
    int index = 0;
    // The name is built before `index++`, so file number and picture index agree. Braced lists are
    // evaluated left to right, which makes the numbering repeatable: the first frame gets part00
    // and part01, the next part02 and part03.
    auto part = [&](int x, int y) {
        const QString name = QStringLiteral("part%1.png").arg(index, 2, 10, QLatin1Char('0'));
        WritePngFile(MakePart(Part, index++), dir + "/" + name);
        return TPlaced{name, x, y};
    };
    // Index 99 is one that no part reaches, which gives the body its own colour phase.
    WritePngFile(MakePart(Canvas, 99), dir + "/body.png");
    std::vector<TFrameDef> frames = {
        {"body", {{"body.png", 0, 0}, part(0, 1024), part(1024, 1024)}},
        {"*眉", {part(512, 0), part(520, 10)}},
        {"*目", {part(256, 384), part(266, 394), part(276, 404)}},
        {"*口", {part(512, 900), part(520, 910), part(530, 920), part(540, 930)}}};
    if (groups >= 4) {
        TFrameDef hair{"*髪", {}};
        for (int i = 0; i < 10; ++i)
            hair.Items.push_back(part(100 + 40 * i, 20 * i));
        frames.push_back(hair);
    }
    // Added after the optional fourth group so that it stays the last, topmost frame; its picture
    // is part11 with three groups and part21 with four.
    frames.push_back({"front", {part(900, 600)}});
    if (!WriteText(dir + "/char.kvt", ProjectText(frames, {}, true))) return false;

    std::vector<int> sizes;
    for (const TFrameDef& f : frames)
        if (f.Name.startsWith('*')) sizes.push_back(int(f.Items.size()));
    int count = 1;
    for (int s : sizes)
        count *= s;
    for (int v = 0; v < count; ++v) {
        std::vector<int> chosen(sizes.size());
        // Reads `v` as a number with mixed bases, the last group changing fastest. With sizes 2,
        // 3, 4 and v = 5: 5 % 4 = 1, rest 1; 1 % 3 = 1, rest 0; then 0, so `chosen` is {0, 1, 1}
        // and the files are named 0006.
        for (int g = int(sizes.size()) - 1, rest = v; g >= 0; --g) {
            chosen[size_t(g)] = rest % sizes[size_t(g)];
            rest /= sizes[size_t(g)];
        }
        const QString base =
            dir + QStringLiteral("/variants/%1").arg(v + 1, 4, 10, QLatin1Char('0'));
        // The variant projects lie one folder below the pictures, hence the "../" prefix.
        if (!WriteText(base + ".kvt", ProjectText(frames, chosen, false, "../"))) return false;
        QString placed;
        int group = 0;
        for (const TFrameDef& f : frames) {
            const bool choice = f.Name.startsWith('*');
            for (size_t i = 0; i < f.Items.size(); ++i)
                if (!choice || int(i) == chosen[size_t(group)])
                    placed += QStringLiteral("%1 %2 %3\n")
                                  .arg(f.Items[i].File)
                                  .arg(f.Items[i].X)
                                  .arg(f.Items[i].Y);
            if (choice) ++group;
        }
        if (!WriteText(base + ".txt", placed)) return false;
    }
    return true;
}

void BM_Variants(benchmark::State& state) {
    // Static, so that repeated calls of the benchmark share one scene; `dir` has to come before
    // `made`, whose initialiser uses its path.
    static QTemporaryDir dir;
    static const bool made = MakeScene(dir.path(), 3);
    if (!made) {
        state.SkipWithError("cannot write the scene");
        return;
    }
    TVXVariantOptions options;
    options.OutDir = dir.filePath("out");
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportVariants(dir.filePath("char.kvt"), options));
    // The product 2 * 3 * 4 for the three groups asked for above; it is not computed, so it has to
    // change along with them.
    state.counters["variants"] = 24;
}
BENCHMARK(BM_Variants)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--make-scene") == 0) {
        // Qt picks its platform plugin while the application object is constructed, so this must
        // be set first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        // Anything below 4, including text that atoi turns into 0, gives the three-group scene.
        const int groups = argc == 4 ? std::atoi(argv[3]) : 3;
        return MakeScene(QString::fromLocal8Bit(argv[2]), groups) ? 0 : 1;
    }
    return VXBenchMain<QGuiApplication>(argc, argv);
}
