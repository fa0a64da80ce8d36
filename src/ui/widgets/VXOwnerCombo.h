#pragma once
// An owner-drawn drop-down list: rows of a fixed height, no free text entry, and one drawing hook
// that paints the rows of the open list and the closed box alike.
#include <QComboBox>

#include <functional>

class TVXRowDelegate;

struct TVXComboDrawState {
    bool Selected = false;  // the highlighted row, or the closed box while it has the focus
    bool Focused = false;   // the row or box that carries the focus mark
    bool ComboEdit = false; // the closed box itself, not a row of the open list
};

// Draws row `index` (-1: no row is chosen) into `rect` on `canvas`.
using TVXComboDrawEvent =
    std::function<void(QPainter& canvas, int index, const QRect& rect, TVXComboDrawState state)>;

class TVXOwnerCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TVXOwnerCombo(QWidget* parent = nullptr);

    int ItemHeight() const;
    void SetItemHeight(int height);

    // Without a hook the combo box draws itself as usual.
    TVXComboDrawEvent OnDrawItem;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TVXRowDelegate* FDelegate;
};
