#include "VXPreview.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXDecoders.h"
#include "VXPicFormats.h"
#include "VXPicItems.h"
#include "VXPreviewState.h"
#include "VXSaturate.h"
#include "VXSession.h"

#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <limits>

TVXPreview::TVXPreview(TVXSession& session, TVXPreviewState& state, TVXItemSelection& selection,
                       QWidget* parent)
    : TVXPaintBox(parent), FSession(session), FState(state), FSelection(selection) {
    setObjectName(QStringLiteral("PaintBoxView"));
    OnPaint = [this](QPainter& canvas) { PaintBoxViewPaint(canvas); };
    setAcceptDrops(true);
    // The note is a widget of its own, so that counting up repaints it alone, not the composite.
    FLoadingNote = new QLabel(this);
    FLoadingNote->setObjectName(QStringLiteral("LoadingNote"));
    QPalette palette = FLoadingNote->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 225));
    palette.setColor(QPalette::WindowText, Qt::black);
    FLoadingNote->setPalette(palette);
    FLoadingNote->setAutoFillBackground(true);
    FLoadingNote->setFrameStyle(QFrame::Box | QFrame::Plain);
    FLoadingNote->setMargin(2);
    FLoadingNote->hide();
    connect(&FSession.Pictures(), &TVXPicLoader::ProgressChanged, this,
            [this](int done, int total) { ShowLoadingNote(done, total); });
    FLoadingNoteTimer.setSingleShot(true);
    FLoadingNoteTimer.setInterval(100);
    connect(&FLoadingNoteTimer, &QTimer::timeout, this, [this] {
        FLoadingNote->setText(rsLoadingNote.arg(FLoadingNoteDone).arg(FLoadingNoteTotal));
    });
    // Space and the left button pan the view, and so does the middle button once the mouse moves
    // (its press selects all the same); the buttons keep their meanings otherwise.
    setMouseTracking(true);
    OnMouseDown = [this](Qt::MouseButton b, int x, int y) {
        FMouse = QPoint(x, y);
        if (FPanning) return;
        if (b == Qt::LeftButton && FSpaceHeld) {
            PanMouseDown(x, y);
            FPanButton = Qt::LeftButton;
            return;
        }
        PaintBoxViewMouseDown(b, x, y);
        if (b == Qt::MiddleButton) {
            FMiddleHeld = true;
            FPanFrom = QPoint(x, y);
            FPanScrollX = FMap.ScrollX;
            FPanScrollY = FMap.ScrollY;
        }
    };
    OnMouseMove = [this](int x, int y) {
        FMouse = QPoint(x, y);
        FPointerIn = true;
        if (FMiddleHeld && !FPanning && QPoint(x, y) != FPanFrom) {
            const QPoint from = FPanFrom;
            PanMouseDown(from.x(), from.y());
            FPanButton = Qt::MiddleButton;
        }
        if (FPanning)
            PanMouseMove(x, y);
        else
            PaintBoxViewMouseMove(x, y);
        emit PointerMoved();
    };
    OnMouseUp = [this](Qt::MouseButton b, int x, int y) {
        FMouse = QPoint(x, y);
        if (b == Qt::MiddleButton) FMiddleHeld = false;
        if (FPanning && b == FPanButton)
            PanMouseUp();
        else
            PaintBoxViewMouseUp(b, x, y);
    };
    connect(&FState, &TVXPreviewState::Invalidated, this, [this] { update(); });
    CreateZoomControls();
}

bool TVXPreview::HitTest(int x, int y, int& frameIndex, int& itemIndex) const {
    const auto& frames = FSession.Frames().List();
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

bool TVXPreview::HitTestShown(int x, int y, int& frameIndex, int& itemIndex) const {
    // The draw list holds exactly the visible items of the visible frames in that order.
    const TVXDrawList& list = FState.DrawList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const TVXItem* item = *it;
        if (item == nullptr) continue;
        if (item->PosX <= x && x <= qint64(item->PosX) + item->Width && item->PosY <= y &&
            y <= qint64(item->PosY) + item->Height)
            return FSession.Document().FindItemOwner(item->Id, frameIndex, itemIndex);
    }
    return false;
}

