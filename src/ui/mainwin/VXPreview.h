#pragma once
// The preview: paints the draw list through the off-screen bitmap with the selected items of the
// current frame outlined, selects an item by a click on it and moves the selection by dragging.
// It zooms along a fixed ladder and scrolls over every visible item; the mouse works in picture
// coordinates at every zoom.
#include "VXComposeView.h"
#include "VXDragCache.h"
#include "VXItemSelection.h"
#include "VXPaintBox.h"
#include "VXSnap.h"
#include "VXZoom.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QPainter;
class QScrollBar;
class TVXItem;
class TVXPreviewState;

// The entries of the "表示(&S)" menu that zoom the preview.
inline const QString rsZoomIn = QStringLiteral("拡大");
inline const QString rsZoomOut = QStringLiteral("縮小");
inline const QString rsZoomNatural = QStringLiteral("等倍 (100%)");
inline const QString rsZoomFit = QStringLiteral("全体を表示");

// The preview (PaintBoxView): its paint and mouse handlers and its own state, the drag, the view
// (zoom and scroll position) and the off-screen bitmap. It paints the session's draw list and
// moves the selected items of the current frame.
// It paints what the preview state (VXPreviewState.h) holds.
class TVXPreview : public TVXPaintBox {
    Q_OBJECT
public:
    TVXPreview(TVXSession& session, TVXPreviewState& state, TVXItemSelection& selection,
               QWidget* parent = nullptr);

    bool Dragging = false; // a drag is moving the selected items
    qint32 DragX = 0;      // mouse position at the last step of the drag, in picture pixels
    qint32 DragY = 0;
    QImage ViewBitmap; // the part of the preview that the scroll bars leave, drawn at every paint

    // The topmost visible item under the point (picture pixels), both limits of its rectangle
    // included: later frames first, within a frame later items first.
    // Reads the items' visibility itself, so that a click never depends on the draw list.
    bool HitTest(int x, int y, int& frameIndex, int& itemIndex) const;
    // The same answer from the draw list (made again first where an edit left it stale): for the
    // pointer's every move, where walking hidden items, however many, would cost each time.
    bool HitTestShown(int x, int y, int& frameIndex, int& itemIndex) const;

    // Mouse positions are the preview's own pixels.
    void PaintBoxViewPaint(QPainter& canvas);
    void PaintBoxViewMouseDown(Qt::MouseButton button, int x, int y);
    void PaintBoxViewMouseMove(int x, int y);
    void PaintBoxViewMouseUp(Qt::MouseButton button, int x, int y);

    // The items of the current frame whose rows are selected, sorted by address.
    std::vector<const TVXItem*> SelectedItems() const;
    // Sizes ViewBitmap to the view and draws the draw list into it; during a drag through the
    // drag cache.
    void RenderViewBitmap();

    // ---- Zoom and scroll (VXPreviewZoom.cpp)
    const TVXViewMap& ViewMap() const { return FMap; }
    int ZoomLevel() const { return FMap.Level; }
    // The level changes around the view pixel `anchor`, which keeps showing the same point.
    void SetZoom(int level, QPoint anchor);
    // One level up or down, around the mouse when it is over the view, else around its centre.
    void ZoomIn();
    void ZoomOut();
    // 100 %, scrolled to the origin: the preview as it is without zoom.
    void ZoomNatural();
    // The highest level at which every visible item fits into the view, centred.
    void ZoomFit();
    // Scrolls so that the view's top-left pixel shows the zoomed plane at (x, y), kept within the
    // scrollable area.
    void ScrollTo(qint64 x, qint64 y);
    // Lays out the scroll bars for the scrollable area: the preview's own rectangle at the
    // origin, every visible item and, unless `strict`, what the view shows now.
    void UpdateScrollArea(bool strict = false);
    // The part of the preview that shows pictures, left of and above the scroll bars.
    QRect ViewRect() const { return QRect(QPoint(0, 0), FViewSize); }
    // The four entries of the "表示(&S)" menu: 拡大, 縮小, 等倍 (100%), 全体を表示.
    QList<QAction*> ZoomActions() const { return FZoomActions; }

    // ---- The compare view (VXPreviewCompare.cpp): while shown, the preview draws the list
    // CompareList gives instead of the project; with the tint, the pixels where the two differ
    // are coloured. No list: the project as always.
    std::function<TVXDrawList()> CompareList;
    void SetCompareShown(bool shown);
    void SetCompareTint(bool tint);
    bool CompareShown() const { return FCompareShown; }
    bool CompareTint() const { return FCompareTint; }

