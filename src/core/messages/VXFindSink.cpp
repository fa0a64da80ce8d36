#include "VXFindSink.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXError.h"

#include <QElapsedTimer>

#include <time.h>

namespace {

qint64 ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

TVXFindFileSink::TVXFindFileSink(TVXInfoList& infos, std::function<void()> refresh, QObject* parent)
    : QObject(parent), FInfos(infos), FRefresh(std::move(refresh)),
      FGate(std::make_shared<TVXFindGate>(this)) {}

TVXFindFileSink::~TVXFindFileSink() {
    // Deliveries already queued go with this object; nothing new can be queued after this.
    FGate->Close();
}

TVXFindFileThread* TVXFindFileSink::StartFileSearch(const QString& folder, const QString& text,
                                                    bool subDirs, int fileType) {
    auto ticket = std::make_shared<TVXFindTicket>();
    // Matches compares against lower-cased file names, so the text must be lower-cased too.
    const QString findText = text.toLower();
    ticket->Group = FInfos.AddFileSearch(rsFileSearchTitle + u'"' + findText + u'"');
    if (FRefresh) FRefresh();
    auto* worker = new TVXFindFileThread(FGate, std::move(ticket));
    // WalkDir appends entry names directly, hence the separator. An empty folder stays empty:
    // RunSearch then walks nothing and reports no hits.
    worker->FindDir = folder.isEmpty() ? folder : IncludeTrailingPathDelimiterW(folder);
    worker->FindText = findText;
    worker->FileType = quint8(fileType);
    worker->SubDirs = subDirs;
    // Unparented: the program may end while it runs, and a running thread must not be destroyed.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this] { --FRunning; });
    worker->start(QThread::IdlePriority);
    if (!worker->isRunning() && !worker->isFinished()) {
        delete worker;
        throw EVXError(rsFileSearchError.arg(folder));
    }
    // The decrement is queued to this thread, so it cannot run before this increment even if the
    // worker has already ended.
    ++FRunning;
    return worker;
}

void TVXFindFileSink::Deliver() {
    QElapsedTimer timer;
    timer.start();
    const qint64 cpuStart = ThreadCpuNs();
    bool more = false;
    // While effects remain, the gate keeps its wake flag set and Post queues no further call, so
    // Deliver must requeue itself. With 300 waiting, three turns take 128, 128 and 44.
    std::vector<TVXFindEffect> batch = FGate->Take(DeliveryBatch, more);
    // The rest waits for the next turn, so that painting and input come in between.
    if (more) QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
    // True while a LinesAdding awaits its LinesAdded. Hit, Summary, Refresh gives one pair around
    // the first two, closed before the refresh.
    bool adding = false;
    for (TVXFindEffect& effect : batch) {
        const bool addsLines = effect.Op != TVXFindOp::Refresh;
        if (addsLines != adding) {
            adding = addsLines;
            if (adding)
                emit LinesAdding();
            else
                emit LinesAdded();
        }
        Apply(effect);
    }
    if (adding) emit LinesAdded();
    FLongestDeliveryNs = std::max(FLongestDeliveryNs, timer.nsecsElapsed());
    FLongestDeliveryCpuNs = std::max(FLongestDeliveryCpuNs, ThreadCpuNs() - cpuStart);
}

void TVXFindFileSink::Apply(TVXFindEffect& effect) {
    TVXFindTicket& search = *effect.Search;
    if (search.Cancel.load(std::memory_order_relaxed)) return;
    // A group that is gone (cleared, or never made) takes nothing more, and its worker stops.
    if (!FInfos.FindGroup(search.Group)) {
        // The worker polls this flag through Stopping; effects it already queued are dropped by
        // the test above.
        search.Cancel.store(true, std::memory_order_relaxed);
        return;
    }
    switch (effect.Op) {
    case TVXFindOp::Hit:
        FInfos.AddFileHit(search.Group, effect.Text);
        break;
    case TVXFindOp::Summary:
        FInfos.AddResultLine(search.Group, effect.Text);
        break;
    case TVXFindOp::NotText:
        FInfos.AddError(VXNameNotTextError(effect.Text));
        break;
    case TVXFindOp::Refresh:
        if (FRefresh) FRefresh();
        break;
    }
}
