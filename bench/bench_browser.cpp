// The file browser on a folder of 20,000 files: listing, sorting by every order code, and the
// window's first drawn rows, which wait for no icon beyond one per type among those rows.
#include "BenchMain.h"
#include "VXFileDlgList.h"
#include "VXFiler.h"
#include "VXListBox.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <vector>

namespace {

constexpr int FileCount = 20000;

// The generated folder: mixed types, sizes and times, names in no particular order.
const QString& BigFolder() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const char* exts[] = {".png", ".jpg", ".bmp", ".gif", ".txt", ".PNG", ""};
        QRandomGenerator rng(20000);
        for (int i = 0; i < FileCount; ++i) {
            const QString name = QStringLiteral("%1_%2%3")
                                     .arg(rng.bounded(100000), 5, 10, QChar(u'0'))
                                     .arg(i)
                                     .arg(QString::fromLatin1(exts[rng.bounded(7)]));
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::WriteOnly)) qFatal("cannot make the benchmark folder");
            f.write(QByteArray(rng.bounded(64), 'x'));
            f.flush();
            f.setFileTime(QDateTime::currentDateTime().addSecs(-qint64(rng.bounded(1 << 28))),
                          QFileDevice::FileModificationTime);
        }
        return IncludeTrailingPathDelimiterW(QDir::toNativeSeparators(dir.path()));
    }();
    return path;
}

void BM_ListFiles(benchmark::State& state) {
    const QString mask = state.range(0) ? QStringLiteral("*.png") : QStringLiteral("*.*");
    TFDFileItems items;
    for (auto _ : state)
        ListFiles(BigFolder(), mask, items);
    state.counters["files"] = items.Count();
}

// Sorting the listing order by one code; the list is rebuilt outside the timing.
void BM_SortBy(benchmark::State& state) {
    TFDFileItems listed;
    ListFiles(BigFolder(), QStringLiteral("*.*"), listed);
    struct TRecord {
        QString Ext, Name;
        qint64 Size;
        qint32 Time;
    };
    std::vector<TRecord> records;
    for (int i = 0; i < listed.Count(); ++i) {
        const TFDFileItem* e = listed.Items(i);
        records.push_back({e->Ext, e->FileName, e->Size, e->Time});
    }
    for (auto _ : state) {
        state.PauseTiming();
        TFDFileItems items;
        for (const TRecord& r : records)
            items.AddFile(r.Ext, r.Name, r.Size, r.Time);
        state.ResumeTiming();
        items.SortBy(int(state.range(0)));
        benchmark::DoNotOptimize(items.Items(0));
        state.PauseTiming();
        items.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * qint64(records.size()));
}

// From creating the window in the folder to its first rows painted: listing, sorting by name,
// the folder tree and the drawn rows' icons.
void BM_WindowFirstRows(benchmark::State& state) {
    int lookups = 0;
    int rows = 0;
    for (auto _ : state) {
        TFormFileBrowser form({BigFolder(), {}, {}, {}});
        form.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(form.ListBoxFiles->viewport()->grab());
        lookups = form.FileIconLookups();
        rows = form.ListBoxFiles->viewport()->height() / form.ListBoxFiles->ItemHeight() + 1;
    }
    state.counters["icon_lookups"] = lookups;
    state.counters["rows_drawn"] = rows;
}

// What the window avoids: one icon look-up per file.
void BM_EveryFileIcon(benchmark::State& state) {
    TFDFileItems items;
    ListFiles(BigFolder(), QStringLiteral("*.*"), items);
    QFileIconProvider provider;
    for (auto _ : state)
        for (int i = 0; i < items.Count(); ++i)
            benchmark::DoNotOptimize(
                provider.icon(QFileInfo(BigFolder() + items.Items(i)->FileName)));
    state.SetItemsProcessed(state.iterations() * items.Count());
}

} // namespace

BENCHMARK(BM_ListFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortBy)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFirstRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveryFileIcon)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return VXBenchMain<QApplication>(argc, argv);
}
