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
    // the selected items where they are now. The first call of a drag draws the backdrop and the
    // overlay; when Rest noted the bitmap and nothing but the selected items' positions changed
    // since, it then only moves them, else it draws the whole view. So does every call after
    // anything but the positions of the selected items changed (the list, the selection, another
    // item's place, size or picture, the view, the bitmap). The other calls redraw only where
    // the selected items were at the last call and are now.
    void Draw(QImage& bitmap, const TVXDrawList& list, const TVXSelectedItems& selected,
              const TVXViewMap& map, TVXZoomCache& cache);
    // After a whole paint of `bitmap` at rest: frees the backdrop and the overlay and notes what
    // the bitmap shows.
    void Rest(const QImage& bitmap, const TVXDrawList& list, const TVXSelectedItems& selected,
              const TVXViewMap& map);
    // Frees everything and forgets the bitmap.
    void Clear() { *this = TVXDragCache{}; }

    // How many calls since the last Rest drew the backdrop and the overlay.
    int Preparations() const { return FPreparations; }
    // How many of those drew the whole view too.
    int WholeDraws() const { return FWholeDraws; }
    // Tiles where the overlay cannot stand for the pictures above, so that they are drawn one by
    // one there; known once a repaint reached the tile.
    qsizetype ComplexTiles() const;

    static constexpr int TileSize = 32;

private:
    struct TEntry {
        const TVXItem* Item = nullptr;
        qint32 X = 0, Y = 0, Width = 0, Height = 0;
        QSize Picture;         // the drawable's size
        qint64 PictureKey = 0; // the drawable's cache key
        bool Moving = false;
    };
    enum class TTile : quint8 { Unknown, Simple, Complex };

    // Whether the bitmap still shows the list as the entries note it, but for the positions of
    // the moving items and, unless `samePictures`, their pictures.
    bool Matches(const QImage& bitmap, const TVXDrawList& list, const TVXSelectedItems& selected,
                 const TVXViewMap& map, bool samePictures) const;
    void Note(const QImage& bitmap, const TVXDrawList& list, const TVXSelectedItems& selected,
              const TVXViewMap& map);
    // Draws the backdrop and the overlay for what the entries note.
    void Prepare(const TVXDrawList& list, TVXZoomCache& cache);
    // Where the moving items draw at the places the entries note: picture and outline.
    std::vector<QRect> MovingRects() const;
    // Draws the tiles that the rectangles reach again.
    void Redraw(QImage& bitmap, const std::vector<QRect>& rects, const TVXDrawList& list,
                TVXZoomCache& cache);
    void Classify(int tile, const TVXDrawList& list, TVXZoomCache& cache);
    QRect TileRect(int column, int row) const;

    std::vector<TEntry> FEntries;
    TVXSelectedItems FSelected;
    TVXViewMap FMap;
    QSize FSize;
    qint64 FBitmapKey = 0;          // the bitmap as the last call left it; 0 for none
    size_t FLow = 0;                // the first moving entry; below it lies the backdrop
    size_t FHigh = 0;               // after the last moving entry; from it on lies the overlay
    bool FPrepared = false;         // the backdrop and the overlay are there
    QImage FBackdrop;               // the background and the items below
    QImage FOverlay;                // the items above, premultiplied, over transparency
    std::vector<QRect> FAboveRects; // the view rects of the pictures above
    int FColumns = 0, FRows = 0;
    std::vector<TTile> FTiles;
    std::vector<std::vector<TVXItem*>> FTileItems; // complex tiles: the items above that reach in
    int FPreparations = 0;
    int FWholeDraws = 0;
};
