/*
 * Paints popup rows and the closed field through one hook: the delegate forwards rows with the
 * last state value false, while paintEvent draws the style's frame and calls the hook with it
 * true.
 */
#include "VXOwnerCombo.h"

#include "VXListBox.h"

#include <QAbstractItemView>
#include <QStylePainter>

TVXOwnerCombo::TVXOwnerCombo(QWidget* parent)
    : QComboBox(parent), FDelegate(new TVXRowDelegate(this)) {
    setEditable(false);
    setItemDelegate(FDelegate);
    // OnDrawItem is read at each paint, so it may be set or replaced later.
    FDelegate->OnDrawItem = [this](QPainter& canvas, int index, const QRect& rect,
                                   TVXDrawItemState state) {
        if (OnDrawItem) OnDrawItem(canvas, index, rect, {state.Selected, state.Focused, false});
    };
}

int TVXOwnerCombo::ItemHeight() const {
    return FDelegate->ItemHeight;
}

void TVXOwnerCombo::SetItemHeight(int height) {
    FDelegate->ItemHeight = std::max(height, 1);
    view()->doItemsLayout();
}

void TVXOwnerCombo::paintEvent(QPaintEvent* event) {
    if (!OnDrawItem) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.save();
    // Keeps the hook's drawing inside the field, off the frame and arrow.
    painter.setClipRect(field);
    // currentIndex() is -1 when nothing is chosen, so the hook must cope with that.
    OnDrawItem(painter, currentIndex(), field, {hasFocus(), hasFocus(), true});
    painter.restore();
}
