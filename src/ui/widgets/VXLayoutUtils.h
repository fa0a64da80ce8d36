#pragma once
// Building blocks of the windows' layouts: panels, splitters, header controls and room for
// window captions.
#include <QHeaderView>
#include <QList>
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
