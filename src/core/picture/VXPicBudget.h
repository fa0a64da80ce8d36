#pragma once
// One budget for every decoded picture of the process: a share of the physical memory (and of the
// address space where it is limited). A picture that does not fit is refused rather than decoded.
#include <QtGlobal>

#include <atomic>

// The budget in bytes; 0 picks the default share again.
void VXSetPictureBudget(qint64 bytes);
qint64 VXPictureBudget();
// The budget last set by VXSetPictureBudget; 0 while the default share holds.
qint64 VXChosenPictureBudget();
// Bytes held by pictures now.
qint64 VXPictureMemoryUsed();

// Bytes counted against the budget while the object lives. Safe from any thread.
class TVXMemReservation {
public:
    TVXMemReservation() = default;
    TVXMemReservation(const TVXMemReservation&) = delete;
    TVXMemReservation& operator=(const TVXMemReservation&) = delete;
    TVXMemReservation(TVXMemReservation&& other) noexcept : FBytes(other.FBytes) { other.FBytes = 0; }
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
