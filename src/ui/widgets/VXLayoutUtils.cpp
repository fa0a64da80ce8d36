#include "VXLayoutUtils.h"

#include "VXScreenPlace.h"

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

namespace {

// Desktops draw full captions larger than the window's text, often bold: the widest of theirs is
// about a quarter larger than the application's font.
QFont CaptionFont() {
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.25);
    else
        font.setPixelSize(font.pixelSize() * 5 / 4);
    return font;
}

} // namespace

int VXCaptionWidth(const QString& caption, bool small) {
    const QFont font = small ? QApplication::font() : CaptionFont();
    // The close box and margins on both sides of the text; a full caption has an icon first.
    const int boxes = small ? 3 : 4;
    // Each box about as wide as the bar is high.
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(caption) + boxes * metrics.height();
}

QMargins VXFrameMargins(const QWidget* window) {
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    if (outer != inner)
        return {inner.left() - outer.left(), inner.top() - outer.top(),
                outer.right() - inner.right(), outer.bottom() - inner.bottom()};
    constexpr int Border = 2;
    return {Border, QFontMetrics(CaptionFont()).height() + Border, Border, Border};
}

QRect VXPlaceWindow(const QWidget* window, int left, int top, int width, int height) {
    // A layout's minimum counts before the window first shows it.
    const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
    return VXPlaceOnScreens(left, top, width, height, VXAvailableScreens(), VXFrameMargins(window),
                            minimum);
}

void VXMoveOnScreens(QWidget* window, const QPoint& topLeft) {
    const QMargins m = VXFrameMargins(window);
    const QPoint inset(m.left(), m.top());
    const QPoint inside = topLeft + inset;
    const QRect r =
        VXPlaceWindow(window, inside.x(), inside.y(), window->width(), window->height());
    // Until the desktop has framed the window, a position may be taken for its inside's or its
    // frame's; the inside's rectangle leaves the room for the title bar either way.
    if (window->frameGeometry() == window->geometry())
        window->setGeometry(r);
    else {
        window->move(r.topLeft() - inset);
        if (r.size() != window->size()) window->resize(r.size());
    }
}
