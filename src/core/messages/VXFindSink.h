#pragma once
// The receiving end of the file searches: starts workers and applies what they hand over to the
// message list, on the thread that owns the list. Running workers never keep the program from
// ending: when the sink goes, they stop at their next folder entry and deliver nothing more.
#include "VXFindThread.h"

#include <QObject>

#include <functional>
#include <memory>

class TVXFindFileSink : public QObject {
    Q_OBJECT
public:
    // infos must outlive the sink; refresh sets the panel's line count (RefreshInfoList).
    TVXFindFileSink(TVXInfoList& infos, std::function<void()> refresh, QObject* parent = nullptr);
    ~TVXFindFileSink() override;

    // Adds the search's group (so groups stand in the order the searches were started), refreshes,
    // then starts one worker at idle priority and returns at once. The worker frees itself when
    // its run ends; the pointer is only for watching it. Throws EVXError when no thread starts.
    TVXFindFileThread* StartFileSearch(const QString& folder, const QString& text, bool subDirs,
                                       int fileType);

    // Workers started by this sink whose end has not been received yet.
    int RunningSearches() const { return FRunning; }
    // True while a worker runs or some of its effects wait to be applied.
    bool Searching() const { return FRunning > 0 || FGate->Pending(); }
    // The longest time a single delivery held this thread so far, in nanoseconds: wall time
    // (preemption by other programs included) and this thread's processor time.
    qint64 LongestDeliveryNs() const { return FLongestDeliveryNs; }
    qint64 LongestDeliveryCpuNs() const { return FLongestDeliveryCpuNs; }

    // Effects applied per delivery at most; more wait for the next turn of the event loop.
    static constexpr size_t DeliveryBatch = 128;

signals:
    // Around each run of lines that a delivery adds to the message list (hits and summaries,
    // which may land above lines already shown): a view reads its lines' entries before and
    // takes the new line count after, so that what it draws and what a click acts on stay one
    // entry. The final refresh of a search comes between such pairs, never inside one.
    void LinesAdding();
    void LinesAdded();

private:
    Q_INVOKABLE void Deliver();
    void Apply(TVXFindEffect& effect);

    TVXInfoList& FInfos;
    std::function<void()> FRefresh;
    std::shared_ptr<TVXFindGate> FGate;
    int FRunning = 0;
    qint64 FLongestDeliveryNs = 0;
    qint64 FLongestDeliveryCpuNs = 0;
};
