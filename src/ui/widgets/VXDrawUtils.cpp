/*
 * Paints boxes, ticks and focus marks with exact pixel edges, in a convention where right and
 * bottom lie just outside. DrawCheckBox builds its frame with VXRectangle, and the helpers that
 * change pen, brush or hints save and restore the painter.
 */
#include "VXDrawUtils.h"

#include <QPainter>
#include <QPolygon>

void VXRectangle(QPainter& canvas, const TVXEdges& r, const QColor& outline, const QColor& fill) {
    const QRect outer = r.ToRect();
    if (outer.width() <= 0 || outer.height() <= 0) return;
    // The fill goes over the outline colour one pixel further in: 14 x 14, then 12 x 12. Sides of
    // one or two pixels leave outline only.
    canvas.fillRect(outer, outline);
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    if (inner.width() > 0 && inner.height() > 0) canvas.fillRect(inner, fill);
}

void DrawCheckBox(QPainter& canvas, const TVXEdges& r, bool checked) {
    // Integer division as the geometry rule has it (rounds towards zero).
    const int mx = (r.Left + r.Right) / 2;
    const int my = (r.Top + r.Bottom) / 2;
    VXRectangle(canvas, {mx - 7, my - 7, mx + 7, my + 7}, QColor(0, 0, 255), Qt::white);
    if (!checked) return;

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const QColor green(0, 128, 0);
    // Width 0 is a cosmetic pen, one pixel wide at any scale.
    canvas.setPen(QPen(green, 0));
    canvas.setBrush(green);
    const QPolygon tick({QPoint(mx - 3, my + 1), QPoint(mx - 1, my + 3), QPoint(mx + 3, my - 1),
                         QPoint(mx + 3, my - 3), QPoint(mx - 1, my + 1), QPoint(mx - 3, my - 1)});
    canvas.drawPolygon(tick);
    canvas.restore();
}

void VXDrawFocusRect(QPainter& canvas, const QRect& r, const QColor& color) {
    if (r.width() <= 0 || r.height() <= 0) return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(color, 0, Qt::DotLine));
    canvas.setBrush(Qt::NoBrush);
    // drawRect covers one pixel more than the width it gets, so 20 columns need a rectangle of 19.
    canvas.drawRect(r.adjusted(0, 0, -1, -1));
    canvas.restore();
}
