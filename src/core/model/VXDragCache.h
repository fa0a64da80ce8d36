#pragma once
// The repaint during a drag: what lies below the dragged items is drawn once into a backdrop and
// what lies above them once into an overlay, so that a repaint costs the same whatever the
// number of pictures below and above, and still equals a whole repaint pixel for pixel.
#include "VXComposeView.h"

#include <QImage>
#include <QRect>

#include <vector>

class TVXDragCache {
public:
    // Brings `bitmap` (VXViewBitmapFormat) to exactly what VXDrawView draws for the list with
    // the selected items where they are now. The first call, and every call after anything but
    // the positions of the selected items changed (the list, the selection, an item's place,
    // size or picture, the view, the bitmap), draws the whole view and prepares the cache; the
    // other calls redraw only where the selected items were at the last call and are now.
    void Draw(QImage& bitmap, const TVXDrawList& list, const TVXSelectedItems& selected,
              const TVXViewMap& map, TVXZoomCache& cache);
    // Frees the backdrop and the overlay.
    void Clear();

    // How many calls started over.
    int Preparations() const { return FPreparations; }
    // Tiles where the overlay cannot stand for the pictures above, so that they are drawn one by
    // one there; known once a repaint reached the tile.
    qsizetype ComplexTiles() const;

    static constexpr int TileSize = 32;

private:
    struct TEntry {
        const TVXItem* Item = nullptr;
        qint32 X = 0, Y = 0, Width = 0, Height = 0;
        qint64 Picture = 0; // the drawable's cache key
        bool Moving = false;
    };
    enum class TTile : quint8 { Unknown, Simple, Complex };

    bool Matches(const QImage& bitmap, const TVXDrawList& list, const TVXSelectedItems& selected,
                 const TVXViewMap& map) const;
    void Prepare(QImage& bitmap, const TVXDrawList& list, const TVXSelectedItems& selected,
                 const TVXViewMap& map, TVXZoomCache& cache);
    // Where the moving items draw now: picture and outline.
    std::vector<QRect> MovingRects(const TVXDrawList& list, const QRect& bounds) const;
    void Classify(int tile, const TVXDrawList& list, TVXZoomCache& cache);
    QRect TileRect(int column, int row) const;

    std::vector<TEntry> FEntries;
    TVXSelectedItems FSelected;
    TVXViewMap FMap;
    QSize FSize;
    qint64 FBitmapKey = 0; // the bitmap as the last call left it
    size_t FLow = 0;       // the first moving entry; below it lies the backdrop
    size_t FHigh = 0;      // after the last moving entry; from it on lies the overlay
    QImage FBackdrop;      // the background and the items below
    QImage FOverlay;       // the items above, premultiplied, over transparency
    std::vector<QRect> FAboveRects; // the view rects of the pictures above
    int FColumns = 0, FRows = 0;
    std::vector<TTile> FTiles;
    std::vector<std::vector<TVXItem*>> FTileItems; // complex tiles: the items above that reach in
    std::vector<QRect> FLastRects;
    int FPreparations = 0;
};
