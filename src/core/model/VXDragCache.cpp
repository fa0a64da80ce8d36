/*
 * Repaints the view while selected items are dragged, touching only the tiles they leave or enter.
 * Rest records what a finished bitmap shows; Draw compares that record with the current list
 * through Matches, then either redraws the whole view or gathers the old and new places of the
 * moving items and hands them to Redraw. Redraw builds each dirty tile from three layers: the
 * backdrop, the items from FLow up to FHigh drawn live, and the overlay or the pictures above. All
 * of this rests on the entries written by Note and on FBitmapKey, which has to be taken after the
 * last stroke on the bitmap.
 */
#include "VXDragCache.h"

#include "VXPicItems.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <span>

// Why the overlay is exact where it is used: drawing a premultiplied pixel s over d gives
// s + d * (255 - alpha(s)) / 255, rounded. Over one pixel the overlay holds that same s, so it
// gives the same; after an opaque pixel the result no longer depends on what lies below, and the
// overlay holds that result, opaque. Only where two or more translucent pixels lie above the
// dragged items with no opaque one over them would the rounding of the composite differ from
// drawing them one by one; such tiles ("complex") draw the pictures above one by one.

namespace {

// Qt changes the cache key when an image is altered, so equal keys mean unchanged pixels. An item
// with no drawable gets 0.
qint64 PictureKey(const TVXItem& item) {
    const QImage& picture = item.Picture.Drawable();
    return picture.isNull() ? 0 : picture.cacheKey();
}

// The binary search needs the selection sorted by pointer; an unsorted one would miss items.
bool IsSelected(const TVXSelectedItems& selected, const TVXItem* item) {
    return std::binary_search(selected.begin(), selected.end(), item);
}

} // namespace

// Tiles still Unknown are not counted, so the number can grow as a drag reaches new tiles.
qsizetype TVXDragCache::ComplexTiles() const {
    return std::count(FTiles.begin(), FTiles.end(), TTile::Complex);
}

// Clipped to the view, so the last column and row may be narrower: in a view 100 wide, column 3
// starts at 96 and is 4 wide.
QRect TVXDragCache::TileRect(int column, int row) const {
    return QRect(column * TileSize, row * TileSize, TileSize, TileSize)
        .intersected(QRect(QPoint(0, 0), FSize));
}

bool TVXDragCache::Matches(const QImage& bitmap, const TVXDrawList& list,
                           const TVXSelectedItems& selected, const TVXViewMap& map,
                           bool samePictures) const {
    // The cache key exposes a bitmap that was replaced or painted on by someone else since the
    // last call; patching tiles of such a bitmap would leave foreign pixels around them.
    if (FBitmapKey == 0 || bitmap.cacheKey() != FBitmapKey || FEntries.size() != list.size() ||
        !(map == FMap) || bitmap.size() != FSize || bitmap.format() != VXViewBitmapFormat ||
        selected != FSelected)
        return false;
    for (size_t i = 0; i < list.size(); ++i) {
        const TEntry& e = FEntries[i];
        const TVXItem* item = list[i];
        if (e.Item != item) return false;
        // Without samePictures a moving item needs only to be the same object at the same index,
        // because its old and new areas are redrawn anyway.
        if (item == nullptr || (e.Moving && !samePictures)) continue;
        const QImage& picture = item->Picture.Drawable();
        if (e.Width != item->Width || e.Height != item->Height || e.Picture != picture.size() ||
            e.PictureKey != PictureKey(*item))
            return false;
        if (!e.Moving && (e.X != item->PosX || e.Y != item->PosY)) return false;
    }
    return true;
}

// Overwrites the old positions, so MovingRects must be called first by whoever still needs them.
// FBitmapKey is left to the caller, since the bitmap may yet be painted on.
void TVXDragCache::Note(const QImage& bitmap, const TVXDrawList& list,
                        const TVXSelectedItems& selected, const TVXViewMap& map) {
    if (selected != FSelected) FSelected = selected;
    FMap = map;
    FSize = bitmap.size();
    FEntries.resize(list.size());
    // With nothing moving both stay at the list's end: all items fall into the backdrop and no
    // overlay is made. With items 2 and 5 of 8 moving, FLow is 2 and FHigh 6, so the unmoved items
    // 3 and 4 are drawn live between them.
    FLow = FHigh = list.size();
    for (size_t i = 0; i < list.size(); ++i) {
        const TVXItem* item = list[i];
        TEntry& e = FEntries[i];
        e = TEntry{};
        e.Item = item;
        if (item == nullptr) continue;
        e.X = item->PosX;
        e.Y = item->PosY;
        e.Width = item->Width;
        e.Height = item->Height;
        e.Picture = item->Picture.Drawable().size();
        e.PictureKey = PictureKey(*item);
        e.Moving = IsSelected(selected, item);
        if (e.Moving) {
            FLow = std::min(FLow, i);
            FHigh = i + 1;
        }
    }
}

