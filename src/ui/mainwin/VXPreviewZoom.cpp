// The preview's zoom and scrolling: the scroll bars over the scrollable area, the zoom levels and
// their menu entries, the wheel and panning with Space.
#include "VXAlign.h"
#include "VXPicItems.h"
#include "VXPreview.h"
#include "VXPreviewState.h"
#include "VXSession.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The zoomed plane is scrolled in whole pixels that the scroll bars can hold; what lies beyond
// is out of reach at that zoom.
constexpr qint64 ScrollLimit = (qint64(1) << 31) - (qint64(1) << 24);
// The length in view pixels of one line of scrolling, shared by the bars' arrows and the wheel.
constexpr int ScrollStep = 20;
// Qt reports wheel turns in eighths of a degree, so an ordinary notch of 15 degrees counts 120.
constexpr int WheelNotch = 120;

// An extent along one axis of the zoomed plane, right end excluded.
struct TSpan {
    // Both ends start at 0, so a span includes the origin whatever is added: Add(50, 80) gives 0
    // to 80, not 50 to 80.
    qint64 Low = 0;
    qint64 High = 0;
    void Add(qint64 low, qint64 high) {
        Low = std::min(Low, low);
        High = std::max(High, high);
    }
};

} // namespace

// Creates the bars, the corner and the label hidden; UpdateScrollArea decides later which of them
// show and where.
void TVXPreview::CreateZoomControls() {
    ScrollBarH = new QScrollBar(Qt::Horizontal, this);
    ScrollBarH->setObjectName(QStringLiteral("ScrollBarViewH"));
    ScrollBarV = new QScrollBar(Qt::Vertical, this);
    ScrollBarV->setObjectName(QStringLiteral("ScrollBarViewV"));
    for (QScrollBar* bar : {ScrollBarH, ScrollBarV}) {
        bar->hide();
        bar->setSingleStep(ScrollStep);
        // A bar moves only its own axis and passes the other on as it stands. UpdateScrollArea
        // sets the bars with their signals blocked, so this runs only for changes made on the bar
        // itself.
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            if (bar == ScrollBarH)
                ScrollTo(value, FMap.ScrollY);
            else
                ScrollTo(FMap.ScrollX, value);
        });
    }
    FCorner = new QWidget(this);
    FCorner->setAutoFillBackground(true);
    FCorner->hide();

    LabelZoom = new QLabel(this);
    LabelZoom->setObjectName(QStringLiteral("LabelZoom"));
    // The label lies over the picture, so clicks on it have to reach the preview beneath.
    LabelZoom->setAttribute(Qt::WA_TransparentForMouseEvents);
    LabelZoom->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(255, 255, 255, 210); color: black; padding: 1px 4px; }"));
    LabelZoom->hide();

    const auto entry = [this](const QString& name, const QString& text, QList<QKeySequence> keys,
                              void (TVXPreview::*handler)()) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, handler);
        // A shortcut works only while its action belongs to a widget, so the preview takes the
        // action itself, whether or not a menu shows it.
        addAction(action);
        FZoomActions.append(action);
    };
    entry(QStringLiteral("menu_show_ZoomIn"), rsZoomIn,
          {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
          &TVXPreview::ZoomIn);
    entry(QStringLiteral("menu_show_ZoomOut"), rsZoomOut, {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
          &TVXPreview::ZoomOut);
    entry(QStringLiteral("menu_show_ZoomNatural"), rsZoomNatural,
          {QKeySequence(Qt::CTRL | Qt::Key_0)}, &TVXPreview::ZoomNatural);
    entry(QStringLiteral("menu_show_ZoomFit"), rsZoomFit, {QKeySequence(Qt::CTRL | Qt::Key_9)},
          &TVXPreview::ZoomFit);

    // Key events go to the control with the focus, which need not be the preview. Only a filter on
    // the application sees Space in that case.
    qApp->installEventFilter(this);
}

void TVXPreview::UpdateScrollArea(bool strict) {
    ComposeIfDirty();
    TSpan x, y;
    for (const TVXItem* item : FState.DrawList()) {
        if (item == nullptr || item->Width <= 0 || item->Height <= 0) continue;
        // Both edges are scaled, rather than the position and the width, so that items which touch
        // in the picture still touch in the zoomed plane. The sum is made in 64 bits because
        // position plus width could overflow an int.
        x.Add(FMap.Scale(item->PosX), FMap.Scale(qint64(item->PosX) + item->Width));
        y.Add(FMap.Scale(item->PosY), FMap.Scale(qint64(item->PosY) + item->Height));
    }
    // A bar takes room from the other direction, so that the other bar may be needed too. A bar
    // once needed stays, which ends the search by the third pass with the view as the bars leave
    // it.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool barH = false, barV = false;
    int viewW = 0, viewH = 0;
    TSpan areaX, areaY;
    for (int pass = 0; pass < 3; ++pass) {
        viewW = std::max(0, width() - (barV ? extent : 0));
        viewH = std::max(0, height() - (barH ? extent : 0));
        // The preview's own rectangle at the origin: what it shows at 100 % unscrolled.
        areaX = x;
        areaY = y;
        // Above 100 % the scaled rectangle counts, below it the view itself: a view 800 wide gives
        // 1600 at 200 %, but 800 and not 400 at 50 %, so that an empty preview zoomed out needs no
        // bar.
        areaX.Add(0, std::max<qint64>(viewW, FMap.Scale(viewW)));
        areaY.Add(0, std::max<qint64>(viewH, FMap.Scale(viewH)));
        // With the current view counted in, the scroll position stays valid even if the items that
        // made the area so large have moved or gone. A strict layout drops that room and may
        // therefore shift the view.
        if (!strict) {
            areaX.Add(FMap.ScrollX, FMap.ScrollX + viewW);
            areaY.Add(FMap.ScrollY, FMap.ScrollY + viewH);
        }
        // With bars 16 thick, a view of 800 x 600 and an area of 790 x 700, the first pass needs
        // only the vertical bar. That leaves a width of 784, so the second pass needs the
        // horizontal one too, and the third changes nothing.
        const bool needH = barH || areaX.High - areaX.Low > viewW;
        const bool needV = barV || areaY.High - areaY.Low > viewH;
        if (needH == barH && needV == barV) break;
        barH = needH;
        barV = needV;
    }
    FViewSize = QSize(viewW, viewH);
    // The range holds positions of the view's left edge, so the view's width comes off the high
    // end: an area from -100 to 1000 in a view of 800 allows -100 to 200. The low end is at most
    // 0, which keeps the bounds of the clamp in order.
    FRangeX[0] = std::max(areaX.Low, -ScrollLimit);
    FRangeX[1] = std::clamp(areaX.High - viewW, FRangeX[0], ScrollLimit);
    FRangeY[0] = std::max(areaY.Low, -ScrollLimit);
    FRangeY[1] = std::clamp(areaY.High - viewH, FRangeY[0], ScrollLimit);
    FMap.ScrollX = std::clamp(FMap.ScrollX, FRangeX[0], FRangeX[1]);
    FMap.ScrollY = std::clamp(FMap.ScrollY, FRangeY[0], FRangeY[1]);

    const auto place = [](QWidget* w, bool shown, const QRect& r) {
        // Unchanged geometry and visibility are left alone, as this runs at every scroll step.
        // isVisibleTo asks for the widget's own state, which holds even while the preview itself
        // is hidden.
        if (shown && w->geometry() != r) w->setGeometry(r);
        if (w->isVisibleTo(w->parentWidget()) != shown) w->setVisible(shown);
    };
    place(ScrollBarH, barH, QRect(0, height() - extent, viewW, extent));
    place(ScrollBarV, barV, QRect(width() - extent, 0, extent, viewH));
    place(FCorner, barH && barV, QRect(viewW, viewH, extent, extent));
    {
        // setRange and setValue can both emit valueChanged, which would lead through ScrollTo back
        // into this method while only one bar is up to date.
        const QSignalBlocker blockH(ScrollBarH), blockV(ScrollBarV);
        ScrollBarH->setRange(int(FRangeX[0]), int(FRangeX[1]));
        ScrollBarH->setPageStep(std::max(1, viewW));
        ScrollBarH->setValue(int(FMap.ScrollX));
        ScrollBarV->setRange(int(FRangeY[0]), int(FRangeY[1]));
        ScrollBarV->setPageStep(std::max(1, viewH));
        ScrollBarV->setValue(int(FMap.ScrollY));
    }
    LabelZoom->setText(VXZoomText(FMap.Level));
    LabelZoom->adjustSize();
    place(LabelZoom, FMap.Level != VXZoomNatural,
          QRect(QPoint(viewW - LabelZoom->width() - 4, viewH - LabelZoom->height() - 4),
                LabelZoom->size()));
}

// Clamps to the ranges of the last layout. The new layout counts in the new view, so room beyond
// the items shrinks as the view scrolls back towards them.
void TVXPreview::ScrollTo(qint64 x, qint64 y) {
    x = std::clamp(x, FRangeX[0], FRangeX[1]);
    y = std::clamp(y, FRangeY[0], FRangeY[1]);
    if (x == FMap.ScrollX && y == FMap.ScrollY) return;
    FMap.ScrollX = x;
    FMap.ScrollY = y;
    UpdateScrollArea();
    update();
    emit ViewChanged();
}

void TVXPreview::SetZoom(int level, QPoint anchor) {
    level = std::clamp(level, 0, VXZoomLevelCount - 1);
    if (level == FMap.Level) return;
    const TVXZoom from = FMap.Zoom(), to = VXZoomLevels[level];
    // Needs the old scroll position and both zooms, so it comes before the level changes. When the
    // zoom doubles from scroll position 0 with the anchor at 100, the point under it moves to 200
    // in the plane, so the view has to scroll to 100.
    FMap.ScrollX = VXScrollForZoom(FMap.ScrollX, anchor.x(), from, to);
    FMap.ScrollY = VXScrollForZoom(FMap.ScrollY, anchor.y(), from, to);
    FMap.Level = level;
    // The area is laid out strictly, so near its edge the clamp can win over the anchor.
    UpdateScrollArea(true);
    if (Dragging) {
        // The drag goes on from where the mouse is now, in the new zoom.
        FPressX = FMouse.x() + FMap.ScrollX;
        FPressY = FMouse.y() + FMap.ScrollY;
        // The travel counted so far belongs to the old zoom. The last drag position becomes the
        // new press point, and the count starts again from zero.
        FPressPictureX = DragX;
        FPressPictureY = DragY;
        FMovedX = FMovedY = 0;
    }
    update();
    emit ViewChanged();
}

// Asks for the cursor's position now, since a menu entry or a shortcut brings no mouse event with
// it.
QPoint TVXPreview::ZoomAnchor() const {
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    return ViewRect().contains(mouse) ? mouse : ViewRect().center();
}

void TVXPreview::ZoomIn() {
    SetZoom(FMap.Level + 1, ZoomAnchor());
}

void TVXPreview::ZoomOut() {
    SetZoom(FMap.Level - 1, ZoomAnchor());
}

void TVXPreview::ZoomNatural() {
    FMap.Level = VXZoomNatural;
    // The origin lies in every range UpdateScrollArea lays out, so the clamp there leaves it
    // alone.
    FMap.ScrollX = FMap.ScrollY = 0;
    UpdateScrollArea(true);
    update();
    emit ViewChanged();
}

void TVXPreview::ZoomFit() {
    ComposeIfDirty();
    const std::optional<TVXPlaceBox> bounds = VXItemBounds(FState.DrawList(), true);
    if (!bounds) {
        ZoomNatural();
        return;
    }
    const qint64 left = bounds->X, top = bounds->Y, right = bounds->Right(),
                 bottom = bounds->Bottom(); // picture pixels
    // From the highest level down, the first at which the items fit beside the scroll bars
    // that the level brings.
    for (int level = VXZoomLevelCount - 1; level >= 0; --level) {
        // The level is tried out on the live map because Scale and UpdateScrollArea both read it.
        // ViewChanged waits until the search has ended.
        FMap.Level = level;
        const qint64 l = FMap.Scale(left), t = FMap.Scale(top);
        const qint64 w = FMap.Scale(right) - l, h = FMap.Scale(bottom) - t;
        FMap.ScrollX = l;
        FMap.ScrollY = t;
        UpdateScrollArea(true);
        // FViewSize is read after the layout, so it already lacks the room of the bars at this
        // level. Level 0 is taken even if the items do not fit, as there is none lower.
        if ((w <= FViewSize.width() && h <= FViewSize.height()) || level == 0) {
            FMap.ScrollX = l - (FViewSize.width() - w) / 2;
            FMap.ScrollY = t - (FViewSize.height() - h) / 2;
            UpdateScrollArea(true);
            break;
        }
    }
    update();
    emit ViewChanged();
}

void TVXPreview::resizeEvent(QResizeEvent* event) {
    TVXPaintBox::resizeEvent(event);
    UpdateScrollArea();
    PlaceLoadingNote();
}

void TVXPreview::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    const QPoint anchor = event->position().toPoint();
    if (event->modifiers() & Qt::ControlModifier) {
        // Fine wheels and touchpads send parts of a notch, which add up here: three turns of 50
        // make 150, one zoom step with 30 left over.
        FWheelZoom += angle.y() != 0 ? angle.y() : angle.x();
        while (FWheelZoom >= WheelNotch) {
            // The notch is used up even where SetZoom is at the end of the ladder, so turning back
            // takes effect without first undoing surplus turns.
            FWheelZoom -= WheelNotch;
            SetZoom(FMap.Level + 1, anchor);
        }
        while (FWheelZoom <= -WheelNotch) {
            FWheelZoom += WheelNotch;
            SetZoom(FMap.Level - 1, anchor);
        }
        event->accept();
        return;
    }
    const int lines = QApplication::wheelScrollLines();
    QPoint delta = event->pixelDelta();
    // Without a pixel distance from the device, one notch at 3 lines gives 120 * 3 * 20 / 120 = 60
    // pixels.
    if (delta.isNull()) delta = angle * lines * ScrollStep / WheelNotch;
    // Shift turns the wheel sideways, unless the system has turned it already.
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0) delta = QPoint(delta.y(), 0);
    ScrollTo(FMap.ScrollX - delta.x(), FMap.ScrollY - delta.y());
    event->accept();
}

