// The INI layer on project-sized files: sections of ten keys, like the item sections of a project.
// Reading and writing must grow linearly with the number of sections.
#include "VXIniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <map>

namespace {

// Created on first use, shared by the three benchmarks and removed when the program exits.
QTemporaryDir& BenchDir() {
    static QTemporaryDir dir;
    return dir;
}

// uordblks counts the bytes in blocks malloc has handed out, not freed ones it keeps, so the
// difference of two calls shows what was allocated in between and is still held.
double HeapInUseMB() {
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

QString Sec(int m) {
    return QStringLiteral("Item_") + QString::number(m);
}

// Writes the same values for the same section count, ten keys a section plus two in KVT. ItemCount
// comes last, so KVT, the first section written, gains a key after all the others exist.
void WriteProject(TVXIniFile& ini, int sections) {
    ini.WriteInteger(QStringLiteral("KVT"), QStringLiteral("FrameCount"), 1);
    for (int m = 1; m <= sections; ++m) {
        const QString s = Sec(m);
        ini.WriteText(s, QStringLiteral("Name"),
                      QStringLiteral("C:\\pictures\\layer\\part_") + QString::number(m) +
                          QStringLiteral(".png"));
        ini.WriteBool(s, QStringLiteral("Visible"), m % 2);
        ini.WriteInteger(s, QStringLiteral("Frame"), 0);
        ini.WriteBool(s, QStringLiteral("Trans"), true);
        ini.WriteInteger(s, QStringLiteral("TrColor"), 0x02FF00FF);
        // The positions vary with m and include negative numbers: m = 1000 gives PosX 360 and PosY
        // -40.
        ini.WriteInteger(s, QStringLiteral("PosX"), m % 640);
        ini.WriteInteger(s, QStringLiteral("PosY"), -(m % 480));
        ini.WriteText(s, QStringLiteral("Memo1"), QStringLiteral("メモ ") + QString::number(m));
        ini.WriteText(s, QStringLiteral("Memo2"), QString());
        ini.WriteText(s, QStringLiteral("Memo3"), QString());
    }
    ini.WriteInteger(QStringLiteral("KVT"), QStringLiteral("ItemCount"), sections);
}

// One file per size, made once.
QString ProjectFile(int sections) {
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count, and the map spares those calls a new file. A failed save is not entered, so
    // the next call tries again.
    static std::map<int, QString> files;
    auto it = files.find(sections);
    if (it != files.end()) return it->second;
    const QString path = BenchDir().filePath(QStringLiteral("p%1.kvt").arg(sections));
    TVXIniFile ini;
    WriteProject(ini, sections);
    if (!ini.SaveToFile(path)) return QString();
    return files[sections] = path;
}

// Reads back the keys of each section that WriteProject makes. Everything goes into one sum so
// that no read can be dropped as unused; a missing key adds 0 through its default instead of
// reporting an error.
qint64 ReadProject(const TVXIniFile& ini, int sections) {
    qint64 sum = ini.ReadInteger(QStringLiteral("KVT"), QStringLiteral("ItemCount"), 0);
    for (int m = 1; m <= sections; ++m) {
        const QString s = Sec(m);
        sum += ini.ReadText(s, QStringLiteral("Name"), {}).size();
        sum += ini.ReadBool(s, QStringLiteral("Visible"), false);
        sum += ini.ReadInteger(s, QStringLiteral("Frame"), 0);
        sum += ini.ReadBool(s, QStringLiteral("Trans"), false);
        sum += ini.ReadInteger(s, QStringLiteral("TrColor"), 0);
        sum += ini.ReadInteger(s, QStringLiteral("PosX"), 0);
        sum += ini.ReadInteger(s, QStringLiteral("PosY"), 0);
        sum += ini.ReadText(s, QStringLiteral("Memo1"), {}).size();
        sum += ini.ReadText(s, QStringLiteral("Memo2"), {}).size();
        sum += ini.ReadText(s, QStringLiteral("Memo3"), {}).size();
    }
    return sum;
}

void BM_IniRead(benchmark::State& state) {
    const int sections = int(state.range(0));
    const QString path = ProjectFile(sections);
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the fixture");
        return;
    }
    for (auto _ : state) {
        // Declared inside the loop, so each round starts with an empty object and its destruction
        // is timed too.
        TVXIniFile ini;
        if (!ini.LoadFromFile(path)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(ReadProject(ini, sections));
    }
    // The heap that a loaded content holds, measured once outside the timing.
    const double before = HeapInUseMB();
    {
        TVXIniFile ini;
        ini.LoadFromFile(path);
        state.counters["heap_MB"] = HeapInUseMB() - before;
    }
    state.counters["file_MB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
    // Counts the ten keys of each section and leaves out KVT: 10,000 sections make 100,000 items a
    // round.
    state.SetItemsProcessed(state.iterations() * sections * 10);
}

void BM_IniWrite(benchmark::State& state) {
    const int sections = int(state.range(0));
    // The prefix w keeps this output apart from the p files that ProjectFile caches as input for
    // the other two benchmarks.
    const QString path = BenchDir().filePath(QStringLiteral("w%1.kvt").arg(sections));
    for (auto _ : state) {
        TVXIniFile ini;
        WriteProject(ini, sections);
        if (!ini.SaveToFile(path)) state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * sections * 10);
}

// The project writer's case: load an existing file, rewrite every key, save.
void BM_IniUpdate(benchmark::State& state) {
    const int sections = int(state.range(0));
    const QString source = ProjectFile(sections);
    // Saving under another name leaves the source unchanged, so each round loads the same input.
    const QString path = BenchDir().filePath(QStringLiteral("u%1.kvt").arg(sections));
    for (auto _ : state) {
        TVXIniFile ini;
        ini.LoadFromFile(source);
        // The loaded file already holds these keys, so this measures finding and replacing them
        // rather than adding them.
        WriteProject(ini, sections);
        if (!ini.SaveToFile(path)) state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * sections * 10);
}

} // namespace

// The two sizes differ by a factor of ten: with linear growth the time rises about tenfold and the
// items per second stay about the same.
BENCHMARK(BM_IniRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniUpdate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
