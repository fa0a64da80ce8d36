#pragma once
// A standalone header control over a model that holds only the section texts and alignments:
// clickable, resizable sections, no sort mark, no highlighting.
#include <QHeaderView>
#include <QList>
#include <QString>

struct TVXHeaderSection {
    QString Text;
    int Width = 0;
    Qt::Alignment Align = Qt::AlignLeft;
};

QHeaderView* VXMakeHeader(const QString& name, const QList<TVXHeaderSection>& sections, int height,
                          QWidget* parent);
