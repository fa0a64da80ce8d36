#pragma once
// The file search worker: walks a folder tree on a thread of its own at idle priority and hands
// every effect on the message list (each hit, the summary, the final panel refresh) over to the
// thread that owns the list, in the order it issued them.
#include "VXInfoList.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One search as the owner of the message list sees it.
struct TVXFindTicket {
    TVXInfoGroupId Group = 0;        // set before the worker starts; the owner's thread only
    std::atomic<bool> Cancel{false}; // set by the owner when the group is gone
};

// NotText: a match whose path the system's encoding cannot represent (its Text holds escaped
// bytes), reported as an error line naming it, in place of a hit that a project could not hold.
enum class TVXFindOp : quint8 { Hit, Summary, Refresh, NotText };

struct TVXFindEffect {
    std::shared_ptr<TVXFindTicket> Search;
    TVXFindOp Op = TVXFindOp::Refresh;
    QString Text;
};

// The hand-over between workers and the owner of the message list. Workers queue effects and
// wake the receiver with a queued call; the receiver takes them in queue order. Shared by the
// receiver and every worker, so it lives as long as the last of them; once closed (the receiver
// goes away) nothing more is queued and the workers stop at their next entry.
class TVXFindGate {
public:
    explicit TVXFindGate(QObject* receiver) : FReceiver(receiver) {}

    // Queues the effect and wakes the receiver (its invokable "Deliver"); false once closed.
    bool Post(TVXFindEffect&& effect);
    // At most max effects, oldest first; more tells whether some are left for another call.
    std::vector<TVXFindEffect> Take(size_t max, bool& more);
    // Called by the receiver before it goes away; waits only for a post under way.
    void Close();
    bool Closed() const { return FClosed.load(std::memory_order_relaxed); }
    // True while effects wait to be taken.
    bool Pending();

private:
    std::mutex FMutex;
    QObject* FReceiver; // null once closed
    std::deque<TVXFindEffect> FQueue;
    bool FWakePending = false;
    std::atomic<bool> FClosed{false};
};

class TVXFindFileThread : public QThread {
    Q_OBJECT
public:
    TVXFindFileThread(std::shared_ptr<TVXFindGate> gate, std::shared_ptr<TVXFindTicket> ticket);
    ~TVXFindFileThread() override;

    // Written before the start, read only by the worker afterwards.
    QString FindDir;     // ends in the separator unless empty
    QString FindText;    // lower-cased
    quint8 FileType = 0; // 0: every picture type; 1 to 5: one extension (VXListedPictureExts)
    bool SubDirs = false;

protected:
    void run() override;

private:
    void RunSearch();
    void WalkDir(std::string& folder);
    bool Post(TVXFindOp op, const QString& text = {});
    bool Stopping() const;
    bool Matches(const char* name) const;

    std::shared_ptr<TVXFindGate> FGate;
    std::shared_ptr<TVXFindTicket> FTicket;
    qint32 HitCount = 0;
    std::atomic<bool> FDone{false};
};

// The limit of hits after which no further folder is opened.
inline constexpr qint32 VXFindHitLimit = 1000;
