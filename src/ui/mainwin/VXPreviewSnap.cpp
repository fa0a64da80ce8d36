// Snapping the dragged selection to the other items, the origin and the grid, with its guides;
// and where the pointer is.
#include "VXAlign.h"
#include "VXPicItems.h"
#include "VXPreview.h"
#include "VXPreviewState.h"
#include "VXSession.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The guides: a line across the view, in a colour no background or outline has.
constexpr QRgb GuideColor = 0xFFFF00FFu;

} // namespace

void TVXPreview::mousePressEvent(QMouseEvent* event) {
    FModifiers = event->modifiers();
    TVXPaintBox::mousePressEvent(event);
}

void TVXPreview::mouseMoveEvent(QMouseEvent* event) {
    FModifiers = event->modifiers();
    TVXPaintBox::mouseMoveEvent(event);
}

void TVXPreview::leaveEvent(QEvent* event) {
    TVXPaintBox::leaveEvent(event);
    FPointerIn = false;
    emit PointerMoved();
}

bool TVXPreview::PointerPixel(qint64& x, qint64& y) const {
    if (!FPointerIn || !ViewRect().contains(FMouse)) return false;
    x = FMap.PictureX(FMouse.x());
    y = FMap.PictureY(FMouse.y());
    return true;
}

void TVXPreview::PrepareSnap() {
    FGuideX.reset();
    FGuideY.reset();
    if (!FSnapping) return;
    // Built once per drag: the targets stay put while the selection moves.
    const std::vector<const TVXItem*> dragged = SelectedItems();
    std::vector<TVXSnapBox> boxes;
    const TVXDrawList& list = FState.DrawList();
    boxes.reserve(list.size());
    for (const TVXItem* item : list) {
        if (item == nullptr || std::binary_search(dragged.begin(), dragged.end(), item)) continue;
        boxes.push_back({item->PosX, item->PosY, item->Width, item->Height});
    }
    FSnapIndex.Build(boxes);
}

void TVXPreview::SnapTravel(qint64& movedX, qint64& movedY) {
    const bool hadGuides = FGuideX || FGuideY;
    FGuideX.reset();
    FGuideY.reset();
    if (!FSnapping || (FModifiers & Qt::AltModifier)) {
        if (hadGuides) update();
        return;
    }
    // The selection's bounds where the mouse alone would put them.
    const std::optional<TVXPlaceBox> bounds = VXItemBounds(SelectedItems());
    if (!bounds) return;
    const TVXSnapBox box{bounds->X + movedX - FMovedX, bounds->Y + movedY - FMovedY, bounds->Width,
                         bounds->Height};
    const qint64 reach = VXSnapReach(SnapReach, FMap.Zoom().Num, FMap.Zoom().Den);
    const TVXSnapHit hitX = FSnapIndex.SnapX(box, reach), hitY = FSnapIndex.SnapY(box, reach);
    if (hitX.Found) {
        movedX += hitX.Delta;
        FGuideX = hitX.Line;
    }
    if (hitY.Found) {
        movedY += hitY.Delta;
        FGuideY = hitY.Line;
    }
    if (hadGuides || FGuideX || FGuideY) update();
}

void TVXPreview::DrawSnapGuides(QPainter& canvas) const {
    if (!Dragging || (!FGuideX && !FGuideY)) return;
    canvas.save();
    canvas.setPen(QPen(QColor::fromRgb(GuideColor), 0));
    const QRect view = ViewRect();
    if (FGuideX) {
        const qint64 x = FMap.ViewX(*FGuideX);
        if (x >= view.left() && x <= view.right())
            canvas.drawLine(int(x), view.top(), int(x), view.bottom());
    }
    if (FGuideY) {
        const qint64 y = FMap.ViewY(*FGuideY);
        if (y >= view.top() && y <= view.bottom())
            canvas.drawLine(view.left(), int(y), view.right(), int(y));
    }
    canvas.restore();
}
