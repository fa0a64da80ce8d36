#include "VXPictureStore.h"

#include "VXFileNames.h"
#include "VXFileWatcher.h"
#include "VXPipeline.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

// Where the last holder of a picture, on any thread, tells the store it let go. It outlives the
// store: a picture let go after the store went tells nobody.
struct TVXPictureStore::TReleaseQueue {
    std::mutex Lock; // guards Store and Paths
    TVXPictureStore* Store = nullptr;
    std::vector<QString> Paths;

    void Tell(const QString& path) {
        std::lock_guard g(Lock);
        if (Store == nullptr) return;
        Paths.push_back(path);
        // One call for all that come before it runs; the store cannot go while this is held.
        if (Paths.size() == 1)
            QMetaObject::invokeMethod(Store, &TVXPictureStore::TakeReleases, Qt::QueuedConnection);
    }
};

TVXPictureStore::TVXPictureStore(QObject* parent)
    : QObject(parent), FReleases(std::make_shared<TReleaseQueue>()) {
    FReleases->Store = this;
    SetWorkers(0);
    FSettleTimer.setInterval(50);
    connect(&FSettleTimer, &QTimer::timeout, this, &TVXPictureStore::Settle);
}

void TVXPictureStore::SetWorkers(int count) {
    FPool.setMaxThreadCount(count > 0 ? count : VXDecoderCount(0));
}

TVXPictureStore::~TVXPictureStore() {
    {
        std::lock_guard g(FReleases->Lock);
        FReleases->Store = nullptr;
    }
    FPool.clear();
    FPool.waitForDone();
}

TVXPictureStore::TStamp TVXPictureStore::StampOf(const QString& path) {
    struct stat st {};
    // The default stamp has Size -1, which Settle takes to mean that the file is gone.
    if (VXStatName(path, &st) != 0) return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec, qint64(st.st_ino)};
}

bool TVXPictureStore::ReleasedBefore(const QString& path) const {
    // A file read again after a change: its holders drew the last picture premultiplied only.
    const TVXPicSourcePtr held = Held(path);
    return held && held->ImageReleased();
}

TVXPicSourcePtr TVXPictureStore::Held(const QString& path) const {
    const auto it = FHeld.constFind(path);
    // An entry can outlast its picture: once the last holder lets go, lock gives null.
    return it == FHeld.constEnd() ? nullptr : it->Picture.lock();
}

int TVXPictureStore::WatchCount() const {
    return FWatcher ? FWatcher->WatchCount() : 0;
}

TVXPicSourcePtr TVXPictureStore::Share(const QString& path, TVXPicSourcePtr picture) const {
    // The decoded picture is owned by the deleter of the one given out, which lets go of it as
    // soon as the last holder does (the control block may live on in FHeld's weak_ptr).
    const TVXPicSource* raw = picture.get();
    return TVXPicSourcePtr(
        raw, [picture = std::move(picture), queue = FReleases, path](const TVXPicSource*) mutable {
            picture.reset();
            queue->Tell(path);
        });
}

void TVXPictureStore::Request(const QString& path, const QList<TVXPicKey>& keys) {
    const auto it = FPending.find(path);
    if (it != FPending.end()) {
        it->Keys += keys;
        return;
    }
    Start(path, keys, true);
}

void TVXPictureStore::Start(const QString& path, const QList<TVXPicKey>& keys, bool mayRelease) {
    const TClaim claim = std::make_shared<std::atomic_bool>(false);
    FPending.insert(path, {keys, mayRelease, claim});
    ++FBatchTotal;
    ++FReads;
    {
        std::lock_guard g(FHoldLock);
        if (FHolding) {
            FHeldBack.push_back({path, keys, mayRelease, FGeneration, claim});
            return;
        }
    }
    Submit(path, keys, mayRelease, FGeneration, claim);
}

