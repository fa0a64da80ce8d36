#pragma once
// Building blocks of the windows' layouts: panels, splitters, header controls, room for window
// captions and places on the screens.
#include <QHeaderView>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSplitter>
#include <QString>

// A named widget whose children stack top to bottom without margins or spacing.
QWidget* VXPanel(const QString& name, QWidget* parent);

// A named splitter that resizes its parts while dragged and never collapses them.
QSplitter* VXSplitter(const QString& name, Qt::Orientation orientation, int handleWidth,
                      QWidget* parent);

struct TVXHeaderSection {
    QString Text;
    int Width = 0;
    Qt::Alignment Align = Qt::AlignLeft;
};

// A standalone header control over a model that holds only the section texts and alignments:
// clickable, resizable sections, no sort mark, no highlighting.
QHeaderView* VXMakeHeader(const QString& name, const QList<TVXHeaderSection>& sections, int height,
                          QWidget* parent);

// The width a window needs for its caption to show whole: the text and room for the title bar's
// icon and close box, which the desktop draws. Tool windows have a small caption bar without an
// icon, in about the window's own font.
int VXCaptionWidth(const QString& caption, bool small = false);

// What the desktop draws around a top-level window: known once the window is on screen; before
// that, a thin border and a title bar as high as a full caption's font needs.
QMargins VXFrameMargins(const QWidget* window);

// The rectangle of a window's inside (as setGeometry takes it) kept on the screens together with
// its frame (VXPlaceOnScreens), never smaller than the window can be. Any numbers are taken.
QRect VXPlaceWindow(const QWidget* window, int left, int top, int width, int height);

// Moves a window's frame to `topLeft`, kept on the screens with its frame: a size the screen
// cannot hold is cut, never below what the window can have.
void VXMoveOnScreens(QWidget* window, const QPoint& topLeft);
