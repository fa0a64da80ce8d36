#pragma once
// Where windows go on the screens, as plain rectangles. Screens are their available areas
// (without the desktop's panels), the primary first.
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

// A window rectangle kept whole on one screen: the one that shows most of it, the primary when
// none shows any. `frame` is what the desktop draws around the rectangle (the title bar above
// it); the rectangle and its frame stay on the screen, so the title bar can always be grabbed.
// The size is cut to what the screen holds but never below `minimum`; a window larger than the
// screen even so keeps its top left corner there. Any numbers are taken: without screens they
// are only cut to the range a window can have.
QRect VXPlaceOnScreens(int left, int top, int width, int height, const QList<QRect>& screens,
                       const QMargins& frame = {}, const QSize& minimum = {1, 1});

// Where a window of frame size `size` first opens next to `owner` (a frame rectangle) without
// covering it: right of it, else left of it, with their tops level; when neither side has
// room, in the bottom right corner of the owner's screen, away from its menus and tool bars.
QRect VXPlaceBeside(const QSize& size, const QRect& owner, const QList<QRect>& screens);

// The available areas of the running application's screens, the primary first.
QList<QRect> VXAvailableScreens();
