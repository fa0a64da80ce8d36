#include "VXPreview.h"

#include "VXPicItems.h"
#include "VXSession.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <limits>

namespace {

QRect ClipRect(qint64 x, qint64 y, qint64 width, qint64 height, const QRect& bounds) {
    const qint64 left = std::max<qint64>(x, bounds.left());
    const qint64 top = std::max<qint64>(y, bounds.top());
    const qint64 right = std::min<qint64>(x + width - 1, bounds.right());
    const qint64 bottom = std::min<qint64>(y + height - 1, bounds.bottom());
    if (left > right || top > bottom) return {};
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

// Leaving out hidden parts pays only for large pictures: smaller ones are drawn whole and cover
// nothing, so that many small pictures cost no region work. The covered area also stops growing
// at a number of rectangles. Covering less only draws more.
constexpr qint64 MinCullArea = 64 * 64;
constexpr int MaxCoverRects = 256;

// What one entry of the draw list puts on the bitmap: its picture, either whole or only the part
// that no opaque picture higher in the stack covers, and its outline.
struct TVXDrawStep {
    const TVXItem* Item = nullptr;
    QRect PictureRect; // clipped to the bitmap
    QRect OutlineRect; // clipped to the bitmap; empty when not outlined
    bool Whole = true;
    QRegion Visible; // when not Whole: the part of picture and outline left to see
};

} // namespace

void VXDrawOutline(QPainter& painter, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    // A checkerboard brush whose origin moves with the item, so the dots stay put on the picture
    // while it is dragged; the top-left corner is always a dot.
    painter.setBrushOrigin(x + 1, y);
    const QBrush dots(QColor::fromRgb(VXSelectionOutline), Qt::Dense4Pattern);
    painter.fillRect(QRect(x, y, width, 1), dots);
    painter.fillRect(QRect(x, y + height - 1, width, 1), dots);
    painter.fillRect(QRect(x, y, 1, height), dots);
    painter.fillRect(QRect(x + width - 1, y, 1, height), dots);
}

QRect VXItemRectIn(const TVXItem& item, const QRect& bounds) {
    return ClipRect(item.PosX, item.PosY, item.Width, item.Height, bounds);
}

void VXDrawPreview(QImage& bitmap, const TVXDrawList& list,
                   const std::vector<const TVXItem*>& selected) {
    bitmap.fill(VXViewBackground);
    const QRect bounds = bitmap.rect();
    if (bounds.isEmpty()) return;

    // From the top of the stack down: what is left to see of each entry once the opaque pictures
    // above it are drawn. An entry with nothing left is not drawn at all.
    std::vector<TVXDrawStep> steps;
    steps.reserve(list.size());
    QRegion covered;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const TVXItem* item = *it;
        if (item == nullptr) continue;
        TVXDrawStep step;
        step.Item = item;
        const QImage& picture = item->Picture.Drawable();
        if (!picture.isNull())
            step.PictureRect =
                ClipRect(item->PosX, item->PosY, picture.width(), picture.height(), bounds);
        if (std::binary_search(selected.begin(), selected.end(), item))
            step.OutlineRect = VXItemRectIn(*item, bounds);
        if (step.PictureRect.isEmpty() && step.OutlineRect.isEmpty()) continue;
        const QRect& r = step.PictureRect;
        if (qint64(r.width()) * r.height() >= MinCullArea) {
            if (!covered.isEmpty()) {
                QRegion needed(r);
                if (!step.OutlineRect.isEmpty()) needed += step.OutlineRect;
                step.Visible = needed.subtracted(covered);
                if (step.Visible.isEmpty()) continue;
                step.Whole = step.Visible == needed;
            }
            if (!picture.hasAlphaChannel() && covered.rectCount() < MaxCoverRects) covered += r;
        }
        steps.push_back(std::move(step));
    }

    QPainter painter(&bitmap);
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const TVXDrawStep& step = *it;
        const TVXItem& item = *step.Item;
        // A failing item never stops the others.
        try {
            if (!step.PictureRect.isEmpty()) {
                const QImage& picture = item.Picture.Drawable();
                const QPoint origin(item.PosX, item.PosY);
                if (step.Whole) {
                    painter.drawImage(origin, picture);
                } else {
                    for (const QRect& r : step.Visible.intersected(step.PictureRect))
                        painter.drawImage(r.topLeft(), picture, r.translated(-origin));
                }
            }
            // An outline wholly outside is left out, which keeps the coordinates handed to the
            // painter small whatever the positions. Where it lies under opaque pictures higher
            // up, they cover it.
            if (!step.OutlineRect.isEmpty())
                VXDrawOutline(painter, item.PosX, item.PosY, item.Width, item.Height);
        } catch (...) {
        }
    }
}

