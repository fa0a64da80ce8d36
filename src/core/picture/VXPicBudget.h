#pragma once
// One budget for every decoded picture of the process: a share of the physical memory (and of a
// container's memory limit and the address space where they are limited). A picture that does not
// fit is refused rather than decoded.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>

// The budget in bytes; 0 picks the default share again.
void VXSetPictureBudget(qint64 bytes);
qint64 VXPictureBudget();
// What one picture may take with its drawn copies: half the budget, so that a picture read again
// fits beside the one it replaces, and one file alone never takes all.
qint64 VXPictureShare();
// The default budget for the memory there is (0: unknown or unlimited): half of the physical
// memory and of the container's limit, a third of a limited address space, at least 64 MiB.
qint64 VXBudgetFor(qint64 physical, qint64 container, qint64 addressSpace);
// The memory limit of the cgroup that `cgroupFile` (the text of /proc/self/cgroup) names, below
// the cgroup file systems mounted at `root`: the smallest memory.max (version 2) or
// memory.limit_in_bytes (version 1) on the way up from the process's group; 0 when none holds.
qint64 VXCgroupMemoryLimit(const QByteArray& cgroupFile, const QString& root);
// The budget last set by VXSetPictureBudget; 0 while the default share holds.
qint64 VXChosenPictureBudget();
// Bytes held by pictures now.
qint64 VXPictureMemoryUsed();
// How many pictures to decode at once: one a processor, but no more than the budget holds when
// each decoder keeps `bytesEach` (0: not known, one a processor).
int VXDecoderCount(qint64 bytesEach);

// Bytes counted against the budget while the object lives. Safe from any thread.
class TVXMemReservation {
public:
    TVXMemReservation() = default;
    TVXMemReservation(const TVXMemReservation&) = delete;
    TVXMemReservation& operator=(const TVXMemReservation&) = delete;
    TVXMemReservation(TVXMemReservation&& other) noexcept : FBytes(other.FBytes) {
        other.FBytes = 0;
    }
    TVXMemReservation& operator=(TVXMemReservation&& other) noexcept;
    ~TVXMemReservation() { Release(); }

    // Counts the bytes on top of what is held; false (and nothing counted) when they do not fit.
    bool Add(qint64 bytes);
    // Brings the count to exactly `bytes`; false when growing does not fit (the count stays).
    bool Resize(qint64 bytes);
    void Release();
    qint64 Bytes() const { return FBytes; }

private:
    qint64 FBytes = 0;
};
