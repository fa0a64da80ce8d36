#pragma once
// Zoom levels of the preview and the image view, and the mapping between picture coordinates
// and the pixels of a zoomed, scrolled view.
#include <QRect>
#include <QString>
#include <QtGlobal>

// A zoom factor as a fraction, so that mapping whole pixels stays exact.
struct TVXZoom {
    qint64 Num = 1;
    qint64 Den = 1;
    bool operator==(const TVXZoom&) const = default;
    // At and above 100 % pictures are enlarged pixel by pixel; below they are scaled smoothly.
    bool Magnifies() const { return Num > Den; }
    bool Natural() const { return Num == Den; }
};

// The fixed ladder from 1/8 to 16 times.
inline constexpr TVXZoom VXZoomLevels[] = {{1, 8}, {1, 4}, {1, 3}, {1, 2}, {2, 3}, {1, 1},
                                           {3, 2}, {2, 1}, {3, 1}, {4, 1}, {8, 1}, {16, 1}};
inline constexpr int VXZoomLevelCount = int(sizeof(VXZoomLevels) / sizeof(VXZoomLevels[0]));
inline constexpr int VXZoomNatural = 5; // the level of 100 %

// "12.5%", "33%", "100%", "1600%": the level as the zoom indicator shows it.
QString VXZoomText(int level);

// a / b rounded towards minus infinity (b > 0).
constexpr qint64 VXFloorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && (a < 0));
}

// The view of a picture plane: each picture pixel p lies at Scale(p) in the zoomed plane, and the
// view's top-left pixel shows the zoomed plane at (ScrollX, ScrollY). Edges are scaled one by one,
// so that pictures that touch at 100 % touch at every level.
struct TVXViewMap {
    int Level = VXZoomNatural;
    qint64 ScrollX = 0;
    qint64 ScrollY = 0;

    bool operator==(const TVXViewMap&) const = default;
    TVXZoom Zoom() const { return VXZoomLevels[Level]; }

    qint64 Scale(qint64 p) const { return VXFloorDiv(p * Zoom().Num, Zoom().Den); }
    // The picture pixel at a pixel of the zoomed plane: enlarged, the one that covers it;
    // reduced, the one at its middle among those that fall on it.
    qint64 Unscale(qint64 z) const {
        const TVXZoom zoom = Zoom();
        return zoom.Num >= zoom.Den ? VXFloorDiv((z + 1) * zoom.Den - 1, zoom.Num)
                                    : VXFloorDiv((2 * z + 1) * zoom.Den, 2 * zoom.Num);
    }

    qint64 ViewX(qint64 p) const { return Scale(p) - ScrollX; }
    qint64 ViewY(qint64 p) const { return Scale(p) - ScrollY; }
    qint64 PictureX(qint64 v) const { return Unscale(v + ScrollX); }
    qint64 PictureY(qint64 v) const { return Unscale(v + ScrollY); }

    // The view pixels that a picture rectangle covers, clipped to `bounds`; empty when none.
    // With `atLeastOnePixel`, a rectangle that has a size but shrinks to nothing keeps one pixel.
    QRect ViewRect(qint64 x, qint64 y, qint64 width, qint64 height, const QRect& bounds,
                   bool atLeastOnePixel = false) const;
};

// Clips the rectangle from (left, top) to (right, bottom), right and bottom excluded, to bounds.
QRect VXClipRect(qint64 left, qint64 top, qint64 right, qint64 bottom, const QRect& bounds);

// The distance in picture pixels that a mouse travel of `travel` view pixels stands for, rounded
// to the nearest pixel (halves away from zero): no travel moves nothing, and at 200 % a travel of
// N moves N / 2.
qint64 VXDragDistance(qint64 travel, TVXZoom zoom);

// The scroll position that keeps the picture point under the view pixel `anchor` in place when
// the zoom changes from `from` to `to`; `scroll` is the position at `from`.
qint64 VXScrollForZoom(qint64 scroll, qint64 anchor, TVXZoom from, TVXZoom to);
