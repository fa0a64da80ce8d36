#include "VXLayoutUtils.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

QWidget* VXPanel(const QString& name, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return panel;
}

QSplitter* VXSplitter(const QString& name, Qt::Orientation orientation, int handleWidth,
                      QWidget* parent) {
    auto* splitter = new QSplitter(orientation, parent);
    splitter->setObjectName(name);
    splitter->setHandleWidth(handleWidth);
    splitter->setOpaqueResize(true);
    splitter->setChildrenCollapsible(false);
    return splitter;
}

QHeaderView* VXMakeHeader(const QString& name, const QList<TVXHeaderSection>& sections, int height,
                          QWidget* parent) {
    auto* header = new QHeaderView(Qt::Horizontal, parent);
    header->setObjectName(name);
    auto* model = new QStandardItemModel(0, int(sections.size()), header);
    for (int i = 0; i < sections.size(); ++i) {
        auto* item = new QStandardItem(sections[i].Text);
        item->setTextAlignment(sections[i].Align | Qt::AlignVCenter);
        model->setHorizontalHeaderItem(i, item);
    }
    header->setModel(model);
    header->setFixedHeight(height);
    header->setMinimumSectionSize(0);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    for (int i = 0; i < sections.size(); ++i) {
        header->setSectionResizeMode(i, QHeaderView::Interactive);
        header->resizeSection(i, sections[i].Width);
    }
    return header;
}

int VXCaptionWidth(const QString& caption, bool small) {
    QFont font = QApplication::font();
    int boxes = 2; // the close box and a margin after the text
    if (!small) {
        // Desktops draw full captions larger than the window's text, often bold: the widest of
        // theirs is about a quarter larger than the application's font. An icon comes first.
        font.setBold(true);
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * 1.25);
        else
            font.setPixelSize(font.pixelSize() * 5 / 4);
        ++boxes;
    }
    // Each box about as wide as the bar is high.
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(caption) + boxes * metrics.height();
}
