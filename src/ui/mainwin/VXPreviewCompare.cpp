// The compare view: another state of the project (a saved set) drawn in the preview's place, and
// the pixels where it and the project differ tinted.
#include "VXPicItems.h"
#include "VXPreview.h"
#include "VXPreviewState.h"

#include <QPainter>

namespace {

// Differing pixels are drawn half way towards this colour.
constexpr QRgb TintColor = 0xFFFF00FF;

void TintWhereDifferent(QImage& shown, const QImage& other) {
    if (shown.size() != other.size() || shown.format() != other.format() || shown.depth() != 32)
        return;
    const int w = shown.width();
    for (int y = 0; y < shown.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
        const auto* against = reinterpret_cast<const QRgb*>(other.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (row[x] == against[x]) continue;
            const QRgb p = row[x];
            row[x] = qRgba((qRed(p) + qRed(TintColor)) / 2, (qGreen(p) + qGreen(TintColor)) / 2,
                           (qBlue(p) + qBlue(TintColor)) / 2, 255);
        }
    }
}

} // namespace

void TVXPreview::SetCompareShown(bool shown) {
    if (FCompareShown == shown) return;
    FCompareShown = shown;
    update();
}

void TVXPreview::SetCompareTint(bool tint) {
    if (FCompareTint == tint) return;
    FCompareTint = tint;
    if (!tint) FCompareBitmap = QImage();
    update();
}

bool TVXPreview::RenderCompare() {
    if ((!FCompareShown && !FCompareTint) || !CompareList) return false;
    const TVXDrawList other = CompareList();
    const TVXDrawList& current = FState.DrawList();
    // No outlines: they would count as a difference and hide one.
    VXDrawView(ViewBitmap, FCompareShown ? other : current, {}, FMap, FZoomCache);
    if (FCompareTint) {
        if (FCompareBitmap.size() != ViewBitmap.size() ||
            FCompareBitmap.format() != ViewBitmap.format())
            FCompareBitmap = QImage(ViewBitmap.size(), ViewBitmap.format());
        if (FCompareBitmap.isNull()) return true;
        VXDrawView(FCompareBitmap, FCompareShown ? current : other, {}, FMap, FZoomCache);
        TintWhereDifferent(ViewBitmap, FCompareBitmap);
    }
    return true;
}
