#pragma once
// The message list panel: draws the lines of the main window's message list as a small tree,
// shows the picture of a selected hit, and on a double click jumps to an item hit or adds a file
// hit to the current frame.
#include "VXListBox.h"

#include <QObject>
#include <QString>

class QKeyEvent;
class QPainter;
class TFormMain;
class TVXInfoFindFileSub;
class TVXInfoFindItemSub;

class TVXInfoPanel : public QObject {
    Q_OBJECT
public:
    explicit TVXInfoPanel(TFormMain& form);
    ~TVXInfoPanel() override;

    TFormMain& Form;

    void ListBoxInfosDrawItem(QPainter& canvas, int index, const QRect& rect,
                              TVXDrawItemState state);
    void ListBoxInfosClick();
    void ListBoxInfosDblClick();
    bool ListBoxInfosKeyPress(QKeyEvent* event); // true: consumed
    void JumpToItemHit(const TVXInfoFindItemSub& hit);
    void AddFileHitAsItem(const TVXInfoFindFileSub& hit);

    // The text drawn on a display line, worked out from the current document; empty for a line
    // without an entry.
    QString LineText(int line) const;
};
