/*
 * Keeps count of the picture memory of the whole process against one budget. The budget is either
 * chosen or derived from physical memory, cgroup limits and the address space limit, and is worked
 * out when first asked for. TVXMemReservation objects book bytes in the shared counter and give
 * them back; they allocate nothing themselves, so the count is as good as the callers' bookings.
 * The counters are atomic, so that threads can book at once without a lock.
 */
#include "VXPicBudget.h"

#include <QFile>
#include <QString>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace {

std::atomic<qint64> Used{0};
// 0 stands for not worked out yet.
std::atomic<qint64> Budget{0};
// The size asked for by VXSetPictureBudget; 0 while the default holds.
std::atomic<qint64> Chosen{0};

// The process's cgroup limit where the system shows one.
qint64 ContainerLimit() {
    QFile file(QStringLiteral("/proc/self/cgroup"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return VXCgroupMemoryLimit(file.read(64 * 1024), QStringLiteral("/sys/fs/cgroup"));
}

// The smallest limit in `name` from `group` up to the file system's root; 0 when none holds.
qint64 LimitUpFrom(const QString& mount, QString group, const char* name) {
    qint64 limit = 0;
    for (;;) {
        QFile file(mount + group + u'/' + QLatin1String(name));
        if (file.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const qint64 v = file.read(64).trimmed().toLongLong(&ok);
            // "max" (version 2) or a page-rounded 2^63 (version 1) is no limit.
            if (ok && v > 0 && v < (qint64(1) << 62)) limit = limit == 0 ? v : std::min(limit, v);
        }
        // Tested after the read, so the mount's own file counts too: "/a/b" looks in "/a/b", "/a"
        // and the mount. A group is bound by the limits of those above it.
        if (group.isEmpty()) return limit;
        group.truncate(std::max<qsizetype>(group.lastIndexOf(u'/'), 0));
    }
}

// VX_PICTURE_BUDGET_MB overrides.
qint64 DefaultBudget() {
    bool ok = false;
    const qint64 mb = qEnvironmentVariable("VX_PICTURE_BUDGET_MB").toLongLong(&ok);
    if (ok && mb > 0) return mb << 20;
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    const qint64 physical = pages > 0 && page > 0 ? qint64(pages) * page : 0;
    rlimit as{};
    // Cut to 2^62 because rlim_t is unsigned and may hold more than a qint64 can.
    const qint64 space = getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY
                             ? qint64(std::min<rlim_t>(as.rlim_cur, rlim_t(1) << 62))
                             : 0;
    return VXBudgetFor(physical, ContainerLimit(), space);
}

} // namespace

qint64 VXBudgetFor(qint64 physical, qint64 container, qint64 addressSpace) {
    // Decoding threads, their buffers and the rest of the program need the other part.
    qint64 budget = physical > 0 ? physical / 2 : qint64(1) << 31;
    // Each known limit can only lower the budget: 16 GiB of memory gives 8 GiB, and a container of
    // 4 GiB brings that down to 2 GiB.
    if (container > 0) budget = std::min(budget, container / 2);
    if (addressSpace > 0) budget = std::min(budget, addressSpace / 3);
    // The floor comes last and wins over the limits: a container of 100 MiB still gives 64 MiB,
    // not 50.
    return std::max<qint64>(budget, qint64(64) << 20);
}

qint64 VXCgroupMemoryLimit(const QByteArray& cgroupFile, const QString& root) {
    qint64 limit = 0;
    auto take = [&](qint64 v) {
        if (v > 0) limit = limit == 0 ? v : std::min(limit, v);
    };
    for (const QByteArray& line : cgroupFile.split('\n')) {
        // hierarchy-id:controllers:path
        const int first = line.indexOf(':'), second = line.indexOf(':', first + 1);
        // Also passes over the empty piece after the last line break.
        if (first < 0 || second < 0) continue;
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        QString group = QString::fromUtf8(line.mid(second + 1)).trimmed();
        // A group with "/.." would lead out of the mount once it is joined to the root.
        if (!group.startsWith(u'/') || group.contains(QLatin1String("/.."))) continue;
        // An empty group makes LimitUpFrom read the root once, without a doubled slash.
        if (group == QLatin1String("/")) group.clear();
        // Version 2 has the line "0::/path". Version 1 names its controllers, as in
        // "5:memory:/path", and has a folder for memory.
        if (line.left(first) == "0" && controllers.isEmpty())
            take(LimitUpFrom(root, group, "memory.max"));
        else if (controllers.split(',').contains("memory"))
            take(LimitUpFrom(root + QLatin1String("/memory"), group, "memory.limit_in_bytes"));
    }
    return limit;
}

qint64 VXPictureShare() {
    return VXPictureBudget() / 2;
}

void VXSetPictureBudget(qint64 bytes) {
    Chosen = std::max<qint64>(bytes, 0);
    Budget = bytes > 0 ? bytes : DefaultBudget();
}

qint64 VXChosenPictureBudget() {
    return Chosen.load();
}

qint64 VXPictureBudget() {
    qint64 b = Budget.load();
    if (b == 0) {
        const qint64 d = DefaultBudget();
        // Stores the default only while the budget is still 0, so threads that arrive together
        // agree on one value and a budget set meanwhile is kept. The load after it fetches
        // whichever won.
        Budget.compare_exchange_strong(b, d);
        b = Budget.load();
    }
    return b;
}

qint64 VXPictureMemoryUsed() {
    return Used.load();
}

TVXMemReservation& TVXMemReservation::operator=(TVXMemReservation&& other) noexcept {
    if (this != &other) {
        // Its own bytes go back first, then the other's are taken over and zeroed there, so that
        // they are given back once.
        Release();
        FBytes = other.FBytes;
        other.FBytes = 0;
    }
    return *this;
}

bool TVXMemReservation::Add(qint64 bytes) {
    if (bytes <= 0) return true;
    const qint64 limit = VXPictureBudget();
    qint64 now = Used.load();
    do {
        // A failed exchange loads the current count into `now`, and the limit is tested again.
        // With 90 of 100 in use, two threads adding 10 each cannot both succeed.
        if (now + bytes > limit) return false;
    } while (!Used.compare_exchange_weak(now, now + bytes));
    FBytes += bytes;
    return true;
}

bool TVXMemReservation::Resize(qint64 bytes) {
    // Only growth can be refused, and the reservation then keeps its old size.
    if (bytes > FBytes) return Add(bytes - FBytes);
    Used -= FBytes - bytes;
    FBytes = bytes;
    return true;
}

void TVXMemReservation::Release() {
    if (FBytes != 0) Used -= FBytes;
    FBytes = 0;
}

int VXDecoderCount(qint64 bytesEach) {
    const int cores = std::max(QThread::idealThreadCount(), 1);
    if (bytesEach <= 0) return cores;
    // A budget of 1000 MiB at 300 MiB each allows 3 decoders if there are that many cores. One is
    // allowed even when it needs more than the budget.
    return int(std::clamp<qint64>(VXPictureBudget() / bytesEach, 1, cores));
}
