/*
 * Does the zoom arithmetic in whole numbers, with each factor kept as a fraction, so no
 * floating-point error creeps in. ViewRect maps edges through ViewX and ViewY and leaves the
 * clipping to VXClipRect; the other functions work on their arguments alone.
 */
#include "VXZoom.h"

#include <algorithm>
#include <cstdlib>

QString VXZoomText(int level) {
    const TVXZoom z = VXZoomLevels[std::clamp(level, 0, VXZoomLevelCount - 1)];
    // A level that is a whole number of tenths shows them (12.5%); the others are rounded to
    // whole percents (33%, 67%).
    if (z.Num * 1000 % z.Den == 0 && z.Num * 100 % z.Den != 0) {
        // For 1/8 this is 125 tenths, shown as 12.5%.
        const qint64 tenths = z.Num * 1000 / z.Den;
        return QStringLiteral("%1.%2%").arg(tenths / 10).arg(tenths % 10);
    }
    // Adding half the divisor rounds to nearest: 2/3 gives (400 + 3) / 6 = 67.
    return QStringLiteral("%1%").arg((z.Num * 100 * 2 + z.Den) / (2 * z.Den));
}

QRect VXClipRect(qint64 left, qint64 top, qint64 right, qint64 bottom, const QRect& bounds) {
    left = std::max<qint64>(left, bounds.left());
    top = std::max<qint64>(top, bounds.top());
    // QRect corners are inclusive, so the excluded edge steps back by one.
    right = std::min<qint64>(right - 1, bounds.right());
    bottom = std::min<qint64>(bottom - 1, bounds.bottom());
    if (left > right || top > bottom) return {};
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

QRect TVXViewMap::ViewRect(qint64 x, qint64 y, qint64 width, qint64 height, const QRect& bounds,
                           bool atLeastOnePixel) const {
    if (width <= 0 || height <= 0) return {};
    const qint64 left = ViewX(x), top = ViewY(y);
    // At 1/3, a one-pixel picture at x = 1 has both edges at 0 and would vanish without
    // atLeastOnePixel.
    qint64 right = ViewX(x + width), bottom = ViewY(y + height);
    if (atLeastOnePixel) {
        right = std::max(right, left + 1);
        bottom = std::max(bottom, top + 1);
    }
    return VXClipRect(left, top, right, bottom, bounds);
}

qint64 VXDragDistance(qint64 travel, TVXZoom zoom) {
    // At 200%, a travel of 3 gives 8 / 4 = 2; the sign is put back afterwards, so -3 gives -2.
    const qint64 n = std::abs(travel) * zoom.Den * 2 + zoom.Num; // 2 * |travel| / z + 1, doubled
    const qint64 d = n / (2 * zoom.Num);
    return travel < 0 ? -d : d;
}

qint64 VXScrollForZoom(qint64 scroll, qint64 anchor, TVXZoom from, TVXZoom to) {
    // The zoomed-plane point under the anchor, scaled by to / from and rounded to the nearest.
    const qint64 point = scroll + anchor;
    // From 100% to 200% with scroll 0 and anchor 100, this is 401, which yields 200 - 100 = 100.
    const qint64 num = point * to.Num * from.Den * 2 + to.Den * from.Num;
    return VXFloorDiv(num, 2 * to.Den * from.Num) - anchor;
}