void TVXPictureStore::Hold(bool on) {
    std::vector<TWaiting> waiting;
    {
        std::lock_guard g(FHoldLock);
        if (FHolding == on) return;
        FHolding = on;
        if (on) return;
        waiting = std::exchange(FHeldBack, {});
    }
    // In the order asked for.
    for (const TWaiting& w : waiting)
        Submit(w.Path, w.Keys, w.MayRelease, w.Generation, w.Claim);
}

bool TVXPictureStore::Holding() const {
    std::lock_guard g(FHoldLock);
    return FHolding;
}

TVXPictureStore::TResult TVXPictureStore::ReadFile(const QString& path,
                                                   const QList<TVXPicKey>& keys, bool mayRelease) {
    TResult r;
    r.Path = path;
    r.Stamp = StampOf(path);
    try {
        // Where every holder draws with alpha, the straight picture is never kept: it need not
        // be made at all.
        const bool onlyAlpha =
            mayRelease &&
            std::all_of(keys.begin(), keys.end(), [](const TVXPicKey& k) { return k.Transparent; });
        r.Picture = TVXPicture::Decode(path, &r.Failure, onlyAlpha);
        if (r.Picture) {
            // The drawables the holders will ask for first, made here rather than on the thread
            // that paints.
            r.Picture->Drawable(r.Picture->Transparent, r.Picture->TrColor);
            for (const TVXPicKey& k : keys)
                r.Picture->Drawable(k.Transparent, k.Color);
            // Not shared yet: nothing else sees it change.
            if (onlyAlpha && r.Picture->Transparent)
                std::const_pointer_cast<TVXPicSource>(r.Picture)->ReleaseImage();
        }
    } catch (const std::bad_alloc&) {
        r.Picture.reset();
        r.Failure = TVXPicFailure::NoMemory;
    } catch (...) {
        r.Picture.reset();
        r.Failure = TVXPicFailure::Broken;
    }
    return r;
}

void TVXPictureStore::Submit(const QString& path, const QList<TVXPicKey>& keys, bool mayRelease,
                             int generation, const TClaim& claim) {
    FPool.start([this, path, keys, generation, mayRelease, claim] {
        if (claim->exchange(true)) return; // read at once on the store's thread
        VXYieldToTheWindow();
        TResult r = ReadFile(path, keys, mayRelease);
        r.Generation = generation;
        quint64 seq = 0;
        {
            std::lock_guard g(FLock);
            seq = r.Seq = ++FNextSeq;
            FResults.push_back(std::move(r));
        }
        FArrived.notify_all();
        QMetaObject::invokeMethod(
            this, [this, seq] { Drain(seq); }, Qt::QueuedConnection);
    });
}

TVXPicSourcePtr TVXPictureStore::ReadNow(const QString& path, TVXPicFailure* failure,
                                         const QList<TVXPicKey>& keys, bool mayRelease) {
    TVXPicFailure dummy;
    TVXPicFailure& why = failure ? *failure : dummy;
    why = TVXPicFailure::None;
    if (TVXPicSourcePtr held = Held(path)) {
        for (const TVXPicKey& k : keys)
            held->Drawable(k.Transparent, k.Color);
        return held;
    }
    auto pending = FPending.find(path);
    if (pending != FPending.end() && !pending->Claim->exchange(true)) {
        // Not started (queued, or held back): read here, handed over as the worker would have.
        TResult r = ReadFile(path, pending->Keys + keys, pending->MayRelease && mayRelease);
        r.Generation = FGeneration;
        TVXPicSourcePtr shared;
        Deliver(r, &shared);
        Delivered(true);
        why = r.Failure;
        return shared;
    }
    if (pending != FPending.end()) {
        // A worker reads it: wait for it, handing over every result that comes in meanwhile.
        const TClaim claim = pending->Claim;
        while (true) {
            const auto p = FPending.constFind(path);
            if (p == FPending.cend() || p->Claim != claim) break; // cancelled meanwhile
            std::deque<TResult> results;
            {
                std::unique_lock g(FLock);
                FArrived.wait(g, [this] { return !FResults.empty(); });
                results.swap(FResults);
            }
            bool any = false, mine = false;
            TVXPicSourcePtr shared;
            for (TResult& r : results) {
                TVXPicSourcePtr got;
                if (!Deliver(r, &got)) continue;
                any = true;
                if (r.Path == path && !mine) {
                    mine = true;
                    shared = std::move(got);
                    why = r.Failure;
                }
            }
            Delivered(any);
            if (mine) {
                if (shared)
                    for (const TVXPicKey& k : keys)
                        shared->Drawable(k.Transparent, k.Color);
                return shared;
            }
        }
        if (TVXPicSourcePtr held = Held(path)) return held;
    }
    // Nothing held nor under way: no item waits, so nothing is told.
    TResult r = ReadFile(path, keys, mayRelease);
    ++FReads;
    why = r.Failure;
    if (!r.Picture) return nullptr;
    TVXPicSourcePtr shared = Share(path, std::move(r.Picture));
    FHeld.insert(path, {shared, r.Stamp});
    Watch(path, &r.Stamp);
    return shared;
}