std::vector<const TVXItem*> TVXPreview::SelectedItems() const {
    std::vector<const TVXItem*> result;
    if (FSession.CurFrame() == nullptr) return result;
    const auto& items = FSession.CurFrame()->List();
    const auto count = qsizetype(items.size());
    for (int row : FSelection.SelectedRows())
        if (row >= 0 && row < count) result.push_back(items[row]);
    std::sort(result.begin(), result.end());
    return result;
}

void TVXPreview::ComposeIfDirty() {
    FState.DrawList(); // rebuilt when stale
}

void TVXPreview::RenderViewBitmap() {
    if (ViewBitmap.size() != FViewSize || ViewBitmap.format() != VXViewBitmapFormat)
        // Huge pages where the system grants them: the first paint of a new window touches it all.
        ViewBitmap = VXNewImage(FViewSize.width(), FViewSize.height(), VXViewBitmapFormat);
    if (ViewBitmap.isNull()) return;
    // While items are dragged only what they cover is drawn again, over what lies below and
    // under what lies above them, drawn once when the drag started.
    if (Dragging && FSession.CurFrame() != nullptr) {
        FDragCache.Draw(ViewBitmap, FState.DrawList(), SelectedItems(), FMap, FZoomCache);
    } else if (FState.OpeningPicturesPending()) {
        // The background, and the first look at the project where one was made, until the
        // pictures are in.
        VXDrawView(ViewBitmap, {}, {}, FMap, FZoomCache);
        const QImage& look = FState.Look();
        if (!look.isNull() && FMap.Zoom().Natural()) {
            const QRect& region = FState.LookRegion();
            const qint64 x = FMap.ViewX(region.x()), y = FMap.ViewY(region.y());
            if (QRect(0, 0, FViewSize.width(), FViewSize.height())
                    .intersects(
                        QRect(VXSaturate32(x), VXSaturate32(y), look.width(), look.height()))) {
                QPainter painter(&ViewBitmap);
                painter.drawImage(QPoint(int(x), int(y)), look);
            }
        }
    } else if (!RenderCompare()) {
        const std::vector<const TVXItem*> selected = SelectedItems();
        VXDrawView(ViewBitmap, FState.DrawList(), selected, FMap, FZoomCache);
        FDragCache.Rest(ViewBitmap, FState.DrawList(), selected, FMap);
    }
}

void TVXPreview::PaintBoxViewPaint(QPainter& canvas) {
    // A stale draw list is rebuilt and drawn in this same paint, so that no paint ever shows
    // what a stale list would.
    ComposeIfDirty();
    UpdateScrollArea();
    // Where a project opened next is first looked at.
    FState.SetViewRegion(FMap.Zoom().Natural()
                             ? QRect(VXSaturate32(FMap.ScrollX), VXSaturate32(FMap.ScrollY),
                                     FViewSize.width(), FViewSize.height())
                             : QRect());
    RenderViewBitmap();
    if (!ViewBitmap.isNull()) canvas.drawImage(QPoint(0, 0), ViewBitmap);
    // Over the bitmap, so that the drag cache never holds them.
    DrawSnapGuides(canvas);
}

void TVXPreview::ShowLoadingNote(int done, int total) {
    if (total <= 0 || done >= total) {
        FLoadingNoteTimer.stop();
        FLoadingNote->hide();
        return;
    }
    // The count follows every 100 ms, not at every picture.
    FLoadingNoteDone = done;
    if (!FLoadingNote->isHidden() && FLoadingNoteTotal == total) {
        if (!FLoadingNoteTimer.isActive()) FLoadingNoteTimer.start();
        return;
    }
    // Sized for the widest count once: a note that changed size would uncover the composite,
    // which would then be drawn again.
    FLoadingNote->setText(rsLoadingNote.arg(total).arg(total));
    FLoadingNote->setFixedSize(FLoadingNote->sizeHint());
    FLoadingNoteTotal = total;
    PlaceLoadingNote();
    FLoadingNote->setText(rsLoadingNote.arg(done).arg(total));
    FLoadingNote->show();
}

