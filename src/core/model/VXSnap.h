#pragma once
// Snapping of a dragged selection: the edges and centres of the items that stay put, and the
// picture's origin, kept sorted per axis, so that each mouse move looks its targets up by binary
// search instead of walking the items.
#include <QtGlobal>

#include <span>
#include <vector>

// A rectangle in picture pixels: from (X, Y), Width × Height.
struct TVXSnapBox {
    qint64 X = 0, Y = 0, Width = 0, Height = 0;
};

// The lines one axis snaps to, sorted, each once.
class TVXSnapAxis {
public:
    void Clear() { FLines.clear(); }
    void Add(qint64 line) { FLines.push_back(line); }
    void Finish();
    // The line nearest to `probe`, when one lies within `reach`; the lower one on a tie.
    bool Nearest(qint64 probe, qint64 reach, qint64& line) const;
    qsizetype Count() const { return qsizetype(FLines.size()); }

private:
    std::vector<qint64> FLines;
};

// Where a snap holds along one axis: the correction of the dragged position and the line that
// is shown as the guide.
struct TVXSnapHit {
    bool Found = false;
    qint64 Delta = 0; // added to the dragged position
    qint64 Line = 0;  // picture coordinate of the guide
};

class TVXSnapIndex {
public:
    // The targets: each box's left edge, centre and right edge (top, middle, bottom), and the
    // origin. Boxes without a size count with their point.
    void Build(std::span<const TVXSnapBox> boxes);
    // A grid of this spacing snaps too; 0 or less: none.
    void SetGrid(qint64 spacing) { FGrid = spacing > 0 ? spacing : 0; }
    qint64 Grid() const { return FGrid; }

    // The nearest target to the box's left edge, centre or right edge (top, middle or bottom)
    // within `reach` picture pixels; the grid counts for the edges.
    TVXSnapHit SnapX(const TVXSnapBox& box, qint64 reach) const;
    TVXSnapHit SnapY(const TVXSnapBox& box, qint64 reach) const;
    qsizetype LineCount() const { return FX.Count() + FY.Count(); }

private:
    TVXSnapHit Snap(const TVXSnapAxis& axis, qint64 low, qint64 size, qint64 reach) const;

    TVXSnapAxis FX, FY;
    qint64 FGrid = 0;
};

// The reach of `screenPixels` view pixels in picture pixels at a zoom of num / den.
qint64 VXSnapReach(int screenPixels, qint64 num, qint64 den);
