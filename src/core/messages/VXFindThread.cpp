#include "VXFindThread.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXFileNames.h"
#include "VXFileTypes.h"

#include <QElapsedTimer>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The listed extensions as bytes; file type t of the find dialog's type box is the (t - 1)th.
const std::vector<QByteArray>& RawExts() {
    static const std::vector<QByteArray> exts = [] {
        std::vector<QByteArray> list;
        for (const QString& e : VXListedPictureExts())
            list.push_back(e.toLatin1());
        return list;
    }();
    return exts;
}

// The file type a raw name's extension names without regard to ASCII letter case, 0 for none.
// No other character lower-cases into these letters, so this rejects exactly the names that the
// lower-cased comparison would reject, before any text is decoded.
int RawFileType(const char* name) {
    const char* dot = std::strrchr(name, '.');
    if (!dot) return 0;
    const char* ext = dot + 1;
    const size_t n = std::strlen(ext);
    const std::vector<QByteArray>& exts = RawExts();
    for (size_t t = 0; t < exts.size(); ++t) {
        if (size_t(exts[t].size()) != n) continue;
        size_t i = 0;
        while (i < n &&
               (ext[i] >= 'A' && ext[i] <= 'Z' ? char(ext[i] + ('a' - 'A')) : ext[i]) == exts[t][i])
            ++i;
        if (i == n) return int(t) + 1;
    }
    return 0;
}

enum class TEntry { Skip, File, Folder };

// Links to files count as files; a link to a folder is never entered, so link loops end. Anything
// that is neither a regular file nor a folder is a system entry and skipped.
TEntry Classify(int dirFd, const dirent* e) {
    if (e->d_type == DT_REG) return TEntry::File;
    if (e->d_type == DT_DIR) return TEntry::Folder;
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) return TEntry::Skip;
    struct stat st {};
    if (fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return TEntry::Skip;
    if (S_ISLNK(st.st_mode))
        return fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode) ? TEntry::File
                                                                             : TEntry::Skip;
    return S_ISREG(st.st_mode) ? TEntry::File : S_ISDIR(st.st_mode) ? TEntry::Folder : TEntry::Skip;
}

struct TDirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

} // namespace

// ---------------------------------------------------------------------------- hand-over

bool TVXFindGate::Post(TVXFindEffect&& effect) {
    std::lock_guard lock(FMutex);
    if (!FReceiver) return false;
    FQueue.push_back(std::move(effect));
    if (!FWakePending) {
        FWakePending = true;
        // By name: the call carries nothing that this thread wrote.
        QMetaObject::invokeMethod(FReceiver, "Deliver", Qt::QueuedConnection);
    }
    return true;
}

std::vector<TVXFindEffect> TVXFindGate::Take(size_t max, bool& more) {
    std::vector<TVXFindEffect> out;
    std::lock_guard lock(FMutex);
    const size_t n = std::min(max, FQueue.size());
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        out.push_back(std::move(FQueue.front()));
        FQueue.pop_front();
    }
    more = !FQueue.empty();
    if (!more) FWakePending = false;
    return out;
}

bool TVXFindGate::Pending() {
    std::lock_guard lock(FMutex);
    return !FQueue.empty();
}

void TVXFindGate::Close() {
    std::lock_guard lock(FMutex);
    FReceiver = nullptr;
    FClosed.store(true, std::memory_order_relaxed);
    FQueue.clear();
}

// ---------------------------------------------------------------------------- worker

TVXFindFileThread::TVXFindFileThread(std::shared_ptr<TVXFindGate> gate,
                                     std::shared_ptr<TVXFindTicket> ticket)
    : FGate(std::move(gate)), FTicket(std::move(ticket)) {}

TVXFindFileThread::~TVXFindFileThread() {
    // Pairs with the end of run(): everything the worker did happens before its fields go.
    (void)FDone.load(std::memory_order_acquire);
}

void TVXFindFileThread::run() {
    // A failure ends the search without a summary line; the worker still frees itself.
    try {
        RunSearch();
    } catch (...) {
    }
    FDone.store(true, std::memory_order_release);
}

bool TVXFindFileThread::Stopping() const {
    return FGate->Closed() || FTicket->Cancel.load(std::memory_order_relaxed);
}

bool TVXFindFileThread::Post(TVXFindOp op, const QString& text) {
    return FGate->Post(TVXFindEffect{FTicket, op, text});
}

void TVXFindFileThread::RunSearch() {
    HitCount = 0;
    QElapsedTimer timer;
    timer.start();
    // No folder, no walk: a search never wanders through whatever the current folder is.
    if (!FindDir.isEmpty()) {
        std::string folder = VXEncodeName(FindDir).toStdString();
        WalkDir(folder);
    }
    if (Stopping()) return;
    const quint32 elapsed = quint32(timer.elapsed());
    QString summary;
    if (HitCount < 1)
        summary = rsNotFound;
    else if (HitCount >= VXFindHitLimit)
        summary = rsFileSearchStopped;
    else
        summary = QString::number(HitCount) + rsFoundCount + rsFileFoundSpacing +
                  QString::number(elapsed) + rsMilliseconds;
    Post(TVXFindOp::Summary, summary);
    Post(TVXFindOp::Refresh);
}

void TVXFindFileThread::WalkDir(std::string& folder) {
    // A folder that cannot be opened (missing, unreadable, too many open) is skipped silently.
    std::unique_ptr<DIR, TDirCloser> dir(opendir(folder.c_str()));
    if (!dir) return;
    // The limit is tested only here: folders being read go on to their ends.
    if (HitCount >= VXFindHitLimit) return;
    const size_t base = folder.size();
    while (const dirent* e = readdir(dir.get())) {
        if (Stopping()) return;
        const char* name = e->d_name;
        if (name[0] == '.') continue; // ".", ".." and hidden entries, folders included
        switch (Classify(dirfd(dir.get()), e)) {
        case TEntry::Folder:
            if (!SubDirs) break;
            folder.append(name).push_back('/');
            WalkDir(folder); // depth first, before the next entry of this folder
            folder.resize(base);
            break;
        case TEntry::File: {
            if (!Matches(name)) break;
            const QByteArray raw = QByteArray::fromStdString(folder) + name;
            const QString path = VXDecodeName(raw);
            if (VXHasEscapedBytes(path)) {
                Post(TVXFindOp::NotText, path);
                break;
            }
            Post(TVXFindOp::Hit, path);
            ++HitCount;
            break;
        }
        case TEntry::Skip:
            break;
        }
    }
}

bool TVXFindFileThread::Matches(const char* name) const {
    const int rawType = RawFileType(name);
    if (rawType == 0 || FindText.isEmpty()) return false;
    const bool oneType = FileType >= 1 && FileType <= qsizetype(RawExts().size());
    if (oneType && rawType != FileType) return false;
    const QString lower = VXDecodeName(name).toLower();
    const QString ext = ExtractFileExtW(lower);
    if (!IsPictureExt(ext)) return false;
    if (oneType && QStringView(ext).sliced(1) != VXListedPictureExts()[FileType - 1]) return false;
    return lower.contains(FindText);
}
