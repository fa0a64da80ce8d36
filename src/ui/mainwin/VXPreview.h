#pragma once
// The preview: paints the draw list through the off-screen bitmap with the selected items of the
// current frame outlined, selects an item by a click on it and moves the selection by dragging.
#include "VXCompose.h"
#include "VXItemSelection.h"
#include "VXPaintBox.h"

#include <QImage>
#include <QRect>

#include <vector>

class QPainter;
class TVXItem;

// Format of the off-screen bitmap: opaque, so that copying it to the screen is a plain copy.
inline constexpr QImage::Format VXViewBitmapFormat = QImage::Format_RGB32;

// Background of the preview (0x00A4A0A0) and the colour of the selection outline (0x00FF0000).
inline constexpr QRgb VXViewBackground = 0xFFA0A0A4u;
inline constexpr QRgb VXSelectionOutline = 0xFF0000FFu;

// Draws the listed items onto the bitmap over the background, each selected one outlined right
// after its own picture, so that pictures higher in the stack cover the outlines below them.
// `selected` is sorted. Pictures wholly hidden under opaque ones higher up are not drawn.
void VXDrawPreview(QImage& bitmap, const TVXDrawList& list,
                   const std::vector<const TVXItem*>& selected);

// The dotted one-pixel outline along the outermost pixels of the rectangle from (x, y) to
// (x + width, y + height), right and bottom limits excluded: every other pixel, starting with the
// top-left corner.
void VXDrawOutline(QPainter& painter, int x, int y, int width, int height);

// The rectangle that an item covers in preview pixels, clipped to `bounds`; empty when the item
// lies wholly outside or has no size.
QRect VXItemRectIn(const TVXItem& item, const QRect& bounds);

// The preview (PaintBoxView): its paint and mouse handlers and its own state, the drag and the
// off-screen bitmap. It paints the session's draw list and moves the selected items of the
// current frame.
class TVXPreview : public TVXPaintBox {
    Q_OBJECT
public:
    TVXPreview(TVXSession& session, TVXItemSelection& selection, QWidget* parent = nullptr);

    bool Dragging = false; // a drag is moving the selected items
    qint32 DragX = 0;      // mouse position at the last step of the drag
    qint32 DragY = 0;
    QImage ViewBitmap; // redrawn whole at every paint, then copied to the screen

    // The topmost visible item under the point, both limits of its rectangle included: later
    // frames first, within a frame later items first.
    bool HitTest(int x, int y, int& frameIndex, int& itemIndex) const;

    void PaintBoxViewPaint(QPainter& canvas);
    void PaintBoxViewMouseDown(Qt::MouseButton button, int x, int y);
    void PaintBoxViewMouseMove(int x, int y);
    void PaintBoxViewMouseUp(Qt::MouseButton button, int x, int y);

    // The items of the current frame whose rows are selected, sorted by address.
    std::vector<const TVXItem*> SelectedItems() const;
    // Sizes ViewBitmap to the preview and draws the draw list into it.
    void RenderViewBitmap();

private:
    TVXSession& FSession;
    TVXItemSelection& FSelection;
};
