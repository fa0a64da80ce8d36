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
class TVXInfoItem;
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

    // Around lines added while the panel shows the list (a running file search): the row count
    // follows the lines, and the current and top rows stay on the entries they showed.
    void InfoLinesAdding();
    void InfoLinesAdded();

private:
    // Sets the row count to the number of lines and makes the last line current.
    void RefreshInfoList();

    TVXSession& FSession;
    TVXPaneHost& FHost;
    TVXItemSelection& FItems;
    // The entries on the current and top rows before lines were added; compared, never followed.
    const TVXInfoItem* FKeepCurrent = nullptr;
    const TVXInfoItem* FKeepTop = nullptr;
};
