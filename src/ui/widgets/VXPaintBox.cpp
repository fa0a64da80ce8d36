/*
 * Passes painting and mouse events on to the owner's optional hooks, giving mouse positions as
 * whole pixels in the box's own coordinates.
 */
#include "VXPaintBox.h"

#include <QMouseEvent>
#include <QPainter>

TVXPaintBox::TVXPaintBox(QWidget* parent) : QWidget(parent), Background(160, 160, 164) {
    // Qt does not clear the area first with this attribute set, so an OnPaint hook has to cover
    // all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(false);
}

void TVXPaintBox::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    if (OnPaint)
        OnPaint(canvas);
    else
        canvas.fillRect(rect(), Background);
}

void TVXPaintBox::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (OnMouseDown) OnMouseDown(event->button(), p.x(), p.y());
}

void TVXPaintBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (OnMouseMove) OnMouseMove(p.x(), p.y());
}

void TVXPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (OnMouseUp) OnMouseUp(event->button(), p.x(), p.y());
}
