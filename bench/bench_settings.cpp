// The settings files at sizes far beyond real use: the command menu built from a command file of
// many sections (reading alone, the whole rebuild of the submenu in the main window, and the
// main window made over such a file), and shortcut files of many lines. Each must grow linearly
// with the file.
//
// Two modes outside Google Benchmark, for /usr/bin/time -v (peak memory of one start):
//   bench_settings --make-settings DIR SECTIONS HISTORY_LINES
//       a program folder whose Setting folder holds a command file of SECTIONS sections and
//       the find histories and recent folders of HISTORY_LINES lines each
//   bench_settings --start DIR
//       the main window and its side windows made over DIR, as the program starts, and shown;
//       the time until then and the peak resident memory printed
#include "BenchMain.h"
#include "VXCommandFile.h"
#include "VXConst.h"
#include "VXMain.h"
#include "VXShortcutFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>

#include "VXApp.h"
#include "VXFind.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

QTemporaryDir& BenchDir() {
    static QTemporaryDir dir;
    return dir;
}

// The command file of that many sections of three lines each (about 31 bytes a line).
bool WriteCommandFile(const QString& dir, qint64 sections) {
    QDir().mkpath(dir + QStringLiteral("/Setting"));
    QFile f(dir + QStringLiteral("/Setting/Commands.ini"));
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray text;
    for (qint64 i = 0; i < sections; ++i) {
        text += QStringLiteral(
                    "[コマンド %1]\r\npath=\"$(EXEDIR)tools/view\" --frame \"$(SELFRAMENAME)\" "
                    "\"$(SELITEMPATH)\"\r\n\r\n")
                    .arg(i)
                    .toUtf8();
        if (text.size() > (1 << 20)) {
            f.write(text);
            text.clear();
        }
    }
    f.write(text);
    return f.error() == QFileDevice::NoError;
}

// A history file as the program writes it (UTF-16 with a byte-order mark) of that many lines of
// about 30 bytes each.
bool WriteHistoryFile(const QString& path, qint64 lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray bytes("\xFF\xFE", 2);
    for (qint64 i = 0; i < lines; ++i) {
        const QString line = QStringLiteral("/home/u/pic%1\r\n").arg(i, 6, 10, QChar(u'0'));
        bytes.append(reinterpret_cast<const char*>(line.utf16()), line.size() * 2);
        if (bytes.size() > (1 << 20)) {
            f.write(bytes);
            bytes.clear();
        }
    }
    f.write(bytes);
    return f.error() == QFileDevice::NoError;
}

// A program folder whose command file has that many sections of three lines each.
QString ProgramDir(int sections) {
    const QString dir = BenchDir().filePath(QStringLiteral("p%1").arg(sections));
    if (QDir(dir).exists(QStringLiteral("Setting/Commands.ini"))) return dir;
    return WriteCommandFile(dir, sections) ? dir : QString();
}

// A program folder whose find-item history has that many lines.
QString HistoryDir(int lines) {
    const QString dir = BenchDir().filePath(QStringLiteral("h%1").arg(lines));
    const QString file = dir + QStringLiteral("/Setting/") + rsFindItemHistory;
    if (QFile::exists(file)) return dir;
    QDir().mkpath(dir + QStringLiteral("/Setting"));
    return WriteHistoryFile(file, lines) ? dir : QString();
}

void BM_CommandFileRead(benchmark::State& state) {
    const QString dir = ProgramDir(int(state.range(0)));
    const QString path = dir + QStringLiteral("/Setting/Commands.ini");
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadCommandFile(path));
    state.counters["lines"] = double(state.range(0) * 3);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// "コマンドメニュー更新": the old entries destroyed, the file read, the new entries made.
void BM_CommandMenuBuild(benchmark::State& state) {
    const QString dir = ProgramDir(int(state.range(0)));
    auto form = std::make_unique<TFormMain>(QStringList{}, dir);
    for (auto _ : state)
        form->BuildCommandMenu();
    state.counters["entries"] = double(form->menu_tool_Command->actions().size());
    state.counters["lines"] = double(state.range(0) * 3);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The main window made over a command file of that many sections: what holds the start.
void BM_WindowStartWithCommandFile(benchmark::State& state) {
    const QString dir = ProgramDir(int(state.range(0)));
    qsizetype entries = 0;
    for (auto _ : state) {
        auto form = std::make_unique<TFormMain>(QStringList{}, dir);
        entries = form->menu_tool_Command->actions().size();
    }
    state.counters["entries"] = double(entries);
    state.counters["lines"] = double(state.range(0) * 3);
}

// A find history of that many lines read into its box, as the find dialog does when the main
// window makes it at start, with the entries it keeps. (The dialog itself would write the file
// back when it goes.)
void BM_FindHistoryRead(benchmark::State& state) {
    const QString path =
        HistoryDir(int(state.range(0))) + QStringLiteral("/Setting/") + rsFindItemHistory;
    QComboBox box;
    box.setEditable(true);
    for (auto _ : state)
        TFormFindDlg::LoadHistory(&box, path);
    state.counters["kept"] = box.count();
}

void BM_ShortcutLines(benchmark::State& state) {
    QList<TVXShortcutEntry> commands;
    for (int i = 0; i < 41; ++i)
        commands.append({QStringLiteral("Act_cmd_%1").arg(i), 0});
    QString text;
    for (int i = 0; i < state.range(0); ++i)
        text += QStringLiteral("act_CMD_%1=Shift+Ctrl+F%2\r\n").arg(i % 41).arg(i % 24 + 1);
    for (auto _ : state) {
        TVXIniPairs file;
        file.LoadFromText(text);
        ApplyShortcutPairs(file.Pairs(), commands);
        benchmark::DoNotOptimize(commands);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_CommandFileRead)
    ->Arg(1000)
    ->Arg(3334)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandMenuBuild)
    ->Arg(1000)
    ->Arg(3334)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowStartWithCommandFile)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindHistoryRead)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortcutLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

namespace {

int MakeSettings(const QString& dir, qint64 sections, qint64 lines) {
    if (!WriteCommandFile(dir, sections)) return 1;
    for (const QString& name :
         {rsFindItemHistory, rsFindFileHistory, rsFindDirHistory, rsDirRecentFile})
        if (!WriteHistoryFile(dir + QStringLiteral("/Setting/") + name, lines)) return 1;
    return 0;
}

// The main window made and shown once over the folder; the time until it stands, and the
// process's peak resident memory as the kernel counts it.
int StartOnce(const QString& dir) {
    QElapsedTimer clock;
    clock.start();
    auto form = std::make_unique<TFormMain>(QStringList{}, dir);
    form->CreateSideWindows();
    form->show();
    QCoreApplication::processEvents();
    const qint64 ms = clock.elapsed();
    QFile status(QStringLiteral("/proc/self/status"));
    QByteArray hwm;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) hwm = line.mid(6).trimmed();
    std::printf("start_ms=%lld entries=%lld find_history=%d peak_rss=%s\n", qint64(ms),
                qint64(form->menu_tool_Command->actions().size()),
                form->FormFindDlg->ComboItemName->count(), hwm.constData());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--make-settings") == 0)
        return MakeSettings(QString::fromLocal8Bit(argv[2]), std::atoll(argv[3]),
                            std::atoll(argv[4]));
    if (argc == 3 && std::strcmp(argv[1], "--start") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        TVXApplication app(argc, argv);
        return StartOnce(QString::fromLocal8Bit(argv[2]) + u'/');
    }
    return VXBenchMain<QApplication>(argc, argv);
}