// Clearing resets the counters as well. After a null bitmap the key stays 0, which makes the next
// Draw paint the whole view.
void TVXDragCache::Rest(const QImage& bitmap, const TVXDrawList& list,
                        const TVXSelectedItems& selected, const TVXViewMap& map) {
    Clear();
    if (bitmap.isNull()) return;
    Note(bitmap, list, selected, map);
    FBitmapKey = bitmap.cacheKey();
}

// Needs a preceding Note, which sets the size, the map and the split at FLow and FHigh.
void TVXDragCache::Prepare(const TVXDrawList& list, TVXZoomCache& cache) {
    const std::span<TVXItem* const> all(list);
    const QRect bounds(QPoint(0, 0), FSize);
    // The first frame of a drag draws everything once: on the machine's cores.
    FBackdrop = QImage(FSize, VXViewBitmapFormat);
    VXFillAndDrawItems(FBackdrop, VXViewBackground, all.first(FLow), FSelected, FMap, cache);

    FOverlay = QImage();
    FAboveRects.clear();
    if (FHigh < list.size()) {
        FOverlay = QImage(FSize, QImage::Format_ARGB32_Premultiplied);
        VXFillAndDrawItems(FOverlay, 0, all.subspan(FHigh), FSelected, FMap, cache);
        FAboveRects.reserve(list.size() - FHigh);
        for (size_t i = FHigh; i < list.size(); ++i)
            FAboveRects.push_back(list[i] ? VXPictureRectIn(*list[i], bounds, FMap) : QRect());
    }
    // Rounded up so that a partial tile at the edge counts: a width of 100 gives (100 + 31) / 32 =
    // 4 columns.
    FColumns = (FSize.width() + TileSize - 1) / TileSize;
    FRows = (FSize.height() + TileSize - 1) / TileSize;
    FTiles.assign(size_t(FColumns) * size_t(FRows), TTile::Unknown);
    FTileItems.assign(FTiles.size(), {});
    FPrepared = true;
    ++FPreparations;
}

// Gives the places held in the entries, so the same call yields the old places before Note and the
// new ones after it.
std::vector<QRect> TVXDragCache::MovingRects() const {
    std::vector<QRect> rects;
    const QRect bounds(QPoint(0, 0), FSize);
    for (size_t i = FLow; i < FHigh; ++i) {
        const TEntry& e = FEntries[i];
        if (!e.Moving) continue;
        const QRect r = FMap.ViewRect(e.X, e.Y, e.Picture.width(), e.Picture.height(), bounds) |
                        FMap.ViewRect(e.X, e.Y, e.Width, e.Height, bounds, true);
        // Redraw would mark a tile even for a null rectangle, as -1 / 32 is 0 in C++; empty ones
        // are dropped here.
        if (!r.isEmpty()) rects.push_back(r);
    }
    return rects;
}

// Run when a repaint first reaches the tile; the result holds until the next Prepare, as the items
// above do not change before then.
void TVXDragCache::Classify(int tile, const TVXDrawList& list, TVXZoomCache& cache) {
    const QRect rect = TileRect(tile % FColumns, tile / FColumns);
    std::vector<TVXItem*> above;
    for (size_t i = 0; i < FAboveRects.size(); ++i)
        if (FAboveRects[i].intersects(rect)) above.push_back(list[FHigh + i]);
    TTile result = TTile::Simple;
    // A single picture puts at most one pixel on any spot, so the overlay is exact without looking
    // further.
    if (above.size() >= 2) {
        // Per pixel: 0 nothing drawn yet, 1 one translucent pixel, 2 more, 3 an opaque one.
        std::array<quint8, TileSize * TileSize> state{};
        QImage pixels(rect.size(), QImage::Format_ARGB32_Premultiplied);
        for (TVXItem* item : above) {
            const QRect part = VXPictureRectIn(*item, rect, FMap);
            const bool opaque = !item->Picture.Drawable().hasAlphaChannel();
            if (!opaque) {
                // The item's own pixels as it draws them, alone.
                pixels.fill(0);
                QPainter painter(&pixels);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.translate(-rect.topLeft());
                VXDrawItems(painter, part, std::span<TVXItem* const>(&item, 1), {}, FMap, cache);
            }
            for (int y = part.top(); y <= part.bottom(); ++y) {
                const int ty = y - rect.top();
                const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(ty));
                for (int x = part.left(); x <= part.right(); ++x) {
                    const int tx = x - rect.left();
                    quint8& s = state[size_t(ty * TileSize + tx)];
                    // The order of the test matters: for an opaque item `pixels` was not drawn, so
                    // its contents must not be read. Two translucent pixels give 1, then 2; an
                    // opaque one on top makes it 3, and translucent ones after that leave it at 3.
                    if (opaque || qAlpha(line[tx]) == 255)
                        s = 3;
                    else if (line[tx] != 0 && s < 2)
                        ++s;
                }
            }
        }
        if (std::find(state.begin(), state.end(), quint8(2)) != state.end()) {
            result = TTile::Complex;
            FTileItems[size_t(tile)] = std::move(above);
        }
    }
    FTiles[size_t(tile)] = result;
}

