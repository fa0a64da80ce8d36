#pragma once
// The picture store: decoded pictures shared by path, read on worker threads (as many as the
// machine has cores) and handed to the thread that owns the store by queued calls, and watched on
// disk, so that a file changed there is read again once it has settled. A file is watched while
// any holder keeps its picture: the last holder letting go (on any thread) tells the store.
#include "VXPicture.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class TVXFileWatcher;

// A transparency whose drawable a worker makes along with the picture.
struct TVXPicKey {
    bool Transparent = false;
    TVXColor Color = 0;
};

class TVXPictureStore : public QObject {
    Q_OBJECT
public:
    explicit TVXPictureStore(QObject* parent = nullptr);
    // Drops the reads not started and waits for those under way.
    ~TVXPictureStore() override;

    // The decoded picture of the file while any holder keeps it; null otherwise.
    TVXPicSourcePtr Held(const QString& path) const;
    // Reads the file on a worker unless a read of it is under way; Ready or Failed follows on this
    // object's thread. The drawables of the keys (and of the file's own transparency) are made on
    // the worker too.
    void Request(const QString& path, const QList<TVXPicKey>& keys = {});
    // The picture at once, on this thread: the one held, else the outcome of the read of it under
    // way (other results that come in meanwhile are handed over as they come), else the file
    // decoded here. Held and watched afterwards like a worker's read, and never held back by
    // Hold. Null on failure, with the reason. Ready or Failed follow only where a read of the file
    // was asked for (Request) and not yet handed over. mayRelease: the straight picture may be let
    // go where every key draws it transparent; a caller that wants it keeps the default.
    TVXPicSourcePtr ReadNow(const QString& path, TVXPicFailure* failure = nullptr,
                            const QList<TVXPicKey>& keys = {}, bool mayRelease = false);
    // Reads not started are dropped and those under way are no longer reported; pictures nobody
    // holds any more are forgotten.
    void Cancel();
    int PendingCount() const { return int(FPending.size()); }
    // Hands over every result on this thread as it comes in, until no read is pending.
    void WaitForAll();
    // Reads done and asked for since the store was last idle.
    int BatchDone() const { return FBatchDone; }
    int BatchTotal() const { return FBatchTotal; }
    // While held, reads asked for wait, in order, and start when the hold ends (something else
    // wants the processors first). WaitForAll ends it. Safe from any thread.
    void Hold(bool on);
    bool Holding() const;
    // How many pictures are read at once: 0 for one a processor (the default).
    void SetWorkers(int count);
    // A watched file is read again once no change has come for this long.
    void SetSettleTime(int ms) { FSettleMs = ms; }
    // Reads started so far, also by the watcher (for tests and benchmarks).
    qint64 ReadCount() const { return FReads; }
    // Files and folders watched now.
    int WatchCount() const;

signals:
    // A picture was read, on request or because its file changed on disk. again: a picture of
    // the file read before was still held (its holders may want the new one).
    void Ready(const QString& path, const TVXPicSourcePtr& picture, bool again);
    void Failed(const QString& path, TVXPicFailure failure);
    // A watched file that pictures are held for is gone; they stay as they are.
    void Vanished(const QString& path);
    void Progress(int done, int total);

private:
    struct TStamp {
        qint64 Size = -1, MTime = 0, CTime = 0, Inode = 0;
        bool operator==(const TStamp&) const = default;
    };
    struct TResult {
        QString Path;
        int Generation = 0;
        quint64 Seq = 0; // the order in which workers handed results in
        TVXPicSourcePtr Picture;
        TVXPicFailure Failure = TVXPicFailure::None;
        TStamp Stamp;
    };
    struct THeld {
        std::weak_ptr<const TVXPicSource> Picture;
        TStamp Stamp;
    };
    // Set by whoever takes the read first, a worker or ReadNow; the other leaves it.
    using TClaim = std::shared_ptr<std::atomic_bool>;
    struct TPending {
        QList<TVXPicKey> Keys; // also those of requests made while it runs
        bool MayRelease = true;
        TClaim Claim;
    };
    struct TReleaseQueue;
    static TStamp StampOf(const QString& path);
    // Decodes the file and makes the keys' drawables, on the calling thread.
    static TResult ReadFile(const QString& path, const QList<TVXPicKey>& keys, bool mayRelease);
    // The picture as given out: its last holder going tells the store.
    TVXPicSourcePtr Share(const QString& path, TVXPicSourcePtr picture) const;
    // mayRelease: the picture may let go of what no key draws with (TVXPicSource::ReleaseImage).
    void Start(const QString& path, const QList<TVXPicKey>& keys, bool mayRelease);
    void Submit(const QString& path, const QList<TVXPicKey>& keys, bool mayRelease, int generation,
                const TClaim& claim);
    // Hands over the results handed in up to `upTo`: a hand-over posted for one result never
    // delivers results that came in after it, which events posted meanwhile precede.
    void Drain(quint64 upTo = ~quint64(0));
    // Hands one result over; false when it was cancelled. Its picture, as shared, in *shared.
    bool Deliver(TResult& r, TVXPicSourcePtr* shared = nullptr);
    void Delivered(bool any);
    bool ReleasedBefore(const QString& path) const;
    void TakeReleases();
    void Forget(const QString& path);
    // known: the file's stamp as the read took it, which spares a look at the file.
    void Watch(const QString& path, const TStamp* known = nullptr);
    // Watches the file now at the path, unless that one is watched already.
    void ArmFile(const QString& path, const TStamp* known = nullptr);
    void UnwatchFile(const QString& path);
    void FolderChanged(const QString& dir);
    void WatchEnded(const QString& path);
    void Touch(const QString& path);
    void Settle();

    QThreadPool FPool;
    struct TWaiting {
        QString Path;
        QList<TVXPicKey> Keys;
        bool MayRelease = true;
        int Generation = 0;
        TClaim Claim;
    };
    mutable std::mutex FHoldLock; // guards FHolding and FHeldBack
    bool FHolding = false;
    std::vector<TWaiting> FHeldBack;
    std::mutex FLock; // guards FResults
    std::condition_variable FArrived;
    std::deque<TResult> FResults; // in the order handed in
    quint64 FNextSeq = 0;         // guarded by FLock
    int FGeneration = 0;
    QHash<QString, TPending> FPending; // path: the read asked for, until it is handed over
    QSet<QString> FAgain;              // read again once the read under way is in
    QHash<QString, THeld> FHeld;
    int FBatchDone = 0, FBatchTotal = 0;
    qint64 FReads = 0;

    std::shared_ptr<TReleaseQueue> FReleases;

    TVXFileWatcher* FWatcher = nullptr;
    QHash<QString, qint64> FWatchedFiles;       // path: the inode watched
    QHash<QString, QSet<QString>> FWatchedDirs; // folder: the held files in it
    QHash<QString, qint64> FTouched;            // path: time of the last change seen
    QTimer FSettleTimer;
    int FSettleMs = 200;
};
