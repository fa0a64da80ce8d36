// The item commands on a frame of 10,000 items: nudging all of them, selected, by one pixel;
// deleting 5,000 of them (every other row, the most scattered selection); moving 5,000 selected
// rows to the back; pasting 5,000 copies into the middle. And reading and setting the selection
// of the item list for those rows, which every command does once. The item commands run with the
// history on (history:1, every edit a step kept for undo); undoing the delete of 5,000 rows is
// measured against the delete. And writing the recovery copy of those 10,000 items, which the
// window's thread does a few seconds after edits.
#include "VXIniFile.h"
#include "VXListBox.h"
#include "VXProject.h"
#include "VXRecovery.h"
#include "VXSession.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
