// The item commands on a frame of 10,000 items: nudging all of them, selected, by one pixel;
// deleting 5,000 of them (every other row, the most scattered selection); moving 5,000 selected
// rows to the back; pasting 5,000 copies into the middle. And reading and setting the selection
// of the item list for those rows, which every command does once. The item commands run with the
// history on (history:1, every edit a step kept for undo); undoing the delete of 5,000 rows is
// measured against the delete. And writing the recovery copy of those 10,000 items, which the
// window's thread does a few seconds after edits. In the main window: an idle moment and a
// pointer move over the preview with 100,000 rows selected (also as five seconds of moves through
// the event loop, with the process's processor time), and the window's to back of every other of
// 20,000 rows.
#include "VXIniFile.h"
#include "VXItemPane.h"
#include "VXListBox.h"
#include "VXMain.h"
#include "VXProject.h"
#include "VXRecovery.h"
#include "VXSession.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include <sys/resource.h>

#include "BenchMain.h"

namespace {

constexpr int ItemCount = 10000;

// A session whose current frame holds `count` hidden items.
void Fill(TVXSession& session, int count) {
    session.ClearProject();
    session.AddFrame(-1);
    for (int i = 0; i < count; ++i) {
        auto* item = new TVXItem;
        item->SetPath(QStringLiteral("/pictures/picture_%1.png").arg(i));
        session.CurFrame()->Add(item);
    }
}

TVXRows EveryOtherRow(int count) {
    TVXRows rows;
    for (int row = 1; row < count; row += 2)
        rows.push_back(row);
    return rows;
}

TVXRows AllRows(int count) {
    TVXRows rows(size_t(count), 0);
    for (int row = 0; row < count; ++row)
        rows[size_t(row)] = row;
    return rows;
}

void BM_NudgeAllSelected(benchmark::State& state) {
    TVXSession session(QStringLiteral("newfile.kvt"));
    Fill(session, ItemCount);
    const TVXRows rows = AllRows(ItemCount);
    for (auto _ : state)
        session.NudgeItems(rows, -1, 0);
    benchmark::DoNotOptimize(session.CurFrame()->Items(0)->PosX);
}
BENCHMARK(BM_NudgeAllSelected)->Arg(1)->ArgName("history")->Unit(benchmark::kMillisecond);

void BM_DeleteEveryOtherRow(benchmark::State& state) {
    TVXSession session(QStringLiteral("newfile.kvt"));
    const TVXRows rows = EveryOtherRow(ItemCount);
    for (auto _ : state) {
        state.PauseTiming();
        Fill(session, ItemCount);
        state.ResumeTiming();
        session.DeleteItems(rows);
    }
    if (session.CurFrame()->Count() != ItemCount / 2) state.SkipWithError("wrong count");
}
BENCHMARK(BM_DeleteEveryOtherRow)->Arg(1)->ArgName("history")->Unit(benchmark::kMillisecond);

// Undoing the delete above: the 5,000 rows go back where they were in one walk over the frame.
void BM_UndoDeleteEveryOtherRow(benchmark::State& state) {
    TVXSession session(QStringLiteral("newfile.kvt"));
    const TVXRows rows = EveryOtherRow(ItemCount);
    for (auto _ : state) {
        state.PauseTiming();
        Fill(session, ItemCount);
        session.DeleteItems(rows);
        state.ResumeTiming();
        session.Undo();
    }
    if (session.CurFrame()->Count() != ItemCount) state.SkipWithError("wrong count");
}
BENCHMARK(BM_UndoDeleteEveryOtherRow)->Unit(benchmark::kMillisecond);

void BM_MoveEveryOtherRowToTheBack(benchmark::State& state) {
    TVXSession session(QStringLiteral("newfile.kvt"));
    Fill(session, ItemCount);
    TVXRows rows = EveryOtherRow(ItemCount);
    for (auto _ : state) {
        // The rows stay apart and off row 0 after one move, so every round does the full work.
        rows = session.MoveItemsBack(rows);
        rows = session.MoveItemsFront(rows);
    }
    state.counters["moves"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MoveEveryOtherRowToTheBack)->Unit(benchmark::kMillisecond);

void BM_PasteIntoTheMiddle(benchmark::State& state) {
    TVXSession session(QStringLiteral("newfile.kvt"));
    Fill(session, ItemCount);
    session.CopyItems(EveryOtherRow(ItemCount));
    for (auto _ : state) {
        state.PauseTiming();
        Fill(session, ItemCount);
        state.ResumeTiming();
        session.PasteItems(ItemCount / 2);
    }
}
BENCHMARK(BM_PasteIntoTheMiddle)->Arg(1)->ArgName("history")->Unit(benchmark::kMillisecond);

// The item list's selection of every other row (5,000 ranges): read as every command reads it,
// and set as the moves to the back and the front set it.
void BM_ListSelection(benchmark::State& state) {
    TVXListBox list(true);
    list.SetCount(ItemCount);
    const TVXRows rows = EveryOtherRow(ItemCount);
    list.SetSelectedRows(rows);
    const bool set = state.range(0) != 0;
    for (auto _ : state) {
        if (set)
            list.SetSelectedRows(rows);
        else
            benchmark::DoNotOptimize(list.SelectedRows());
    }
    if (list.SelCount() != int(rows.size())) state.SkipWithError("wrong selection");
}
BENCHMARK(BM_ListSelection)->Arg(0)->Arg(1)->ArgName("set")->Unit(benchmark::kMillisecond);

// The main window, shown, over one frame of `count` hidden items, with `rows` selected.
struct TWindow {
    QTemporaryDir ExeDir;
    std::unique_ptr<TFormMain> Form;

    TWindow(int count, const TVXRows& rows) {
        Form = std::make_unique<TFormMain>(QStringList{}, ExeDir.path() + QLatin1Char('/'));
        auto frame = std::make_unique<TVXList>();
        frame->Visible = true;
        for (int i = 0; i < count; ++i) {
            auto* item = new TVXItem;
            item->SetPath(QStringLiteral("/pictures/picture_%1.png").arg(i));
            frame->Add(item);
        }
        std::vector<std::unique_ptr<TVXList>> frames;
        frames.push_back(std::move(frame));
        Form->Session.Document().Replace(std::move(frames), false);
        Form->resize(1200, 800);
        Form->show();
        Form->ListBoxItems->SetSelectedRows(rows);
        QCoreApplication::processEvents();
        Form->AppEventsVXIdle();
        QCoreApplication::processEvents();
    }
};

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// What the window does whenever its event loop goes idle (the commands' enabling among it), with
// 100,000 rows selected: all of them (one range, /0), or every other row of 200,000 (/1).
void BM_WindowIdleMoment(benchmark::State& state) {
    const bool scattered = state.range(0) != 0;
    const TVXRows rows = scattered ? EveryOtherRow(200000) : AllRows(100000);
    TWindow window(scattered ? 200000 : 100000, rows);
    for (auto _ : state)
        window.Form->AppEventsVXIdle();
    if (window.Form->ListBoxItems->SelCount() != 100000) state.SkipWithError("wrong selection");
}
BENCHMARK(BM_WindowIdleMoment)->Arg(0)->Arg(1)->ArgName("scattered")->Unit(benchmark::kMicrosecond);

// The pointer moving over the preview with those 100,000 rows selected: each step a move event
// handled and the idle moment after it. cpu_ms_per_5s is the window thread's processor time for
// five seconds of motion at 125 events a second.
void BM_WindowPointerMotion(benchmark::State& state) {
    const bool scattered = state.range(0) != 0;
    const TVXRows rows = scattered ? EveryOtherRow(200000) : AllRows(100000);
    TWindow window(scattered ? 200000 : 100000, rows);
    QWidget* view = window.Form->findChild<QWidget*>(QStringLiteral("PaintBoxView"));
    int step = 0;
    const double cpu0 = ThreadCpuMs();
    for (auto _ : state) {
        const QPointF pos(100 + step % 200, 100 + step % 150);
        ++step;
        QMouseEvent move(QEvent::MouseMove, pos, view->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QCoreApplication::processEvents();
        window.Form->AppEventsVXIdle();
    }
    const double perStep = (ThreadCpuMs() - cpu0) / double(std::max<int>(step, 1));
    state.counters["cpu_ms_per_5s"] = perStep * 125 * 5;
}
BENCHMARK(BM_WindowPointerMotion)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("scattered")
    ->Unit(benchmark::kMicrosecond);

// The whole process's processor time as the system counts it (every thread, user and system).
double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The same pointer motion as the window gets it: for five seconds a move over the preview posted
// every 8 ms, the event loop running on its own (its idle moments served as they come), and the
// processor time of the whole process over those seconds (cpu_ms), which the system reports.
void BM_WindowPointerMotionProcess(benchmark::State& state) {
    const bool scattered = state.range(0) != 0;
    const TVXRows rows = scattered ? EveryOtherRow(200000) : AllRows(100000);
    TWindow window(scattered ? 200000 : 100000, rows);
    QWidget* view = window.Form->findChild<QWidget*>(QStringLiteral("PaintBoxView"));
    int moves = 0;
    double cpu = 0;
    for (auto _ : state) {
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks, &QTimer::timeout, view, [&] {
            const QPointF pos(100 + moves % 200, 100 + moves % 150);
            ++moves;
            QCoreApplication::postEvent(view, new QMouseEvent(QEvent::MouseMove, pos,
                                                              view->mapToGlobal(pos), Qt::NoButton,
                                                              Qt::NoButton, Qt::NoModifier));
        });
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        const double cpu0 = ProcessCpuMs();
        ticks.start(8);
        loop.exec();
        cpu += ProcessCpuMs() - cpu0;
    }
    state.counters["cpu_ms"] = cpu / double(state.iterations());
    state.counters["moves"] = double(moves) / double(state.iterations());
    if (window.Form->ListBoxItems->SelCount() != 100000) state.SkipWithError("wrong selection");
}
BENCHMARK(BM_WindowPointerMotionProcess)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("scattered")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The window's to back of every other of 20,000 rows, with the list and the preview painted
// after it; each round moves them back and to the front again (two moves).
void BM_WindowToBack(benchmark::State& state) {
    TWindow window(20000, EveryOtherRow(20000));
    TVXItemPane& pane = *window.Form->ItemPane;
    for (auto _ : state) {
        pane.Act_item_MoveUpExecute();
        QCoreApplication::processEvents();
        pane.Act_item_MoveDownExecute();
        QCoreApplication::processEvents();
    }
    if (window.Form->ListBoxItems->SelCount() != 10000) state.SkipWithError("wrong selection");
    state.counters["moves"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WindowToBack)->Unit(benchmark::kMillisecond);

void BM_RecoveryCopy(benchmark::State& state) {
    TVXSession session(QStringLiteral("newfile.kvt"));
    Fill(session, int(state.range(0)));
    for (TVXItem* item : session.CurFrame()->List())
        item->Memo1 = QStringLiteral("メモ");
    QTemporaryDir dir;
    const QString setting = dir.path() + QLatin1Char('/');
    for (auto _ : state)
        benchmark::DoNotOptimize(VXWriteRecovery(setting, session.Frames(), session.ProjectFile()));
}
BENCHMARK(BM_RecoveryCopy)
    ->Arg(100)
    ->Arg(ItemCount)
    ->ArgName("items")
    ->Unit(benchmark::kMillisecond);

// The part of it that must stay on the window's thread: the project's text.
void BM_RecoveryText(benchmark::State& state) {
    TVXSession session(QStringLiteral("newfile.kvt"));
    Fill(session, ItemCount);
    for (TVXItem* item : session.CurFrame()->List())
        item->Memo1 = QStringLiteral("メモ");
    for (auto _ : state) {
        TVXIniFile ini;
        WriteProjectIni(ini, session.Frames(), QStringLiteral("/work"));
        benchmark::DoNotOptimize(ini);
    }
}
BENCHMARK(BM_RecoveryText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return VXBenchMain<QApplication>(argc, argv);
}
