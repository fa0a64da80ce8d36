#include "VXComposeView.h"

#include "VXPicItems.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstring>

namespace {

// Leaving out hidden parts pays only for large pictures: smaller ones are drawn whole and cover
// nothing, so that many small pictures cost no region work. The covered area also stops growing
// at a number of rectangles. Covering less only draws more.
constexpr qint64 MinCullArea = 64 * 64;
constexpr int MaxCoverRects = 256;

// What one entry of the draw list puts on the bitmap: its picture, either whole or only the part
// that no opaque picture higher in the stack covers, and its outline.
struct TVXDrawStep {
    const TVXItem* Item = nullptr;
    QRect PictureRect; // clipped to the bounds
    QRect OutlineRect; // clipped to the bounds; empty when not outlined
    bool Whole = true;
    QRegion Visible; // when not Whole: the part of picture and outline left to see
};

// The size of the item's picture in view pixels, before clipping.
QSize ZoomedSize(const TVXItem& item, const QImage& picture, const TVXViewMap& map) {
    return QSize(int(map.ViewX(qint64(item.PosX) + picture.width()) - map.ViewX(item.PosX)),
                 int(map.ViewY(qint64(item.PosY) + picture.height()) - map.ViewY(item.PosY)));
}

// Enlarging: each view pixel takes the picture pixel that it lies on.
void DrawEnlarged(QPainter& painter, const TVXItem& item, const QImage& picture, const QRect& r,
                  const TVXViewMap& map, TVXZoomCache& cache) {
    QImage& scratch = cache.Scratch(picture.format(), r.size());
    std::vector<int>& columns = cache.Columns();
    columns.resize(size_t(r.width()));
    for (int i = 0; i < r.width(); ++i)
        columns[size_t(i)] = int(map.PictureX(r.left() + i) - item.PosX);
    int lastRow = -1;
    for (int j = 0; j < r.height(); ++j) {
        const int row = int(map.PictureY(r.top() + j) - item.PosY);
        auto* out = reinterpret_cast<QRgb*>(scratch.scanLine(j));
        if (row == lastRow) {
            std::memcpy(out, scratch.constScanLine(j - 1), size_t(r.width()) * sizeof(QRgb));
            continue;
        }
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(row));
        for (int i = 0; i < r.width(); ++i)
            out[i] = in[columns[size_t(i)]];
        lastRow = row;
    }
    painter.drawImage(r.topLeft(), scratch, QRect(QPoint(0, 0), r.size()));
}

// The part of the item's picture that covers the view rectangle r (inside its picture rect).
void DrawPicturePart(QPainter& painter, const TVXItem& item, const QRect& r, const TVXViewMap& map,
                     TVXZoomCache& cache) {
    const QImage& picture = item.Picture.Drawable();
    const qint64 left = map.ViewX(item.PosX), top = map.ViewY(item.PosY);
    const QRect source(int(r.left() - left), int(r.top() - top), r.width(), r.height());
    const TVXZoom zoom = map.Zoom();
    if (zoom.Natural()) {
        painter.drawImage(r.topLeft(), picture, source);
    } else if (zoom.Magnifies()) {
        if (picture.depth() == 32)
            DrawEnlarged(painter, item, picture, r, map, cache);
        else
            DrawEnlarged(painter, item,
                         picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), r, map,
                         cache);
    } else {
        painter.drawImage(r.topLeft(), cache.Scaled(picture, ZoomedSize(item, picture, map)),
                          source);
    }
}

// The outline of the item's rectangle as far as it reaches into the bounds. Edges far outside
// are brought near them with the dots left in place, so that the coordinates handed to the
// painter stay small whatever the positions and the zoom.
void DrawItemOutline(QPainter& painter, const TVXItem& item, const QRect& bounds,
                     const TVXViewMap& map) {
    qint64 left = map.ViewX(item.PosX), top = map.ViewY(item.PosY);
    qint64 right = std::max(map.ViewX(qint64(item.PosX) + item.Width), left + 1);
    qint64 bottom = std::max(map.ViewY(qint64(item.PosY) + item.Height), top + 1);
    const auto pull = [](qint64 v, qint64 limit) { // v < limit: an even step towards it
        return v < limit ? v + (limit - v) / 2 * 2 : v;
    };
    left = pull(left, qint64(bounds.left()) - 2);
    top = pull(top, qint64(bounds.top()) - 2);
    right = std::min<qint64>(right, qint64(bounds.right()) + 3);
    bottom = std::min<qint64>(bottom, qint64(bounds.bottom()) + 3);
    VXDrawOutline(painter, int(left), int(top), int(right - left), int(bottom - top));
}

} // namespace

// ---------------------------------------------------------------------------- TVXZoomCache