bool TVXPreview::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        // Space held over the preview turns the left button into panning; the key is taken
        // from whichever control has the focus, so that it does nothing else meanwhile.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier) return false;
        // Once Space is held, its repeats are taken even if the pointer has left the preview;
        // otherwise they would reach the focused control.
        if (type == QEvent::KeyPress &&
            (FSpaceHeld || (isVisible() && underMouse() && window()->isActiveWindow()))) {
            SetSpaceHeld(true);
            return true;
        }
        // Only a release whose press was taken is taken too. Auto-repeat sends releases while the
        // key is still down, and these must not end the hold.
        if (type == QEvent::KeyRelease && FSpaceHeld) {
            if (!key->isAutoRepeat()) SetSpaceHeld(false);
            return true;
        }
    } else if (type == QEvent::WindowDeactivate && watched == window()) {
        // Another window would get the release of the key, so the hold ends here.
        SetSpaceHeld(false);
    }
    return false;
}

// During a pan only the flag changes and the closed hand stays; PanMouseUp calls this again to set
// the cursor that fits by then.
void TVXPreview::SetSpaceHeld(bool held) {
    FSpaceHeld = held;
    if (FPanning) return;
    if (held)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void TVXPreview::PanMouseDown(int x, int y) {
    FPanning = true;
    FPanFrom = QPoint(x, y);
    FPanScrollX = FMap.ScrollX;
    FPanScrollY = FMap.ScrollY;
    setCursor(Qt::ClosedHandCursor);
}

void TVXPreview::PanMouseMove(int x, int y) {
    // Counts from the start of the pan, not from the last step, so clamping at an edge adds up no
    // error: pressed at 300 with scroll position 50, a mouse at 280 gives 70.
    ScrollTo(FPanScrollX - (x - FPanFrom.x()), FPanScrollY - (y - FPanFrom.y()));
}

void TVXPreview::PanMouseUp() {
    // Has to be cleared before SetSpaceHeld, which leaves the cursor alone while panning.
    FPanning = false;
    FPanButton = Qt::NoButton;
    FMiddleHeld = false;
    SetSpaceHeld(FSpaceHeld);
}
