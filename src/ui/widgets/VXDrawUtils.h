#pragma once
// Small drawing helpers shared by the owner-drawn lists. Rectangles here follow the old canvas
// convention of the lists' geometry rules: (left, top) inside, (right, bottom) just outside.
#include <QColor>
#include <QRect>

class QPainter;

// The edges of a QRect in that convention, and back.
struct TVXEdges {
    int Left = 0;
    int Top = 0;
    int Right = 0;  // first column outside
    int Bottom = 0; // first row outside

    static TVXEdges Of(const QRect& r) {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    QRect ToRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
};

// A rectangle with a one-pixel outline and a fill, covering exactly Left..Right-1 by
// Top..Bottom-1. Nothing is drawn for an empty rectangle.
void VXRectangle(QPainter& canvas, const TVXEdges& r, const QColor& outline, const QColor& fill);

// The 14 x 14 visibility / transparency box centred in the rectangle: blue outline, white fill,
// and a green tick when checked. The painter's state is left as it was.
void DrawCheckBox(QPainter& canvas, const TVXEdges& r, bool checked);

// The dotted focus mark around a row.
void VXDrawFocusRect(QPainter& canvas, const QRect& r, const QColor& color);