const QImage& TVXZoomCache::Scaled(const QImage& picture, QSize size) {
    const QPair<qint64, qint64> key(picture.cacheKey(),
                                    (qint64(size.width()) << 32) | qint64(size.height()));
    auto it = FCopies.find(key);
    if (it == FCopies.end()) {
        const qint64 bytes = qint64(size.width()) * size.height() * 4;
        if (!FReserved.Add(bytes)) {
            DropUnused();
            if (!FReserved.Add(bytes)) {
                FUncounted = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                return FUncounted;
            }
        }
        TCopy copy;
        copy.Image = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        it = FCopies.insert(key, std::move(copy));
    }
    if (it->Generation != FGeneration) {
        it->Generation = FGeneration;
        ++FUsed;
    }
    return it->Image;
}

void TVXZoomCache::EndPaint() {
    FUncounted = QImage();
    if (FCopies.size() <= 2 * FUsed + 64) return;
    DropUnused();
}

void TVXZoomCache::DropUnused() {
    qint64 kept = 0;
    for (auto it = FCopies.begin(); it != FCopies.end();) {
        if (it->Generation == FGeneration) {
            kept += qint64(it->Image.width()) * it->Image.height() * 4;
            ++it;
        } else {
            it = FCopies.erase(it);
        }
    }
    FReserved.Resize(kept);
}

QImage& TVXZoomCache::Scratch(QImage::Format format, QSize size) {
    if (FScratch.format() != format || FScratch.width() < size.width() ||
        FScratch.height() < size.height())
        FScratch = QImage(size.expandedTo(FScratch.size()), format);
    return FScratch;
}

// ---------------------------------------------------------------------------- drawing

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

QRect VXItemRectIn(const TVXItem& item, const QRect& bounds, const TVXViewMap& map) {
    return map.ViewRect(item.PosX, item.PosY, item.Width, item.Height, bounds, true);
}

QRect VXPictureRectIn(const TVXItem& item, const QRect& bounds, const TVXViewMap& map) {
    const QImage& picture = item.Picture.Drawable();
    if (picture.isNull()) return {};
    return map.ViewRect(item.PosX, item.PosY, picture.width(), picture.height(), bounds);
}

void VXDrawItems(QPainter& painter, const QRect& bounds, std::span<TVXItem* const> items,
                 const TVXSelectedItems& selected, const TVXViewMap& map, TVXZoomCache& cache) {
    if (bounds.isEmpty()) return;
    // From the top of the stack down: what is left to see of each entry once the opaque pictures
    // above it are drawn. An entry with nothing left is not drawn at all.
    std::vector<TVXDrawStep> steps;
    steps.reserve(items.size());
    QRegion covered;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const TVXItem* item = *it;
        if (item == nullptr) continue;
        TVXDrawStep step;
        step.Item = item;
        step.PictureRect = VXPictureRectIn(*item, bounds, map);
        if (std::binary_search(selected.begin(), selected.end(), item))
            step.OutlineRect = VXItemRectIn(*item, bounds, map);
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
            if (!item->Picture.Drawable().hasAlphaChannel() && covered.rectCount() < MaxCoverRects)
                covered += r;
        }
        steps.push_back(std::move(step));
    }

    const bool clip = painter.device() == nullptr ||
                      bounds != QRect(0, 0, painter.device()->width(), painter.device()->height());
    if (clip) painter.setClipRect(bounds);
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const TVXDrawStep& step = *it;
        const TVXItem& item = *step.Item;
        try {
            if (!step.PictureRect.isEmpty()) {
                if (step.Whole) {
                    DrawPicturePart(painter, item, step.PictureRect, map, cache);
                } else {
                    for (const QRect& r : step.Visible.intersected(step.PictureRect))
                        DrawPicturePart(painter, item, r, map, cache);
                }
            }
            // Where the outline lies under opaque pictures higher up, they cover it.
            if (!step.OutlineRect.isEmpty()) DrawItemOutline(painter, item, bounds, map);
        } catch (...) {
        }
    }
    if (clip) painter.setClipping(false);
}

void VXDrawView(QImage& bitmap, const TVXDrawList& list, const TVXSelectedItems& selected,
                const TVXViewMap& map, TVXZoomCache& cache) {
    bitmap.fill(VXViewBackground);
    if (bitmap.isNull()) return;
    cache.BeginPaint();
    QPainter painter(&bitmap);
    VXDrawItems(painter, bitmap.rect(), list, selected, map, cache);
    painter.end();
    cache.EndPaint();
}

void VXDrawPreview(QImage& bitmap, const TVXDrawList& list, const TVXSelectedItems& selected) {
    TVXZoomCache cache;
    VXDrawView(bitmap, list, selected, TVXViewMap(), cache);
}