// ---------------------------------------------------------------------------- TVXPreview

TVXPreview::TVXPreview(TVXSession& session, TVXItemSelection& selection, QWidget* parent)
    : TVXPaintBox(parent), FSession(session), FSelection(selection) {
    setObjectName(QStringLiteral("PaintBoxView"));
    OnPaint = [this](QPainter& canvas) { PaintBoxViewPaint(canvas); };
    OnMouseDown = [this](Qt::MouseButton b, int x, int y) { PaintBoxViewMouseDown(b, x, y); };
    OnMouseMove = [this](int x, int y) { PaintBoxViewMouseMove(x, y); };
    OnMouseUp = [this](Qt::MouseButton b, int x, int y) { PaintBoxViewMouseUp(b, x, y); };
    connect(&FSession, &TVXSession::PreviewInvalidated, this, [this] { update(); });
}

bool TVXPreview::HitTest(int x, int y, int& frameIndex, int& itemIndex) const {
    const auto& frames = FSession.Frames.List();
    for (qsizetype f = qsizetype(frames.size()) - 1; f >= 0; --f) {
        const TVXList* frame = frames[f];
        if (!frame->Visible) continue;
        const auto& items = frame->List();
        for (qsizetype i = qsizetype(items.size()) - 1; i >= 0; --i) {
            const TVXItem* item = items[i];
            if (!item->Visible) continue;
            if (item->PosX <= x && x <= qint64(item->PosX) + item->Width && item->PosY <= y &&
                y <= qint64(item->PosY) + item->Height) {
                frameIndex = int(f);
                itemIndex = int(i);
                return true;
            }
        }
    }
    return false;
}

std::vector<const TVXItem*> TVXPreview::SelectedItems() const {
    std::vector<const TVXItem*> result;
    if (FSession.CurFrame == nullptr) return result;
    const auto& items = FSession.CurFrame->List();
    const auto count = qsizetype(items.size());
    for (int row : FSelection.SelectedRows())
        if (row >= 0 && row < count) result.push_back(items[row]);
    std::sort(result.begin(), result.end());
    return result;
}

void TVXPreview::RenderViewBitmap() {
    if (ViewBitmap.size() != size() || ViewBitmap.format() != VXViewBitmapFormat)
        ViewBitmap = QImage(size(), VXViewBitmapFormat);
    if (ViewBitmap.isNull()) return;
    VXDrawPreview(ViewBitmap, FSession.DrawList, SelectedItems());
}

void TVXPreview::PaintBoxViewPaint(QPainter& canvas) {
    // A stale draw list is rebuilt and drawn in this same paint, so that no paint ever shows
    // what a stale list would.
    if (FSession.DrawListDirty) {
        FSession.DrawList = ComposeItemList(FSession.Frames);
        FSession.DrawListDirty = false;
    }
    RenderViewBitmap();
    if (!ViewBitmap.isNull()) canvas.drawImage(QPoint(0, 0), ViewBitmap);
}

void TVXPreview::PaintBoxViewMouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton) return;
    Dragging = false;
    FSession.ViewDirty = false;
    DragX = x;
    DragY = y;
    // The right button drags the selection as it is.
    if (button != Qt::RightButton) {
        int f = -1, i = -1;
        if (!HitTest(x, y, f, i)) {
            FSelection.ClearSelection();
            return;
        }
        FSession.SelectFrame(FSession.Frames.Frames(f));
        FSelection.SelectRow(i);
        if (button == Qt::MiddleButton) return;
    }
    Dragging = true;
}

void TVXPreview::PaintBoxViewMouseMove(int x, int y) {
    if (!Dragging || FSession.CurFrame == nullptr) return;
    FSession.MoveItemsBy(FSelection.SelectedRows(), qint64(x) - DragX, qint64(y) - DragY);
    DragX = x;
    DragY = y;
}

void TVXPreview::PaintBoxViewMouseUp(Qt::MouseButton, int, int) {
    if (!Dragging) return;
    FSession.ViewDirty = true;
    Dragging = false;
    // The X and Y columns show the new positions.
    FSession.RefreshItemList();
}
