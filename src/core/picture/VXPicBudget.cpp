/*
 * Keeps one process-wide count of picture bytes and refuses reservations that would exceed the
 * budget. Each TVXMemReservation adds its share to Used and gives it back on release or
 * destruction, so Used stays the sum of the live reservations. The budget is worked out on first
 * need, unless it was set before.
 */
#include "VXPicBudget.h"

#include <QString>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace {

std::atomic<qint64> Used{0};
std::atomic<qint64> Budget{0};
std::atomic<qint64> Chosen{0};

// Half of the physical memory, and at most a third of a limited address space (decoding threads,
// their buffers and the rest of the program need the other part). VX_PICTURE_BUDGET_MB overrides.
qint64 DefaultBudget() {
    bool ok = false;
    const qint64 mb = qEnvironmentVariable("VX_PICTURE_BUDGET_MB").toLongLong(&ok);
    if (ok && mb > 0) return mb << 20;
    // 2 GiB stands in when the memory size cannot be read.
    qint64 budget = qint64(1) << 31;
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0) budget = qint64(pages) * page / 2;
    rlimit as{};
    if (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY)
        budget = std::min<qint64>(budget, qint64(as.rlim_cur / 3));
    // The 64 MiB floor applies to the computed share only; the environment override has already
    // returned and may be smaller.
    return std::max<qint64>(budget, qint64(64) << 20);
}

} // namespace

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
        // Zero means not worked out yet. If another thread stored a budget meanwhile, the exchange
        // fails and the reload returns that value.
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
        // The old bytes are given back first; the other's bytes just change owner, so Used is not
        // touched for them.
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
    // A failed exchange reloads now, so the limit is checked again against the new total and two
    // threads cannot both take the last free bytes.
    do {
        if (now + bytes > limit) return false;
    } while (!Used.compare_exchange_weak(now, now + bytes));
    FBytes += bytes;
    return true;
}

bool TVXMemReservation::Resize(qint64 bytes) {
    // Only growth can fail: from 10 to 25 bytes it asks Add for 15, while shrinking just returns
    // the difference.
    if (bytes > FBytes) return Add(bytes - FBytes);
    Used -= FBytes - bytes;
    FBytes = bytes;
    return true;
}

void TVXMemReservation::Release() {
    if (FBytes != 0) Used -= FBytes;
    FBytes = 0;
}