void TVXPictureStore::Cancel() {
    FPool.clear();
    {
        std::lock_guard g(FHoldLock);
        FHeldBack.clear();
    }
    ++FGeneration;
    FPending.clear();
    FAgain.clear();
    FBatchDone = FBatchTotal = 0;
    QStringList gone;
    for (auto it = FHeld.cbegin(); it != FHeld.cend(); ++it)
        if (it->Picture.expired()) gone << it.key();
    for (const QString& path : gone)
        Forget(path);
    emit Progress(0, 0);
}

void TVXPictureStore::WaitForAll() {
    // Parked reads would never deliver a result, and the loop below would wait forever.
    Hold(false);
    while (!FPending.isEmpty()) {
        {
            std::unique_lock g(FLock);
            FArrived.wait(g, [this] { return !FResults.empty(); });
        }
        Drain();
    }
}

void TVXPictureStore::Drain(quint64 upTo) {
    std::vector<TResult> results;
    {
        std::lock_guard g(FLock);
        // In the order handed in: those up to `upTo` are the first ones. Taken off the front
        // one by one, so that a long queue behind them is not moved for every hand-over.
        while (!FResults.empty() && FResults.front().Seq <= upTo) {
            results.push_back(std::move(FResults.front()));
            FResults.pop_front();
        }
    }
    bool any = false;
    for (TResult& r : results)
        any |= Deliver(r);
    Delivered(any);
}

bool TVXPictureStore::Deliver(TResult& r, TVXPicSourcePtr* shared) {
    if (r.Generation != FGeneration || !FPending.contains(r.Path)) return false; // cancelled
    FPending.remove(r.Path);
    ++FBatchDone;
    if (r.Picture) {
        const bool again = Held(r.Path) != nullptr;
        const TVXPicSourcePtr picture = Share(r.Path, std::move(r.Picture));
        FHeld.insert(r.Path, {picture, r.Stamp});
        Watch(r.Path, &r.Stamp);
        if (shared) *shared = picture;
        emit Ready(r.Path, picture, again);
    } else {
        emit Failed(r.Path, r.Failure);
    }
    if (FAgain.remove(r.Path)) Start(r.Path, {}, ReleasedBefore(r.Path));
    return true;
}

void TVXPictureStore::Delivered(bool any) {
    if (!any) return;
    emit Progress(FBatchDone, FBatchTotal);
    if (FPending.isEmpty()) FBatchDone = FBatchTotal = 0;
}

// ---------------------------------------------------------------------------- holders gone

void TVXPictureStore::TakeReleases() {
    std::vector<QString> paths;
    {
        std::lock_guard g(FReleases->Lock);
        paths.swap(FReleases->Paths);
    }
    for (const QString& path : paths) {
        // A picture read again since may be held.
        const auto it = FHeld.constFind(path);
        if (it != FHeld.cend() && it->Picture.expired()) Forget(path);
    }
}

