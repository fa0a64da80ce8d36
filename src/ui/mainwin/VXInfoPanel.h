#pragma once
// The message list panel (PanelInfo): draws the lines of the session's message list as a small
// tree, shows the picture of a selected hit, and on a double click jumps to an item hit or adds a
// file hit to the current frame.
#include "VXListBox.h"

#include <QString>
#include <QWidget>

class QKeyEvent;
class QPainter;
class TVXInfoFindFileSub;
class TVXInfoFindItemSub;
class TVXItemSelection;
class TVXPaneHost;
class TVXSession;

class TVXInfoPanel : public QWidget {
    Q_OBJECT
public:
    TVXInfoPanel(TVXSession& session, TVXPaneHost& host, TVXItemSelection& items,
                 QWidget* parent = nullptr);

    TVXListBox* ListBoxInfos = nullptr;

    void ListBoxInfosDrawItem(QPainter& canvas, int index, const QRect& rect,
                              TVXDrawItemState state);
    void ListBoxInfosClick();
    void ListBoxInfosDblClick();
    bool ListBoxInfosKeyPress(QKeyEvent* event); // true: consumed
    // The whole text of a line that the panel's width cuts, empty otherwise.
    QString ListBoxInfosHint(int index, const QRect& rect) const;
    void JumpToItemHit(const TVXInfoFindItemSub& hit);
    void AddFileHitAsItem(const TVXInfoFindFileSub& hit);

    // The text drawn on a display line, worked out from the current document; empty for a line
    // without an entry.
    QString LineText(int line) const;

private:
    // Sets the row count to the number of lines and makes the last line current.
    void RefreshInfoList();

    TVXSession& FSession;
    TVXPaneHost& FHost;
    TVXItemSelection& FItems;
};