    QScrollBar* ScrollBarH = nullptr;
    QScrollBar* ScrollBarV = nullptr;
    QLabel* LabelZoom = nullptr; // the zoom level, shown when it is not 100 %
    const TVXDragCache& DragCache() const { return FDragCache; }

    // ---- Snapping while dragging (VXPreviewSnap.cpp)
    // Within this many view pixels a dragged edge or centre snaps.
    static constexpr int SnapReach = 6;
    // The selection's edges and centres snap to those of the other visible items and to the
    // origin, and to a grid of this spacing unless it is 0. Alt held suspends it.
    bool Snapping() const { return FSnapping; }
    void SetSnapping(bool on) { FSnapping = on; }
    int GridSize() const { return int(FSnapIndex.Grid()); }
    void SetGridSize(int spacing) { FSnapIndex.SetGrid(spacing); }
    // The guides of the snap that holds, in picture coordinates.
    std::optional<qint64> GuideX() const { return FGuideX; }
    std::optional<qint64> GuideY() const { return FGuideY; }
    const TVXSnapIndex& SnapIndex() const { return FSnapIndex; }

    // The picture pixel under the mouse, while it is over the view.
    bool PointerPixel(qint64& x, qint64& y) const;

signals:
    // The mouse moved over the view, or left it.
    void PointerMoved();
    // The zoom or the scroll position changed.
    void ViewChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Picture files dropped here become items of the current frame where they fell; any other
    // drop goes on to the main window.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateZoomControls();
    // Draws the compare view into ViewBitmap; false when it is not on.
    bool RenderCompare();
    // "読み込み中 37/100" in the corner while pictures are read; hidden when done.
    void ShowLoadingNote(int done, int total);
    void PlaceLoadingNote();
    void ComposeIfDirty();
    QPoint ZoomAnchor() const;
    void SetSpaceHeld(bool held);
    // Space + left button: the view follows the mouse.
    void PanMouseDown(int x, int y);
    void PanMouseMove(int x, int y);
    void PanMouseUp();
    // The targets of the drag that starts: every visible item but the dragged ones.
    void PrepareSnap();
    // The travel since the press corrected so that the selection snaps; the guides follow.
    void SnapTravel(qint64& movedX, qint64& movedY);
    void DrawSnapGuides(QPainter& canvas) const;

    TVXSession& FSession;
    TVXPreviewState& FState;
    TVXItemSelection& FSelection;
    TVXViewMap FMap;
    QSize FViewSize;
    class QLabel* FLoadingNote = nullptr;
    int FLoadingNoteTotal = 0;  // the count the note is sized for
    int FLoadingNoteDone = 0;   // the count it is to show next
    QTimer FLoadingNoteTimer;   // shows it
    qint64 FRangeX[2] = {0, 0}; // the scroll positions the area allows
    qint64 FRangeY[2] = {0, 0};
    QWidget* FCorner = nullptr;
    QList<QAction*> FZoomActions;
    TVXZoomCache FZoomCache;
    TVXDragCache FDragCache;
    // The drag counts in the zoomed plane from the press, so that no rounding adds up.
    qint64 FPressX = 0, FPressY = 0;               // zoomed plane
    qint64 FPressPictureX = 0, FPressPictureY = 0; // picture pixels
    qint64 FMovedX = 0, FMovedY = 0;               // picture pixels moved so far
    QPoint FMouse;                                 // the last mouse position
    bool FSpaceHeld = false;
    bool FPanning = false;
    Qt::MouseButton FPanButton = Qt::NoButton; // the button that pans
    bool FMiddleHeld = false;                  // the middle button pans once the mouse moves
    bool FPointerIn = false;
    Qt::KeyboardModifiers FModifiers; // of the last mouse event
    bool FSnapping = false;
    TVXSnapIndex FSnapIndex;
    std::optional<qint64> FGuideX, FGuideY;
    QPoint FPanFrom;
    qint64 FPanScrollX = 0, FPanScrollY = 0;
    int FWheelZoom = 0; // wheel turns towards the next zoom step
    bool FCompareShown = false;
    bool FCompareTint = false;
    QImage FCompareBitmap; // the other side of the difference view
};
