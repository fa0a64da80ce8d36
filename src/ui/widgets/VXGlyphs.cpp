/*
 * Turns an index into a small vector drawing and renders it as an icon in two resolutions.
 * GlyphDraw picks a lambda that composes the shape helpers, and Render runs that lambda once for
 * each pixmap size. The helpers share one coordinate system, a 16 x 16 logical square with y
 * growing downward. Each sets the pen or brush it needs and leaves it set, so nothing may rely on
 * the painter's colours after calling one. Order matters in the lambdas, because later shapes
 * cover earlier ones.
 */
#include "VXGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

using TDraw = std::function<void(QPainter&)>;

const QColor Ink(40, 40, 40);
const QColor PaperFill(255, 255, 255);
const QColor FrameBlue(40, 90, 190);
const QColor AddGreen(20, 150, 40);
const QColor DelRed(210, 30, 30);
const QColor ArrowBlue(30, 110, 220);

// The same logical coordinates fill 16 x 16 and then 32 x 32 pixels, because the painter is scaled
// before draw runs. Shapes mostly use half-unit edges: a pen 1 unit wide centred on x.5 covers
// exactly one pixel column at scale 1, which keeps the lines sharp despite antialiasing. An empty
// draw would throw when called.
QIcon Render(const TDraw& draw) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pm(16 * scale, 16 * scale);
        // A new pixmap has undefined contents, so it is cleared before anything is drawn.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        draw(p);
        // Painting ends before the icon takes the pixmap, since a pixmap should not be copied
        // while a painter is active on it.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// The outline cuts the top right corner diagonally, and the two extra lines turn the cut into a
// folded triangle. For r = (3.5, 1.5, 10, 13) the right edge is 13.5, so the fold's inner corner
// lies at (10, 5).
void Document(QPainter& p, const QRectF& r) {
    QPainterPath path;
    const qreal fold = 3.5;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(Ink, 1));
    p.setBrush(PaperFill);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

void Floppy(QPainter& p) {
    p.setPen(QPen(QColor(20, 40, 110), 1));
    p.setBrush(QColor(50, 90, 180));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
    p.setBrush(PaperFill);
    p.drawRect(QRectF(4, 2, 8, 5));
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

// A frame: two stacked sheets.
void FrameSheets(QPainter& p) {
    // The back sheet is drawn first, up and to the right; the front one then covers its lower left
    // part.
    p.setPen(QPen(FrameBlue, 1));
    p.setBrush(QColor(200, 215, 245));
    p.drawRect(QRectF(3.5, 1.5, 10, 8));
    p.setBrush(QColor(235, 242, 255));
    p.drawRect(QRectF(1.5, 4.5, 10, 8));
}

// A picture: sky, sun and a hill.
void Picture(QPainter& p, const QRectF& r) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(150, 200, 250));
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 200, 40));
    p.drawEllipse(QPointF(r.left() + 3, r.top() + 3), 1.6, 1.6);
    QPainterPath hill;
    // The half-unit inset keeps the hill off the frame, whose 1-unit pen reaches that far inward.
    // The peak scales with r: for (0.5, 1.5, 12, 10) it is at (5.9, 5.5), while the sun keeps a
    // fixed distance from the corner.
    hill.moveTo(r.left() + 0.5, r.bottom() - 0.5);
    hill.lineTo(r.left() + r.width() * 0.45, r.top() + r.height() * 0.4);
    hill.lineTo(r.right() - 0.5, r.bottom() - 0.5);
    hill.closeSubpath();
    p.setBrush(QColor(60, 150, 60));
    p.drawPath(hill);
}

void Plus(QPainter& p) {
    // The strokes cross at (12, 12), which puts the mark in the lower right quarter; flat caps end
    // the arms exactly at 8.5 and 15.5.
    p.setPen(QPen(AddGreen, 2.4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(12, 8.5), QPointF(12, 15.5));
    p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
}

void Cross(QPainter& p) {
    // Round caps add half the pen width, 1.1 units, so the strokes reach about 15.6 and still fit
    // the square.
    p.setPen(QPen(DelRed, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    p.drawLine(QPointF(14.5, 9.5), QPointF(9.5, 14.5));
}

// A solid arrow pointing in the direction (dx, dy), centred at (cx, cy).
void Arrow(QPainter& p, qreal cx, qreal cy, int dx, int dy, qreal size, const QColor& color) {
    // Expects one of dx and dy to be 1 or -1 and the other 0. A nonzero dx takes precedence over
    // dy, and both zero would collapse the arrow to a point.
    QPolygonF a;
    // Arrow pointing right, then rotated.
    const QPointF pts[] = {{-size, -size * 0.35}, {0, -size * 0.35}, {0, -size * 0.8},    {size, 0},
                           {0, size * 0.8},       {0, size * 0.35},  {-size, size * 0.35}};
    // For a horizontal arrow both coordinates are multiplied by dx, so -1 gives a half turn. For a
    // vertical one (x, y) becomes (-y * dy, x * dy): with size 4, dy = -1 and centre (12, 11.5),
    // the tip (4, 0) lands at (12, 7.5), pointing up.
    for (const QPointF& pt : pts) {
        const qreal x = dx != 0 ? pt.x() * dx : -pt.y() * dy;
        const qreal y = dx != 0 ? pt.y() * dx : pt.x() * dy;
        a << QPointF(cx + x, cy + y);
    }
    p.setPen(QPen(color.darker(140), 0.8));
    p.setBrush(color);
    p.drawPolygon(a);
}

void Letter(QPainter& p, const QString& text) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(255, 250, 220));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    QFont f;
    // The pixel size counts in logical units, so the painter's scale doubles the letter together
    // with its box in the larger rendering.
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(150, 40, 20));
    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, text);
}

