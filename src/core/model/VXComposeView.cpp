#include "VXComposeView.h"

#include "VXPicItems.h"

#include <QPainter>
#include <QRegion>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace {

// Where a picture part gets its scaled copy and its scratch space: from the cache, which makes
// what is missing (one thread), or, in a band, from copies the cache kept before the bands
// started, with scratch space of the band's own.
class TVXPartTools {
public:
    explicit TVXPartTools(TVXZoomCache& cache) : FCache(&cache), FKept(&cache) {}
    explicit TVXPartTools(const TVXZoomCache& kept) : FKept(&kept) {}

    const QImage& Scaled(const QImage& picture, QSize size) {
        if (FCache) return FCache->Scaled(picture, size);
        if (const QImage* copy = FKept->Find(picture, size)) return *copy;
        // Not kept beforehand: made for this drawing alone.
        FLocal = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return FLocal;
    }
    QImage& Scratch(QImage::Format format, QSize size) {
        if (FCache) return FCache->Scratch(format, size);
        if (FScratch.format() != format || FScratch.width() < size.width() ||
            FScratch.height() < size.height())
            FScratch = QImage(size.expandedTo(FScratch.size()), format);
        return FScratch;
    }
    std::vector<int>& Columns() { return FCache ? FCache->Columns() : FColumns; }

private:
    TVXZoomCache* FCache = nullptr;
    const TVXZoomCache* FKept = nullptr;
    QImage FLocal;
    QImage FScratch;
    std::vector<int> FColumns;
};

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
                  const TVXViewMap& map, TVXPartTools& cache) {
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
                     TVXPartTools& cache) {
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

const QImage* TVXZoomCache::KeptCopy(const QImage& picture, QSize size) {
    const QPair<qint64, qint64> key(picture.cacheKey(),
                                    (qint64(size.width()) << 32) | qint64(size.height()));
    auto it = FCopies.find(key);
    if (it == FCopies.end()) {
        const qint64 bytes = qint64(size.width()) * size.height() * 4;
        if (!FReserved.Add(bytes)) {
            DropUnused();
            if (!FReserved.Add(bytes)) return nullptr;
        }
        TCopy copy;
        copy.Image = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        it = FCopies.insert(key, std::move(copy));
    }
    if (it->Generation != FGeneration) {
        it->Generation = FGeneration;
        ++FUsed;
    }
    return &it->Image;
}

const QImage& TVXZoomCache::Scaled(const QImage& picture, QSize size) {
    if (const QImage* copy = KeptCopy(picture, size)) return *copy;
    FUncounted = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return FUncounted;
}

bool TVXZoomCache::Keep(const QImage& picture, QSize size) {
    return KeptCopy(picture, size) != nullptr;
}

const QImage* TVXZoomCache::Find(const QImage& picture, QSize size) const {
    const auto it = FCopies.constFind(
        QPair<qint64, qint64>(picture.cacheKey(), (qint64(size.width()) << 32) | size.height()));
    return it == FCopies.cend() ? nullptr : &it->Image;
}

void TVXZoomCache::KeepOpaque(std::span<const QImage* const> images, int threads) {
    std::vector<const QImage*> missing;
    QSet<qint64> asked;
    for (const QImage* image : images) {
        auto it = FOpaque.find(image->cacheKey());
        if (it != FOpaque.end()) {
            it->Generation = FGeneration;
        } else if (!asked.contains(image->cacheKey())) {
            asked.insert(image->cacheKey());
            missing.push_back(image);
        }
    }
    if (missing.empty()) return;
    std::vector<std::shared_ptr<TVXOpaqueBits>> made(missing.size());
    VXRunOnBandThreads(threads, int(missing.size()), [&](int i) {
        made[size_t(i)] = std::make_shared<TVXOpaqueBits>(VXFindOpaque(*missing[size_t(i)]));
    });
    for (size_t i = 0; i < missing.size(); ++i)
        if (made[i] && FOpaqueReserved.Add(made[i]->Bytes()))
            FOpaque.insert(missing[i]->cacheKey(), TOpaque{std::move(made[i]), FGeneration});
}

const TVXOpaqueBits* TVXZoomCache::Opaque(const QImage& image) const {
    const auto it = FOpaque.constFind(image.cacheKey());
    return it == FOpaque.cend() ? nullptr : it->Bits.get();
}

void TVXZoomCache::EndPaint() {
    FUncounted = QImage();
    qsizetype used = 0;
    for (const TOpaque& o : FOpaque)
        used += o.Generation == FGeneration;
    if (FOpaque.size() > 2 * used + 64) {
        qint64 kept = 0;
        for (auto it = FOpaque.begin(); it != FOpaque.end();) {
            if (it->Generation == FGeneration) {
                kept += it->Bits->Bytes();
                ++it;
            } else {
                it = FOpaque.erase(it);
            }
        }
        FOpaqueReserved.Resize(kept);
    }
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

namespace {

void DrawItemsWith(QPainter& painter, const QRect& bounds, std::span<TVXItem* const> items,
                   const TVXSelectedItems& selected, const TVXViewMap& map, TVXPartTools& cache) {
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

// Below this many pixels one thread draws the whole bitmap.
constexpr qint64 MinBandedPixels = 256 * 256;

bool RowFormat(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

// The draw list as the rows draw it. Every picture is made drawable, and below 100 % its scaled
// copy made and kept, here on one thread, with the opaque pixels of each image drawn with
// alpha: the rows only read them. False when a copy does not fit the budget or an image is of
// a format the rows do not blend; the painter then draws it all, making such copies one at a
// time.
enum class TVXWay { Painter, Bands, Rows };
constexpr qsizetype MaxRowEntries = 2000;

// Below 100 %, the scaled copy of every picture drawn made and kept ahead of the bands, which
// only read them; false when one does not fit the budget (one thread then draws it all, making
// such copies one at a time).
bool KeepCopies(std::span<TVXItem* const> list, const QRect& bounds, const TVXViewMap& map,
                TVXZoomCache& cache) {
    for (const TVXItem* item : list) {
        if (item == nullptr) continue;
        const QImage& picture = item->Picture.Drawable();
        if (picture.isNull() || VXPictureRectIn(*item, bounds, map).isEmpty()) continue;
        if (!cache.Keep(picture, ZoomedSize(*item, picture, map))) return false;
    }
    return true;
}

TVXWay PrepareRows(std::span<TVXItem* const> list, const QRect& bounds,
                   const TVXSelectedItems& selected, const TVXViewMap& map, TVXZoomCache& cache,
                   int threads, std::vector<TVXRowItem>& rows, std::vector<int>& columns) {
    const TVXZoom zoom = map.Zoom();
    const bool reduces = !zoom.Natural() && !zoom.Magnifies();
    // Rows pay where large pictures with alpha lie deep on each other, hiding one another with
    // their opaque parts; the painter draws many small pictures, and opaque ones that its
    // regions leave out whole, faster. Told from the pictures' areas before anything is made.
    if (cache.DrawWay() != TVXDrawWay::Rows) {
        // Each row walks every entry that reaches into its band: thousands of pictures are left
        // to the painter without even weighing their areas.
        bool pays = qsizetype(list.size()) <= MaxRowEntries;
        qint64 alphaArea = 0, opaqueArea = 0;
        for (const TVXItem* item : pays ? list : list.first(0)) {
            if (item == nullptr) continue;
            const QRect r = VXPictureRectIn(*item, bounds, map);
            const qint64 area = qint64(r.width()) * r.height();
            if (item->Picture.Drawable().format() == QImage::Format_RGB32)
                opaqueArea += area;
            else if (area >= MinCullArea)
                alphaArea += area;
        }
        const qint64 bitmapArea = qint64(bounds.width()) * bounds.height();
        pays = pays && alphaArea >= 2 * bitmapArea && alphaArea >= 2 * opaqueArea;
        if (cache.DrawWay() == TVXDrawWay::Painter || !pays)
            return reduces && !KeepCopies(list, bounds, map, cache) ? TVXWay::Painter
                                                                    : TVXWay::Bands;
    }
    std::vector<const TVXItem*> items;
    rows.clear();
    for (const TVXItem* item : list) {
        if (item == nullptr) continue;
        const QImage& picture = item->Picture.Drawable();
        TVXRowItem row;
        row.Rect = VXPictureRectIn(*item, bounds, map);
        row.Outlined = std::binary_search(selected.begin(), selected.end(), item) &&
                       !VXItemRectIn(*item, bounds, map).isEmpty();
        if (row.Rect.isEmpty() && !row.Outlined) continue;
        row.Left = map.ViewX(item->PosX);
        row.Top = map.ViewY(item->PosY);
        row.PosX = item->PosX;
        row.PosY = item->PosY;
        if (!row.Rect.isEmpty()) {
            if (reduces && !cache.Keep(picture, ZoomedSize(*item, picture, map)))
                return TVXWay::Painter;
            row.Image = &picture;
        }
        if (row.Outlined) {
            row.OutLeft = row.Left;
            row.OutTop = row.Top;
            row.OutRight = std::max(map.ViewX(qint64(item->PosX) + item->Width), row.Left + 1);
            row.OutBottom = std::max(map.ViewY(qint64(item->PosY) + item->Height), row.Top + 1);
        }
        rows.push_back(row);
        items.push_back(item);
    }
    // Copies and opaque pixels are looked up once all are made: the cache's tables move as they
    // grow. Enlarged, each entry gets the picture column of each of its view columns.
    std::vector<qsizetype> firstColumn(rows.size(), -1);
    std::vector<const QImage*> withAlpha;
    for (size_t i = 0; i < rows.size(); ++i) {
        TVXRowItem& row = rows[i];
        if (row.Image == nullptr) continue;
        if (reduces) row.Image = cache.Find(*row.Image, ZoomedSize(*items[i], *row.Image, map));
        if (row.Image == nullptr) return TVXWay::Painter;
        if (!RowFormat(*row.Image)) return TVXWay::Bands;
        if (row.Image->format() != QImage::Format_RGB32) withAlpha.push_back(row.Image);
        if (zoom.Magnifies()) {
            firstColumn[i] = qsizetype(columns.size());
            for (int x = row.Rect.left(); x <= row.Rect.right(); ++x)
                columns.push_back(int(map.PictureX(x) - row.PosX));
        }
    }
    cache.KeepOpaque(withAlpha, threads);
    for (size_t i = 0; i < rows.size(); ++i) {
        TVXRowItem& row = rows[i];
        if (row.Image != nullptr && row.Image->format() != QImage::Format_RGB32)
            row.Opaque = cache.Opaque(*row.Image);
        if (firstColumn[i] >= 0) row.Columns = columns.data() + firstColumn[i];
    }
    return TVXWay::Rows;
}

// The background and the items in bands of whole rows, each an image over the bitmap's own rows
// drawn by the painter with the view moved down by the band's top. Rows stay whole, so every
// span is blended as one thread blends it, and the outlines' dots are placed from each item's
// own corner.
void DrawBands(QImage& bitmap, QRgb fill, std::span<TVXItem* const> list,
               const TVXSelectedItems& selected, const TVXViewMap& map, const TVXZoomCache& cache,
               int threads) {
    const int width = bitmap.width(), height = bitmap.height();
    threads = std::clamp(threads, 1, 8);
    // A few bands a thread, so that a thread done early takes another.
    const int rowsPerBand = std::max(2, (height + 4 * threads - 1) / (4 * threads));
    const int bands = (height + rowsPerBand - 1) / rowsPerBand;
    uchar* const bits = bitmap.bits();
    const qsizetype stride = bitmap.bytesPerLine();
    const QImage::Format format = bitmap.format();
    VXRunOnBandThreads(threads, bands, [&](int b) {
        TVXPartTools tools(cache);
        const int top = b * rowsPerBand;
        QImage band(bits + qsizetype(top) * stride, width, std::min(rowsPerBand, height - top),
                    stride, format);
        band.fill(fill);
        TVXViewMap bandMap = map;
        bandMap.ScrollY += top;
        QPainter painter(&band);
        DrawItemsWith(painter, band.rect(), list, selected, bandMap, tools);
    });
}

} // namespace

void VXDrawItems(QPainter& painter, const QRect& bounds, std::span<TVXItem* const> items,
                 const TVXSelectedItems& selected, const TVXViewMap& map, TVXZoomCache& cache) {
    TVXPartTools tools(cache);
    DrawItemsWith(painter, bounds, items, selected, map, tools);
}

void VXFillAndDrawItems(QImage& image, QRgb fill, std::span<TVXItem* const> items,
                        const TVXSelectedItems& selected, const TVXViewMap& map,
                        TVXZoomCache& cache, int threads) {
    if (image.isNull()) return;
    const bool machine = threads <= 0;
    if (machine) threads = QThread::idealThreadCount();
    if (machine && qint64(image.width()) * image.height() < MinBandedPixels) threads = 1;
    std::vector<TVXRowItem> rows;
    std::vector<int> columns;
    const TVXWay way =
        PrepareRows(items, image.rect(), selected, map, cache, threads, rows, columns);
    if (way == TVXWay::Rows && RowFormat(image)) {
        VXDrawRows(image, fill, rows, map, threads);
    } else if (way != TVXWay::Painter && threads > 1 && image.height() >= 4) {
        DrawBands(image, fill, items, selected, map, cache, threads);
    } else {
        image.fill(fill);
        QPainter painter(&image);
        VXDrawItems(painter, image.rect(), items, selected, map, cache);
        painter.end();
    }
}

void VXDrawView(QImage& bitmap, const TVXDrawList& list, const TVXSelectedItems& selected,
                const TVXViewMap& map, TVXZoomCache& cache, int threads) {
    if (bitmap.isNull()) return;
    cache.BeginPaint();
    VXFillAndDrawItems(bitmap, VXViewBackground, list, selected, map, cache, threads);
    cache.EndPaint();
}

void VXDrawPreview(QImage& bitmap, const TVXDrawList& list, const TVXSelectedItems& selected) {
    TVXZoomCache cache;
    VXDrawView(bitmap, list, selected, TVXViewMap(), cache);
}