void TVXDragCache::Draw(QImage& bitmap, const TVXDrawList& list, const TVXSelectedItems& selected,
                        const TVXViewMap& map, TVXZoomCache& cache) {
    if (bitmap.isNull()) return;
    std::vector<QRect> rects;
    if (FPrepared && Matches(bitmap, list, selected, map, false)) {
        // Taken before Note replaces the entries: these are the places the items have to be wiped
        // from.
        rects = MovingRects();
    } else {
        // From a noted rest only the moving items go; otherwise the whole view is drawn.
        const bool fromRest = !FPrepared && Matches(bitmap, list, selected, map, true);
        if (fromRest) {
            rects = MovingRects();
        } else {
            VXDrawView(bitmap, list, selected, map, cache);
            ++FWholeDraws;
        }
        Note(bitmap, list, selected, map);
        Prepare(list, cache);
        if (!fromRest) {
            // The whole view already shows the items where they are now, so no tiles are left to
            // redraw.
            FBitmapKey = bitmap.cacheKey();
            return;
        }
    }
    Note(bitmap, list, selected, map);
    const std::vector<QRect> now = MovingRects();
    rects.insert(rects.end(), now.begin(), now.end());
    Redraw(bitmap, rects, list, cache);
    FBitmapKey = bitmap.cacheKey();
}

// The rectangles become tile indexes without clamping, so they must lie inside the view. One
// spanning x from 30 to 70 marks columns 0 to 2.
void TVXDragCache::Redraw(QImage& bitmap, const std::vector<QRect>& rects, const TVXDrawList& list,
                          TVXZoomCache& cache) {
    std::vector<char> dirty(FTiles.size(), 0);
    for (const QRect& r : rects)
        for (int row = r.top() / TileSize; row <= r.bottom() / TileSize; ++row)
            for (int col = r.left() / TileSize; col <= r.right() / TileSize; ++col)
                dirty[size_t(row * FColumns + col)] = 1;
    const std::span<TVXItem* const> middle =
        std::span<TVXItem* const>(list).subspan(FLow, FHigh - FLow);
    QPainter painter(&bitmap);
    for (int row = 0; row < FRows; ++row) {
        for (int col = 0; col < FColumns;) {
            if (!dirty[size_t(row * FColumns + col)]) {
                ++col;
                continue;
            }
            // Neighbouring dirty tiles of a row are joined into one run, which saves a round of
            // drawing calls per tile.
            int end = col;
            while (end < FColumns && dirty[size_t(row * FColumns + end)])
                ++end;
            const QRect run = TileRect(col, row) | TileRect(end - 1, row);
            // Wipes the old pixels, so it has to come before the middle items and whatever lies
            // above them.
            painter.drawImage(run.topLeft(), FBackdrop, run);
            VXDrawItems(painter, run, middle, FSelected, FMap, cache);
            // Above: the overlay over runs of simple tiles, the pictures themselves elsewhere.
            for (int c = col; !FOverlay.isNull() && c < end;) {
                const int tile = row * FColumns + c;
                if (FTiles[size_t(tile)] == TTile::Unknown) Classify(tile, list, cache);
                if (FTiles[size_t(tile)] == TTile::Complex) {
                    VXDrawItems(painter, TileRect(c, row), FTileItems[size_t(tile)], {}, FMap,
                                cache);
                    ++c;
                    continue;
                }
                int stop = c + 1;
                // Grows the stretch of simple tiles until the run ends or a complex tile turns up,
                // which the next pass of the loop then draws picture by picture.
                while (stop < end) {
                    const int next = row * FColumns + stop;
                    if (FTiles[size_t(next)] == TTile::Unknown) Classify(next, list, cache);
                    if (FTiles[size_t(next)] != TTile::Simple) break;
                    ++stop;
                }
                const QRect simple = TileRect(c, row) | TileRect(stop - 1, row);
                painter.drawImage(simple.topLeft(), FOverlay, simple);
                c = stop;
            }
            col = end;
        }
    }
    painter.end();
}
