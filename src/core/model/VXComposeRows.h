#pragma once
// The whole repaint row by row: each row of the bitmap walks the pictures from the top of the
// stack down, keeping which of its pixels an opaque pixel above already decides, so that what
// lies below is neither read nor blended; then it draws what is left, bottom up, blending as
// the painter blends (s + d * (255 - alpha(s)) / 255, rounded the same way), so every pixel
// equals the painter's. Rows are independent, so bands of rows go to several threads.
#include "VXZoom.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <span>
#include <vector>

// Which pixels of an image drawn with alpha are wholly opaque: one bit a pixel, each row in
// whole 64-bit words, one spare word after the last row.
struct TVXOpaqueBits {
    int Words = 0; // a row
    std::vector<quint64> Bits;
    const quint64* Row(int y) const { return Bits.data() + qsizetype(y) * Words; }
    qint64 Bytes() const { return qint64(Bits.size()) * 8; }
};

// The opaque pixels of a premultiplied image.
TVXOpaqueBits VXFindOpaque(const QImage& image);

// One entry of the draw list as the rows draw it: its image (RGB32 or premultiplied) at its
// view place, and its outline.
struct TVXRowItem {
    const QImage* Image = nullptr;         // null: outline only
    const TVXOpaqueBits* Opaque = nullptr; // premultiplied image: its opaque pixels, if known
    QRect Rect;                            // the image's view pixels, clipped to the bitmap
    qint64 Left = 0, Top = 0;              // view pixel of the image's top-left corner
    // Enlarged: the image pixel of each view column of Rect, and the item's place, whose
    // picture row at a view row the map gives.
    const int* Columns = nullptr;
    qint64 PosX = 0, PosY = 0;
    bool Outlined = false;
    qint64 OutLeft = 0, OutTop = 0, OutRight = 0, OutBottom = 0; // right and bottom excluded
};

// The bitmap (RGB32 or premultiplied) filled with `fill`, then the items (bottom first) drawn
// over it, in bands of rows on up to `threads` threads.
void VXDrawRows(QImage& bitmap, QRgb fill, std::span<const TVXRowItem> items, const TVXViewMap& map,
                int threads);

// work(0) .. work(count - 1) on up to `threads` threads (this one among them), each index once.
void VXRunOnBandThreads(int threads, int count, const std::function<void(int)>& work);
