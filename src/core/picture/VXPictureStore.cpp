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
#include <new>
#include <utility>

TVXPictureStore::TVXPictureStore(QObject* parent) : QObject(parent) {
    SetWorkers(0);
    FSettleTimer.setInterval(50);
    connect(&FSettleTimer, &QTimer::timeout, this, &TVXPictureStore::Settle);
}

void TVXPictureStore::SetWorkers(int count) {
    FPool.setMaxThreadCount(count > 0 ? count : std::max(QThread::idealThreadCount(), 1));
}

TVXPictureStore::~TVXPictureStore() {
    FPool.clear();
    FPool.waitForDone();
}

TVXPictureStore::TStamp TVXPictureStore::StampOf(const QString& path) {
    struct stat st {};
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
    return it == FHeld.constEnd() ? nullptr : it->Picture.lock();
}

void TVXPictureStore::Request(const QString& path, const QList<TVXPicKey>& keys) {
    if (FPending.contains(path)) {
        FPending[path] += keys;
        return;
    }
    Start(path, keys, true);
}

TVXPicSourcePtr TVXPictureStore::ReadNow(const QString& path, TVXPicFailure* failure) {
    if (TVXPicSourcePtr held = Held(path)) return held;
    const TStamp stamp = StampOf(path);
    TVXPicSourcePtr picture;
    try {
        picture = TVXPicture::Decode(path, failure);
    } catch (const std::bad_alloc&) {
        if (failure) *failure = TVXPicFailure::NoMemory;
        return nullptr;
    }
    if (!picture) return nullptr;
    picture->Drawable(picture->Transparent, picture->TrColor);
    FHeld.insert(path, {picture, stamp});
    Watch(path);
    return picture;
}

void TVXPictureStore::Start(const QString& path, const QList<TVXPicKey>& keys, bool mayRelease) {
    FPending.insert(path, keys);
    ++FBatchTotal;
    ++FReads;
    {
        std::lock_guard g(FHoldLock);
        if (FHolding) {
            FHeldBack.push_back({path, keys, mayRelease, FGeneration});
            return;
        }
    }
    Submit(path, keys, mayRelease, FGeneration);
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
        Submit(w.Path, w.Keys, w.MayRelease, w.Generation);
}

bool TVXPictureStore::Holding() const {
    std::lock_guard g(FHoldLock);
    return FHolding;
}

void TVXPictureStore::Submit(const QString& path, const QList<TVXPicKey>& keys, bool mayRelease,
                             int generation) {
    FPool.start([this, path, keys, generation, mayRelease] {
        VXYieldToTheWindow();
        TResult r;
        r.Path = path;
        r.Generation = generation;
        r.Stamp = StampOf(path);
        try {
            // Where every holder draws with alpha, the straight picture is never kept: it need
            // not be made at all.
            const bool onlyAlpha =
                mayRelease && std::all_of(keys.begin(), keys.end(),
                                          [](const TVXPicKey& k) { return k.Transparent; });
            r.Picture = TVXPicture::Decode(path, &r.Failure, onlyAlpha);
            if (r.Picture) {
                // The drawables the holders will ask for first, made here rather than on the
                // thread that paints.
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
        {
            std::lock_guard g(FLock);
            FResults.push_back(std::move(r));
        }
        FArrived.notify_all();
        QMetaObject::invokeMethod(this, &TVXPictureStore::Drain, Qt::QueuedConnection);
    });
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
    emit Progress(0, 0);
}

void TVXPictureStore::WaitForAll() {
    Hold(false);
    while (!FPending.isEmpty()) {
        {
            std::unique_lock g(FLock);
            FArrived.wait(g, [this] { return !FResults.empty(); });
        }
        Drain();
    }
}

void TVXPictureStore::Drain() {
    std::vector<TResult> results;
    {
        std::lock_guard g(FLock);
        results.swap(FResults);
    }
    for (TResult& r : results) {
        if (r.Generation != FGeneration || !FPending.contains(r.Path)) continue; // cancelled
        FPending.remove(r.Path);
        ++FBatchDone;
        if (r.Picture) {
            const bool again = Held(r.Path) != nullptr;
            FHeld.insert(r.Path, {r.Picture, r.Stamp});
            Watch(r.Path);
            emit Ready(r.Path, r.Picture, again);
        } else {
            emit Failed(r.Path, r.Failure);
        }
        if (FAgain.remove(r.Path)) Start(r.Path, {}, ReleasedBefore(r.Path));
    }
    if (results.empty()) return;
    emit Progress(FBatchDone, FBatchTotal);
    if (FPending.isEmpty()) FBatchDone = FBatchTotal = 0;
}

// ---------------------------------------------------------------------------- watching

void TVXPictureStore::Watch(const QString& path) {
    if (!FWatcher) {
        FWatcher = new TVXFileWatcher(this);
        connect(FWatcher, &TVXFileWatcher::fileChanged, this, &TVXPictureStore::Touch);
        // A file replaced by another (saved through a temporary file and renamed) or deleted
        // and written again shows only as a change of its folder.
        connect(FWatcher, &TVXFileWatcher::directoryChanged, this, [this](const QString& dir) {
            for (const QString& path : FWatchedDirs.value(dir))
                if (StampOf(path) != FHeld.value(path).Stamp) Touch(path);
        });
    }
    if (!FWatchedFiles.contains(path) && FWatcher->addPath(path)) FWatchedFiles.insert(path);
    const QString dir = QFileInfo(path).absolutePath();
    auto it = FWatchedDirs.find(dir);
    if (it == FWatchedDirs.end()) {
        FWatcher->addPath(dir);
        it = FWatchedDirs.insert(dir, {});
    }
    it->insert(path);
}

void TVXPictureStore::Touch(const QString& path) {
    if (!FHeld.contains(path)) return;
    FTouched.insert(path, QDateTime::currentMSecsSinceEpoch());
    if (!FSettleTimer.isActive()) FSettleTimer.start();
}

void TVXPictureStore::Settle() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto it = FTouched.begin(); it != FTouched.end();) {
        if (now - it.value() < FSettleMs) {
            ++it;
            continue;
        }
        const QString path = it.key();
        it = FTouched.erase(it);
        const auto held = FHeld.find(path);
        if (held == FHeld.end()) continue;
        if (held->Picture.expired()) {
            // Nobody holds the picture any more: no need to watch its file.
            const QString dir = QFileInfo(path).absolutePath();
            FWatchedFiles.remove(path);
            FWatcher->removePath(path);
            auto d = FWatchedDirs.find(dir);
            if (d != FWatchedDirs.end() && (d->remove(path), d->isEmpty())) {
                FWatcher->removePath(dir);
                FWatchedDirs.erase(d);
            }
            FHeld.erase(held);
            continue;
        }
        const TStamp stamp = StampOf(path);
        if (stamp.Size < 0) {
            // Gone: the watch of the file went with it; its folder tells when it comes back.
            FWatchedFiles.remove(path);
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
    if (FTouched.isEmpty()) FSettleTimer.stop();
}
