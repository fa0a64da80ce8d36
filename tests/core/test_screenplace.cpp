// Where windows go on the screens: kept whole on one screen with their title bar, and the first
// place of a window next to its owner.
#include "VXScreenPlace.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

const QList<QRect> One = {QRect(0, 0, 1280, 800)};
// The second screen starts 200 pixels above the first, so a position with a negative top can still
// be a good one.
const QList<QRect> Two = {QRect(0, 0, 1920, 1040), QRect(1920, -200, 1280, 1024)};
// The largest coordinate a window gets, 16,777,215; the extreme rows expect positions cut to plus
// or minus this.
constexpr int Far = (1 << 24) - 1;

// A rectangle that fits is only moved, by as little as needed. The one at 5000, 5000 goes to 1920
// - 800 = 1120 and 1040 - 600 = 440. The one across both screens shows 20 columns on the first and
// 780 on the second, so it moves to 1920 and keeps its top.
TEST(ScreenPlace, RectanglesAreKeptWholeOnOneScreen) {
    const struct {
        const char* Name;
        int Left, Top, Width, Height;
        QList<QRect> Screens;
        // Left, top, right, bottom. Expected leaves the frame out: with {1, 20, 1, 1}, a 1280 x
        // 800 screen has room for 1278 x 779 at 1, 20.
        QMargins Frame;
        // Wins over the screen size: a minimum of 2000 x 1000 on the 1280 x 800 screen is kept and
        // runs over the right and bottom edges.
        QSize Minimum;
        QRect Expected;
    } cases[] = {
        {"on the primary", 100, 50, 800, 600, Two, {}, {1, 1}, {100, 50, 800, 600}},
        {"on the second", 2000, -100, 800, 600, Two, {}, {1, 1}, {2000, -100, 800, 600}},
        {"across both: onto the one showing most",
         1900,
         10,
         800,
         600,
         Two,
         {},
         {1, 1},
         {1920, 10, 800, 600}},
        {"off every screen", 5000, 5000, 800, 600, Two, {}, {1, 1}, {1120, 440, 800, 600}},
        {"above and left of every screen",
         -5000,
         -900,
         800,
         600,
         Two,
         {},
         {1, 1},
         {0, 0, 800, 600}},
        {"larger than any screen", 10, 10, 5000, 3000, Two, {}, {1, 1}, {0, 0, 1920, 1040}},
        {"one pixel on screen grows to its minimum inside",
         1279,
         799,
         1,
         1,
         One,
         {},
         {32, 16},
         {1248, 784, 32, 16}},
        {"the title bar above the top edge",
         100,
         5,
         400,
         300,
         One,
         {1, 20, 1, 1},
         {1, 1},
         {100, 20, 400, 300}},
        {"a window the size of the screen leaves room for its frame",
         0,
         0,
         1280,
         800,
         One,
         {1, 20, 1, 1},
         {1, 1},
         {1, 20, 1278, 779}},
        {"saved at scale 1, restored at scale 2",
         1500,
         700,
         734,
         566,
         {QRect(0, 0, 960, 520)},
         {0, 10, 0, 0},
         {1, 1},
         {226, 10, 734, 510}},
        {"a minimum over the screen keeps the top left corner",
         500,
         500,
         10,
         10,
         One,
         {},
         {2000, 1000},
         {0, 0, 2000, 1000}},
        {"extreme numbers", INT_MAX, INT_MIN, INT_MAX, INT_MIN, Two, {}, {1, 1}, {0, 0, 1920, 1}},
        {"extreme frame and minimum",
         0,
         0,
         100,
         100,
         One,
         {INT_MIN, INT_MAX, 0, 0},
         {INT_MIN, INT_MIN},
         {0, Far, 100, 1}},
        {"no screens: only cut to a window's range",
         INT_MIN,
         INT_MAX,
         -5,
         0,
         {},
         {},
         {1, 1},
         {-Far, Far, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VXPlaceOnScreens(c.Left, c.Top, c.Width, c.Height, c.Screens, c.Frame, c.Minimum),
                  c.Expected)
            << c.Name;
}

// The right side is tried first, then the left. An owner from 544 to 1280 leaves nothing on the
// right, so the window goes to 544 - 211 = 333. With no room on either side it takes the bottom
// right corner of the owner's screen, 1280 - 211 = 1069 and 800 - 143 = 657.
TEST(ScreenPlace, AWindowOpensBesideItsOwner) {
    const QSize size(211, 143);
    const struct {
        const char* Name;
        QRect Owner;
        QList<QRect> Screens;
        QRect Expected;
    } cases[] = {
        {"right of it", {0, 0, 736, 592}, One, {736, 0, 211, 143}},
        {"left of it when the right has no room", {544, 30, 736, 592}, One, {333, 30, 211, 143}},
        {"no room on either side: the screen's corner",
         {0, 0, 1280, 800},
         One,
         {1069, 657, 211, 143}},
        {"kept on the screen", {0, 700, 736, 592}, One, {736, 657, 211, 143}},
        {"on the owner's screen", {1920, 0, 1280, 800}, Two, {2989, 681, 211, 143}},
        {"no screens", {10, 20, 100, 100}, {}, {110, 20, 211, 143}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VXPlaceBeside(size, c.Owner, c.Screens), c.Expected) << c.Name;
}

} // namespace
