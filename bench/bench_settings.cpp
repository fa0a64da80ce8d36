// The settings files at sizes far beyond real use: the command menu built from a command file of
// many sections (reading alone, and the whole rebuild of the submenu in the main window), and
// shortcut files of many lines. Each must grow linearly with the file.
#include "BenchMain.h"
#include "VXCommandFile.h"
#include "VXConst.h"
#include "VXMain.h"
#include "VXShortcutFile.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>

#include <memory>

namespace {

QTemporaryDir& BenchDir() {
    static QTemporaryDir dir;
    return dir;
}

// A program folder whose command file has that many sections of three lines each.
QString ProgramDir(int sections) {
    const QString dir = BenchDir().filePath(QStringLiteral("p%1").arg(sections));
    if (QDir(dir).exists(QStringLiteral("Setting/Commands.ini"))) return dir;
    QDir().mkpath(dir + QStringLiteral("/Setting"));
    QFile f(dir + QStringLiteral("/Setting/Commands.ini"));
    if (!f.open(QIODevice::WriteOnly)) return {};
    QByteArray text;
    for (int i = 0; i < sections; ++i)
        text += QStringLiteral(
                    "[コマンド %1]\r\npath=\"$(EXEDIR)tools/view\" --frame \"$(SELFRAMENAME)\" "
                    "\"$(SELITEMPATH)\"\r\n\r\n")
                    .arg(i)
                    .toUtf8();
    f.write(text);
    return dir;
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
    if (form->menu_tool_Command->actions().size() != state.range(0))
        state.SkipWithError("wrong number of entries");
    state.counters["lines"] = double(state.range(0) * 3);
    state.SetItemsProcessed(state.iterations() * state.range(0));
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
BENCHMARK(BM_ShortcutLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return VXBenchMain<QApplication>(argc, argv);
}
