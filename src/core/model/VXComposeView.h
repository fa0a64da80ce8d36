#pragma once
// Drawing the draw list into the preview's bitmap at any zoom and scroll position: the pictures
// at their zoomed places, the selected ones outlined, over the background.
#include "VXCompose.h"
#include "VXComposeRows.h"
#include "VXPicBudget.h"
#include "VXZoom.h"

#include <QHash>
#include <QImage>
#include <QRect>

#include <memory>
#include <span>
#include <vector>

class QPainter;
class TVXItem;

// Format of the off-screen bitmap: opaque, so that copying it to the screen is a plain copy.
inline constexpr QImage::Format VXViewBitmapFormat = QImage::Format_RGB32;

// Background of the preview (0x00A4A0A0) and the colour of the selection outline (0x00FF0000).
inline constexpr QRgb VXViewBackground = 0xFFA0A0A4u;
inline constexpr QRgb VXSelectionOutline = 0xFF0000FFu;

// The outlined items, sorted by address.
using TVXSelectedItems = std::vector<const TVXItem*>;

// What drawing at a zoom keeps between paints: smoothly scaled-down copies of pictures, made once
// per picture and size, so that a paint below 100 % never scales a whole picture again; and the
// scratch image that pixels are enlarged into. Copies follow the pictures' contents (a picture
// that changes gets new copies); the ones no paint used lately are dropped.
// Scaled copies count against the one picture budget with the decoded pictures: a copy that does
// not fit is made for the one drawing and not kept.
// How a whole repaint is drawn: chosen for each paint (rows where large pictures with alpha
// lie deep on each other, else the painter in bands), or always one of them (tests,
// benchmarks). Either gives the same pixels.
enum class TVXDrawWay { Choose, Painter, Rows };

class TVXZoomCache {
public:
    TVXDrawWay DrawWay() const { return FWay; }
    void SetDrawWay(TVXDrawWay way) { FWay = way; }
    // The picture scaled to `size`.
    const QImage& Scaled(const QImage& picture, QSize size);
    // The same made and kept ahead of a paint on several threads, which then only read it
    // (Find); false when the copy does not fit the budget.
    bool Keep(const QImage& picture, QSize size);
    // A copy kept, null when none; safe from several threads while nothing else changes the
    // cache.
    const QImage* Find(const QImage& picture, QSize size) const;
    // Which pixels of drawn images with alpha are opaque (what lies below them is not drawn),
    // made for those that lack them, on several threads; kept and dropped as the copies are.
    // An image whose bits do not fit the budget has none (all of it is drawn over what is
    // below).
    void KeepOpaque(std::span<const QImage* const> images, int threads);
    // The bits kept for an image, null when none.
    const TVXOpaqueBits* Opaque(const QImage& image) const;
    // A paint that draws every visible item starts and ends: copies left unused by a whole paint
    // are dropped once they outnumber the used ones.
    void BeginPaint() {
        ++FGeneration;
        FUsed = 0;
    }
    void EndPaint();
    qsizetype Count() const { return FCopies.size(); }
    qsizetype OpaqueCount() const { return FOpaque.size(); }
    void Clear() {
        FCopies.clear();
        FReserved.Release();
        FOpaque.clear();
        FOpaqueReserved.Release();
    }
    // Bytes of the copies kept, as the budget counts them.
    qint64 Bytes() const { return FReserved.Bytes(); }
    // An image of the format with room for `size`, its contents undefined.
    QImage& Scratch(QImage::Format format, QSize size);
    std::vector<int>& Columns() { return FColumns; }

private:
    struct TCopy {
        QImage Image;
        quint64 Generation = 0;
    };
    void DropUnused();
    // The kept copy, made when missing; null when it does not fit the budget.
    const QImage* KeptCopy(const QImage& picture, QSize size);

    struct TOpaque {
        std::shared_ptr<const TVXOpaqueBits> Bits; // stays in place while the hash grows
        quint64 Generation = 0;
    };

    QHash<QPair<qint64, qint64>, TCopy> FCopies; // (picture's cache key, width << 32 | height)
    TVXMemReservation FReserved;                 // the copies' bytes
    QHash<qint64, TOpaque> FOpaque;              // by image's cache key
    TVXMemReservation FOpaqueReserved;
    QImage FUncounted; // the last copy that did not fit
    quint64 FGeneration = 0;
    qsizetype FUsed = 0;
    QImage FScratch;
    std::vector<int> FColumns;
    TVXDrawWay FWay = TVXDrawWay::Choose;
};

// Draws the items in order onto the painter's device, whose pixels are view pixels, changing
// only pixels inside `bounds`: each picture at its zoomed place (enlarged pixel by pixel at 100 %
// and above, from a smoothly scaled copy below, left out when it shrinks to nothing), then, for a
// selected item, its outline. Pictures higher in the stack cover the outlines below them. What
// opaque pictures higher up hide is not drawn; that never changes a pixel. A failing item never
// stops the others.
void VXDrawItems(QPainter& painter, const QRect& bounds, std::span<TVXItem* const> items,
                 const TVXSelectedItems& selected, const TVXViewMap& map, TVXZoomCache& cache);

// The image filled with `fill`, then the items over it, in bands on several threads as
// VXDrawView draws them (the drag cache's backdrop and overlay).
void VXFillAndDrawItems(QImage& image, QRgb fill, std::span<TVXItem* const> items,
                        const TVXSelectedItems& selected, const TVXViewMap& map,
                        TVXZoomCache& cache, int threads = 0);

// The whole bitmap: the background, then the items. A bitmap of some size is drawn in
// horizontal bands on `threads` threads (0: as many as the machine has, up to 8; 1: this thread
// alone), each band with the same pixels that one thread draws.
void VXDrawView(QImage& bitmap, const TVXDrawList& list, const TVXSelectedItems& selected,
                const TVXViewMap& map, TVXZoomCache& cache, int threads = 0);

// The same at 100 % scrolled to the origin.
void VXDrawPreview(QImage& bitmap, const TVXDrawList& list, const TVXSelectedItems& selected);

// The dotted one-pixel outline along the outermost pixels of the rectangle from (x, y) to
// (x + width, y + height), right and bottom limits excluded: every other pixel, starting with the
// top-left corner.
void VXDrawOutline(QPainter& painter, int x, int y, int width, int height);

// The view pixels that an item's rectangle (its position and last known size) covers, clipped to
// `bounds`; empty when the item lies wholly outside or has no size. An item with a size keeps at
// least one pixel at any zoom.
QRect VXItemRectIn(const TVXItem& item, const QRect& bounds, const TVXViewMap& map = {});

// The view pixels that the item's picture covers, clipped to `bounds`; empty without a picture
// or when it shrinks to nothing.
QRect VXPictureRectIn(const TVXItem& item, const QRect& bounds, const TVXViewMap& map);
