/*
 * Finds the smallest shift that brings a dragged box onto a line of the other boxes or onto the
 * grid. Build collects the lines of both axes and finishes them, which the binary search in
 * Nearest depends on. SnapX and SnapY hand their axis to Snap, which tries three points of the box
 * against the lines and two against the grid. The grid is computed, not stored, so its spacing can
 * change without another Build.
 */
#include "VXSnap.h"

#include "VXZoom.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Sorts by the key's bits from the lowest, 11 at a time, leaving out the digits that every key
// shares (the high ones, for positions of one picture): a few passes over the keys instead of
// a comparison sort's log n.
void RadixSort(std::vector<qint64>& values) {
    constexpr int Bits = 11, Buckets = 1 << Bits;
    std::vector<quint64> keys(values.size()), other(values.size());
    quint64 differ = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        keys[i] = quint64(values[i]) ^ (quint64(1) << 63); // signed order as unsigned
        // Gathers every bit in which some key differs from the first; a digit without such a bit
        // is the same in all keys.
        differ |= keys[i] ^ keys[0];
    }
    std::vector<size_t> count(Buckets);
    for (int shift = 0; shift < 64; shift += Bits) {
        // Keys from 0 to 4000 differ in their low 12 bits at most, so at most two of the six
        // passes run.
        if (((differ >> shift) & (Buckets - 1)) == 0) continue;
        std::fill(count.begin(), count.end(), 0);
        for (quint64 k : keys)
            ++count[(k >> shift) & (Buckets - 1)];
        size_t at = 0;
        // Turns the counts into the start of each bucket: 2, 0, 3 becomes 0, 2, 2.
        for (size_t& c : count)
            at += std::exchange(c, at);
        // Keys go out in the order they came in, which keeps the order made by the lower digits.
        for (quint64 k : keys)
            other[count[(k >> shift) & (Buckets - 1)]++] = k;
        keys.swap(other);
    }
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = qint64(keys[i] ^ (quint64(1) << 63));
}

} // namespace

void TVXSnapAxis::Finish() {
    if (FLines.size() > 512)
        RadixSort(FLines);
    else
        std::sort(FLines.begin(), FLines.end());
    // Needs the sorted order, since unique drops only neighbours that are equal.
    FLines.erase(std::unique(FLines.begin(), FLines.end()), FLines.end());
}

bool TVXSnapAxis::Nearest(qint64 probe, qint64 reach, qint64& line) const {
    // The first line not below the probe; only this one and the one before it can be nearest.
    const auto above = std::lower_bound(FLines.begin(), FLines.end(), probe);
    bool found = false;
    qint64 best = 0;
    if (above != FLines.begin() && probe - *(above - 1) <= reach) {
        best = *(above - 1);
        found = true;
    }
    if (above != FLines.end() && *above - probe <= reach &&
        (!found || *above - probe < probe - best)) {
        best = *above;
        found = true;
    }
    if (found) line = best;
    return found;
}

void TVXSnapIndex::Build(std::span<const TVXSnapBox> boxes) {
    FX.Clear();
    FY.Clear();
    FX.Add(0);
    FY.Add(0);
    for (const TVXSnapBox& b : boxes) {
        FX.Add(b.X);
        // Halves are cut as in Snap, so boxes of the same odd width match at the centre with the
        // same shift as at the edges.
        FX.Add(b.X + b.Width / 2);
        FX.Add(b.X + b.Width);
        FY.Add(b.Y);
        FY.Add(b.Y + b.Height / 2);
        FY.Add(b.Y + b.Height);
    }
    FX.Finish();
    FY.Finish();
}

TVXSnapHit TVXSnapIndex::Snap(const TVXSnapAxis& axis, qint64 low, qint64 size,
                              qint64 reach) const {
    TVXSnapHit hit;
    if (reach < 0) return hit;
    const qint64 probes[] = {low, low + size / 2, low + size};
    const auto consider = [&](qint64 probe, qint64 line) {
        const qint64 delta = line - probe;
        if (std::llabs(delta) > reach) return;
        // A tie keeps the earlier hit: the low edge before the centre and the high edge, and a box
        // line before the grid.
        if (hit.Found && std::llabs(delta) >= std::llabs(hit.Delta)) return;
        hit = {true, delta, line};
    };
    for (qint64 probe : probes) {
        qint64 line = 0;
        if (axis.Nearest(probe, reach, line)) consider(probe, line);
    }
    if (FGrid > 0)
        for (qint64 probe : {probes[0], probes[2]}) {
            // Rounded down for negative positions too: with a grid of 10, a probe of -3 lies
            // between -10 and 0.
            const qint64 below = VXFloorDiv(probe, FGrid) * FGrid;
            consider(probe, below);
            consider(probe, below + FGrid);
        }
    return hit;
}

TVXSnapHit TVXSnapIndex::SnapX(const TVXSnapBox& box, qint64 reach) const {
    return Snap(FX, box.X, box.Width, reach);
}

TVXSnapHit TVXSnapIndex::SnapY(const TVXSnapBox& box, qint64 reach) const {
    return Snap(FY, box.Y, box.Height, reach);
}

qint64 VXSnapReach(int screenPixels, qint64 num, qint64 den) {
    if (num <= 0 || den <= 0) return 0;
    // 8 view pixels reach 4 picture pixels at 200 % and 16 at 50 %. At 1600 % they come to 0,
    // where only an exact match snaps.
    return qint64(screenPixels) * den / num;
}
