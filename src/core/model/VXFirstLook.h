#pragma once
// A first look at a project while it opens: the part of its composite that the preview shows at
// natural size, drawn straight from the files as the export draws (a picture at a time, in memory
// used again for the next), decoding of each PNG only the rows that reach into that part. Keeping
// large pictures costs far more than looking at them once: this look is on screen meanwhile.
#include <QImage>
#include <QObject>
#include <QRect>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TVXItem;

// The region over the preview's background (opaque), the items drawn in order, each from its file
// with its transparency as its first load gives it. The items are copies of the caller's own:
// they take pictures and let them go again, their fields as a load leaves them. Null when cancelled
// or out of memory, and where the look is not worth it: where keeping the pictures that show in the
// region takes less than minKeptBytes, or looking at them decodes more than half as much as keeping
// them.
QImage VXComposeFirstLook(const std::vector<std::unique_ptr<TVXItem>>& items, const QRect& region,
                          const std::atomic<bool>& cancel, qint64 minKeptBytes = 0,
                          int threads = 2);

class TVXFirstLook : public QObject {
    Q_OBJECT
public:
    explicit TVXFirstLook(QObject* parent = nullptr);
    // Cancels the look under way and waits for its thread.
    ~TVXFirstLook() override;

    // Looks at the region through copies of the items, on a thread of its own, where that is
    // worth it (VXComposeFirstLook). An empty region with `later` is given later by SetRegion
    // (the preview is not laid out yet); the headers are read meanwhile. A look under way is
    // cancelled first. done is called on that thread once the look needs the processors no more
    // (made or not), unless cancelled first.
    void Start(const std::vector<TVXItem*>& items, const QRect& region, bool later = false,
               std::function<void()> done = {});
    // The region for a look that waits for one; nothing otherwise.
    void SetRegion(const QRect& region);
    // The look under way is no longer reported; its thread ends soon after.
    void Cancel();
    bool Running() const { return FRunning; }

    // Looks are made where keeping the pictures touches at least this much memory (and the look
    // decodes at most half of it); a project of more items than MaxItems never gets one (reading
    // every header would hold its pictures back).
    qint64 MinKeptBytes = qint64(256) << 20;
    int MaxItems = 256;
    // A look waits this long for its region, then gives up.
    int RegionWaitMs = 1000;

signals:
    // The look, or a null image where none is made (not worth it, or it failed).
    void Finished(const QImage& look, const QRect& region);

private:
    void Join();

    std::thread FThread;
    std::atomic<bool> FCancel{false};
    std::mutex FRegionLock; // guards FRegion and FWaiting
    std::condition_variable FRegionSet;
    QRect FRegion;
    bool FWaiting = false;
    std::atomic<int> FGeneration{0};
    bool FRunning = false;
};
