#include "VXScreenPlace.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// Far beyond any screen, and small enough that no edge or frame overflows.
constexpr int Far = (1 << 24) - 1;

qint64 Area(const QRect& r) {
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

// The screen that shows most of `r`; the primary when none shows any.
const QRect& ScreenOf(const QRect& r, const QList<QRect>& screens) {
    const QRect* best = &screens.constFirst();
    qint64 shown = 0;
    for (const QRect& s : screens) {
        const qint64 a = Area(r.intersected(s));
        if (a > shown) {
            shown = a;
            best = &s;
        }
    }
    return *best;
}

int ClampFrame(int frame) {
    return std::clamp(frame, 0, Far);
}

} // namespace

QRect VXPlaceOnScreens(int left, int top, int width, int height, const QList<QRect>& screens,
                       const QMargins& frame, const QSize& minimum) {
    const QMargins m(ClampFrame(frame.left()), ClampFrame(frame.top()), ClampFrame(frame.right()),
                     ClampFrame(frame.bottom()));
    const int minWidth = std::clamp(minimum.width(), 1, Far);
    const int minHeight = std::clamp(minimum.height(), 1, Far);
    QRect r(std::clamp(left, -Far, Far), std::clamp(top, -Far, Far),
            std::clamp(width, minWidth, Far), std::clamp(height, minHeight, Far));
    if (screens.isEmpty()) return r;
    const QRect& s = ScreenOf(r.marginsAdded(m), screens);
    // The frame's outer size cut to the screen, the window never below its minimum.
    r.setWidth(std::max(minWidth, std::min(r.width(), s.width() - m.left() - m.right())));
    r.setHeight(std::max(minHeight, std::min(r.height(), s.height() - m.top() - m.bottom())));
    const QRect outer = r.marginsAdded(m);
    // Right and bottom edges first, so that a window larger than the screen keeps its title bar.
    const int x = std::max(s.left(), std::min(outer.left(), s.left() + s.width() - outer.width()));
    const int y = std::max(s.top(), std::min(outer.top(), s.top() + s.height() - outer.height()));
    r.moveTopLeft(QPoint(x + m.left(), y + m.top()));
    return r;
}

QRect VXPlaceBeside(const QSize& size, const QRect& owner, const QList<QRect>& screens) {
    const int width = std::max(size.width(), 1);
    const int height = std::max(size.height(), 1);
    QRect r(owner.right() + 1, owner.top(), width, height);
    if (!screens.isEmpty()) {
        const QRect& s = ScreenOf(owner, screens);
        if (r.right() > s.right()) r.moveLeft(owner.left() - width);
        if (r.left() < s.left())
            r.moveTopLeft(QPoint(s.right() + 1 - width, s.bottom() + 1 - height));
    }
    return VXPlaceOnScreens(r.left(), r.top(), r.width(), r.height(), screens);
}

QList<QRect> VXAvailableScreens() {
    QList<QRect> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) screens.append(primary->availableGeometry());
    for (const QScreen* s : QGuiApplication::screens())
        if (s != primary) screens.append(s->availableGeometry());
    return screens;
}
