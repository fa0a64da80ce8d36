#pragma once
// The item list panel (PanelItems): the header and the item list of the current frame, their
// handlers, the selection that the item commands work on and the icons of the items' files.
#include "VXItemSelection.h"

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QPoint>
#include <QWidget>

class QHeaderView;
class QPainter;
class QRect;
class TVXActionList;
class TVXItem;
class TVXList;
class TVXListBox;
class TVXPaneHost;
struct TVXDrawItemState;

class TVXItemPane : public QWidget, public TVXItemSelection {
    Q_OBJECT
public:
    // actions: the command list whose commands a double click opens.
    TVXItemPane(TVXSession& session, TVXPaneHost& host, TVXActionList& actions,
                QWidget* parent = nullptr);

    QHeaderView* HeaderItems = nullptr;
    TVXListBox* ListBoxItems = nullptr;

    // Columns of the item list: the sections of HeaderItems.
    enum TItemColumn {
        colId,
        colName,
        colType,
        colX,
        colY,
        colTrans,
        colMemo1,
        colMemo2,
        colMemo3,
        colSpare,
        ColumnCount
    };
    // Width of the box part at the left of the name and transparency columns.
    static constexpr int BoxWidth = 24;

    // The section under x (list coordinates): the first whose right edge is at or beyond x, so a
    // boundary pixel belongs to the left section; the section count beyond the last one.
    int ColumnAt(int x) const;
    // Left and right (first pixel outside) edges of a section, in list coordinates, as the
    // header has them now.
    int SectionLeft(int section) const;
    int SectionRight(int section) const;
    // The command that a double click at x opens, empty for none.
    QString ColumnCommand(int x) const;

    // ---- The selection
    TVXRows SelectedRows() const override;
    void SelectRow(int row) override;
    void ClearSelection() override;
    int CurrentRow() const; // -1 when none
    // No current frame, or no row selected.
    bool NoItemSelected() const;

    // ---- Enabling tests of the item commands
    bool Act_item_AddUpdate() const;    // a frame is current
    bool Act_item_DeleteUpdate() const; // shared by every command that needs a selection
    bool Act_item_PasteUpdate() const;
    bool Act_item_MoveUpUpdate() const;
    bool Act_item_MoveDownUpdate() const;

    // ---- List events
    void ListBoxItemsDrawItem(QPainter& canvas, int index, const QRect& rect,
                              TVXDrawItemState state);
    void ListBoxItemsClick();
    void ListBoxItemsDblClick();
    void ListBoxItemsMouseUp(Qt::MouseButton button, const QPoint& pos);
    void HeaderItemsSectionResize();

    // The small icon of a picture file, asked for once per path; null while the desktop has none.
    QIcon FileIcon(const QString& path);

signals:
    // Rows were selected or deselected, by the user or by a command.
    void SelectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The item on a row of the list, null when no frame is current or the row names no item.
    TVXItem* RowItem(int row) const;
    // Session events: the rows follow the current frame's items; another frame's rows start
    // unselected.
    void RefreshItemList();
    void CurFrameChanged(TVXList* frame, TVXList* previous);

    TVXSession& FSession;
    TVXPaneHost& FHost;
    TVXActionList& FActions;
    QFileIconProvider FIconProvider;
    QHash<QString, QIcon> FIcons;
    QPoint FLastMousePos; // of the last press or double click in the list
};
