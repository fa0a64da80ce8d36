#pragma once
// The header controls above the lists, and the plain panels that stack a header over its list.
#include <QList>
#include <QString>

class QHeaderView;
class QWidget;

// Height of the header controls above the frame list and the item list.
inline constexpr int VXHeaderHeight = 17;

struct TVXSectionDef {
    const char* Text; // UTF-8
    int Width;
    Qt::Alignment Align;
};

// A standalone header over a model that holds only the section texts and alignments; every
// section can be resized and none moved.
QHeaderView* VXMakeHeader(const QString& name, const QList<TVXSectionDef>& sections,
                          QWidget* parent);

// The section takes up every change of the header's own width (the window or the panel resized),
// and on the header's first showing the width the sections leave free; a section dragged wider
// still pushes the sections right of it further right.
void VXStretchWithHeader(QHeaderView* header, int section);

// Gives a widget a vertical layout without margins or spacing, for panels whose controls stack.
void VXStackLayout(QWidget* panel);