void TVXPictureStore::Forget(const QString& path) {
    FHeld.remove(path);
    FTouched.remove(path);
    UnwatchFile(path);
    const QString dir = QFileInfo(path).absolutePath();
    const auto d = FWatchedDirs.find(dir);
    if (d != FWatchedDirs.end() && (d->remove(path), d->isEmpty())) {
        FWatcher->removePath(dir);
        FWatchedDirs.erase(d);
    }
}

// ---------------------------------------------------------------------------- watching

void TVXPictureStore::Watch(const QString& path, const TStamp* known) {
    if (!FWatcher) {
        FWatcher = new TVXFileWatcher(this);
        connect(FWatcher, &TVXFileWatcher::fileChanged, this, &TVXPictureStore::Touch);
        connect(FWatcher, &TVXFileWatcher::directoryChanged, this, &TVXPictureStore::FolderChanged);
        connect(FWatcher, &TVXFileWatcher::watchEnded, this, &TVXPictureStore::WatchEnded);
    }
    ArmFile(path, known);
    const QString dir = QFileInfo(path).absolutePath();
    auto it = FWatchedDirs.find(dir);
    if (it == FWatchedDirs.end()) {
        FWatcher->addPath(dir);
        it = FWatchedDirs.insert(dir, {});
    }
    it->insert(path);
}

void TVXPictureStore::ArmFile(const QString& path, const TStamp* known) {
    const TStamp now = known ? *known : StampOf(path);
    if (now.Size < 0) return; // its folder tells when it comes
    const auto it = FWatchedFiles.constFind(path);
    if (it != FWatchedFiles.cend()) {
        // Watched, unless the watch still holds a file that was replaced (its end not told yet).
        if (*it == now.Inode && FWatcher->IsWatching(path)) return;
        UnwatchFile(path);
    }
    if (FWatcher->addFile(path)) FWatchedFiles.insert(path, now.Inode);
}

void TVXPictureStore::UnwatchFile(const QString& path) {
    if (FWatchedFiles.remove(path)) FWatcher->removePath(path);
}

void TVXPictureStore::WatchEnded(const QString& path) {
    if (!FWatchedFiles.remove(path)) return;
    // Replaced by rename or moved away: whatever is at the path now is watched.
    if (FHeld.contains(path)) ArmFile(path);
}

void TVXPictureStore::FolderChanged(const QString& dir) {
    // A file replaced by another (saved through a temporary file and renamed) or deleted and
    // written again shows only as a change of its folder.
    for (const QString& path : FWatchedDirs.value(dir)) {
        const TStamp now = StampOf(path);
        if (now != FHeld.value(path).Stamp) Touch(path);
        if (now.Size >= 0 && FWatchedFiles.value(path, -1) != now.Inode) ArmFile(path);
    }
}

void TVXPictureStore::Touch(const QString& path) {
    if (!FHeld.contains(path)) return;
    // Each change overwrites the time, so a file still being written keeps waiting: changes at 0
    // and 150 ms with a settle time of 200 make it due at 350.
    FTouched.insert(path, QDateTime::currentMSecsSinceEpoch());
    if (!FSettleTimer.isActive()) FSettleTimer.start();
}

void TVXPictureStore::Settle() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QStringList settled;
    for (auto it = FTouched.begin(); it != FTouched.end();) {
        if (now - it.value() < FSettleMs) {
            ++it;
        } else {
            settled << it.key();
            it = FTouched.erase(it);
        }
    }
    if (FTouched.isEmpty()) FSettleTimer.stop();
    for (const QString& path : settled) {
        const auto held = FHeld.find(path);
        if (held == FHeld.end()) continue;
        if (held->Picture.expired()) {
            // Nobody holds the picture any more (its release is on its way).
            Forget(path);
            continue;
        }
        const TStamp stamp = StampOf(path);
        if (stamp.Size < 0) {
            // Gone: its folder tells when it comes back.
            UnwatchFile(path);
            held->Stamp = stamp;
            emit Vanished(path);
            continue;
        }
        if (stamp == held->Stamp) continue;
        held->Stamp = stamp;
        if (FPending.contains(path))
            FAgain.insert(path);
        else
            Start(path, {}, ReleasedBefore(path));
    }
}
