/*
 * Builds header controls from section definitions, each backed by a model with columns but no
 * rows, and sets up gapless vertical layouts.
 */
#include "VXHeader.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QVBoxLayout>

QHeaderView* VXMakeHeader(const QString& name, const QList<TVXSectionDef>& sections,
                          QWidget* parent) {
    auto* header = new QHeaderView(Qt::Horizontal, parent);
    header->setObjectName(name);
    // Parented to the header, so it is deleted with it; setModel takes no ownership.
    auto* model = new QStandardItemModel(0, int(sections.size()), header);
    for (int i = 0; i < sections.size(); ++i) {
        auto* item = new QStandardItem(QString::fromUtf8(sections[i].Text));
        item->setTextAlignment(sections[i].Align | Qt::AlignVCenter);
        model->setHorizontalHeaderItem(i, item);
    }
    header->setModel(model);
    header->setFixedHeight(VXHeaderHeight);
    // Otherwise the style's minimum would widen narrower sections.
    header->setMinimumSectionSize(0);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    // Must follow setModel, because the header has no sections before that.
    for (int i = 0; i < sections.size(); ++i) {
        header->setSectionResizeMode(i, QHeaderView::Interactive);
        header->resizeSection(i, sections[i].Width);
    }
    return header;
}

void VXStackLayout(QWidget* panel) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}