void TVXPreview::PlaceLoadingNote() {
    const int bottom = FViewSize.isValid() ? FViewSize.height() : height();
    FLoadingNote->move(4, std::max(0, bottom - FLoadingNote->height() - 4));
}

// ---------------------------------------------------------------------------- drops

namespace {

// The local picture files of a drop; empty when it holds anything else.
QStringList DroppedPictures(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        const QString path = QDir::toNativeSeparators(url.toLocalFile());
        if (!url.isLocalFile() || path.isEmpty() || !IsPictureExt(ExtractFileExtW(path).toLower()))
            return {};
        paths << path;
    }
    return paths;
}

} // namespace

void TVXPreview::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void TVXPreview::dragMoveEvent(QDragMoveEvent* event) {
    if (FSession.HasCurFrame() && !DroppedPictures(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TVXPreview::dropEvent(QDropEvent* event) {
    const QStringList paths = DroppedPictures(event->mimeData());
    if (paths.isEmpty() || !FSession.HasCurFrame()) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    FSession.AddFilesAt(paths, VXSaturate32(FMap.PictureX(at.x())),
                        VXSaturate32(FMap.PictureY(at.y())));
    event->acceptProposedAction();
}

void TVXPreview::PaintBoxViewMouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton) return;
    Dragging = false;
    FGuideX.reset();
    FGuideY.reset();
    FState.ViewPainted();
    FPressX = x + FMap.ScrollX;
    FPressY = y + FMap.ScrollY;
    FPressPictureX = FMap.PictureX(x);
    FPressPictureY = FMap.PictureY(y);
    FMovedX = FMovedY = 0;
    DragX = VXSaturate32(FPressPictureX);
    DragY = VXSaturate32(FPressPictureY);
    // The right button drags the selection as it is.
    if (button != Qt::RightButton) {
        int f = -1, i = -1;
        if (!HitTest(DragX, DragY, f, i)) {
            FSelection.ClearSelection();
            return;
        }
        FSession.SelectFrame(FSession.Frames().Frames(f));
        FSelection.SelectRow(i);
        if (button == Qt::MiddleButton) return;
    }
    Dragging = true;
    // The whole drag, press to release, is one step of the history.
    FSession.BeginDrag(FSelection.SelectedRows());
    PrepareSnap();
}

void TVXPreview::PaintBoxViewMouseMove(int x, int y) {
    if (!Dragging || FSession.CurFrame() == nullptr) return;
    // The whole travel since the press, divided by the zoom: back at the press point nothing
    // has moved, whatever the steps in between.
    qint64 movedX = VXDragDistance(x + FMap.ScrollX - FPressX, FMap.Zoom());
    qint64 movedY = VXDragDistance(y + FMap.ScrollY - FPressY, FMap.Zoom());
    SnapTravel(movedX, movedY);
    FSession.MoveItemsBy(FSelection.SelectedRows(), movedX - FMovedX, movedY - FMovedY);
    FMovedX = movedX;
    FMovedY = movedY;
    DragX = VXSaturate32(FPressPictureX + movedX);
    DragY = VXSaturate32(FPressPictureY + movedY);
}

void TVXPreview::PaintBoxViewMouseUp(Qt::MouseButton, int, int) {
    if (!Dragging) return;
    Dragging = false;
    if (FGuideX || FGuideY) update();
    FGuideX.reset();
    FGuideY.reset();
    // The step of the drag; the X and Y columns show the new positions.
    FSession.EndDrag();
}