// The lower right square is drawn last and overlaps the other between 5.5 and 10.5; the flag only
// decides which of the two is blue.
void Stack(QPainter& p, bool selectedInFront) {
    const QRectF back(1.5, 1.5, 9, 9), front(5.5, 5.5, 9, 9);
    const QColor sel(60, 120, 230), other(220, 220, 220);
    p.setPen(QPen(Ink, 1));
    p.setBrush(selectedInFront ? other : sel);
    p.drawRect(back);
    p.setBrush(selectedInFront ? sel : other);
    p.drawRect(front);
}

// The cases must stay in step with VXGlyphCount: 0 to 20 for a count of 21. Other indexes give an
// empty function, which the caller has to test.
TDraw GlyphDraw(int index) {
    switch (index) {
    case 0:
        return [](QPainter& p) { Document(p, QRectF(3.5, 1.5, 10, 13)); };
    case 1:
        return [](QPainter& p) {
            p.setPen(QPen(QColor(150, 110, 20), 1));
            p.setBrush(QColor(240, 200, 90));
            p.drawRect(QRectF(1.5, 3.5, 12, 10));
            p.setBrush(QColor(250, 220, 120));
            // The lower edge lies on that of the rectangle and the upper edge is shifted 2 units
            // right, which reads as an open lid.
            QPolygonF lid;
            lid << QPointF(3.5, 6.5) << QPointF(15.5, 6.5) << QPointF(13.5, 13.5)
                << QPointF(1.5, 13.5);
            p.drawPolygon(lid);
        };
    case 2:
        return [](QPainter& p) { Floppy(p); };
    case 3:
        return [](QPainter& p) {
            Floppy(p);
            p.setPen(QPen(QColor(120, 60, 10), 1));
            p.setBrush(QColor(250, 170, 40));
            QPolygonF pen;
            pen << QPointF(15.5, 7.5) << QPointF(9.5, 13.5) << QPointF(7.5, 15.5)
                << QPointF(8.5, 12.5) << QPointF(14.5, 6.5);
            p.drawPolygon(pen);
        };
    case 4:
        // The comma operator finishes the left call first, so the mark lands on top of the sheets.
        return [](QPainter& p) { FrameSheets(p), Plus(p); };
    case 5:
        return [](QPainter& p) { FrameSheets(p), Cross(p); };
    case 6:
        return [](QPainter& p) { FrameSheets(p), Arrow(p, 12, 11.5, 0, -1, 4, ArrowBlue); };
    case 7:
        return [](QPainter& p) { FrameSheets(p), Arrow(p, 12, 11.5, 0, 1, 4, ArrowBlue); };
    case 8:
        return [](QPainter& p) { Picture(p, QRectF(0.5, 1.5, 12, 10)), Plus(p); };
    case 9:
        return [](QPainter& p) { Picture(p, QRectF(0.5, 1.5, 12, 10)), Cross(p); };
    case 10: // scissors
        return [](QPainter& p) {
            p.setPen(QPen(Ink, 1.3));
            p.drawLine(QPointF(4, 1), QPointF(10, 10.5));
            p.drawLine(QPointF(12, 1), QPointF(6, 10.5));
            p.setPen(QPen(DelRed, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
            p.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
        };
    case 11:
        return [](QPainter& p) {
            Document(p, QRectF(1.5, 1.5, 8, 10));
            Document(p, QRectF(6.5, 4.5, 8, 10));
        };
    case 12: // clipboard
        return [](QPainter& p) {
            p.setPen(QPen(QColor(110, 70, 20), 1));
            p.setBrush(QColor(200, 150, 80));
            p.drawRoundedRect(QRectF(2.5, 2.5, 10, 12.5), 1, 1);
            p.setBrush(QColor(180, 180, 190));
            p.drawRect(QRectF(5, 1, 5, 3));
            Document(p, QRectF(7.5, 6.5, 7.5, 9));
        };
    case 13:
        return [](QPainter& p) { Stack(p, false); };
    case 14:
        return [](QPainter& p) { Stack(p, true); };
    case 15:
        return [](QPainter& p) { Letter(p, QStringLiteral("X")); };
    case 16:
        return [](QPainter& p) { Letter(p, QStringLiteral("Y")); };
    case 17:
        return [](QPainter& p) { Arrow(p, 8, 8, -1, 0, 6.5, AddGreen); };
    case 18:
        return [](QPainter& p) { Arrow(p, 8, 8, 1, 0, 6.5, AddGreen); };
    case 19:
        return [](QPainter& p) { Arrow(p, 8, 8, 0, -1, 6.5, AddGreen); };
    case 20:
        return [](QPainter& p) { Arrow(p, 8, 8, 0, 1, 6.5, AddGreen); };
    default:
        return {};
    }
}

} // namespace

QIcon VXGlyph(int index) {
    // An empty function tests as false, so an unknown index never reaches Render.
    const TDraw draw = GlyphDraw(index);
    return draw ? Render(draw) : QIcon();
}

QIcon VXProgramIcon() {
    return Render([](QPainter& p) {
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(160, 160, 164));
        p.drawRect(QRectF(0.5, 0.5, 15, 15));
        Picture(p, QRectF(1.5, 4.5, 9, 8));
        // Set after Picture, which changes pen and brush itself. Alpha 200 of 255 lets the picture
        // show through where the two overlap, from (6.5, 4.5) to (10.5, 8.5).
        p.setBrush(QColor(60, 120, 230, 200));
        p.setPen(QPen(FrameBlue, 1));
        p.drawRect(QRectF(6.5, 1.5, 8, 7));
    });
}
