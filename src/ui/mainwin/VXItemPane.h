#pragma once
// The item list panel (PanelItems): the header and the item list of the current frame, their
// handlers, the selection that the item commands work on and the icons of the items' files.
#include "VXItemSelection.h"

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QHeaderView;
class QPainter;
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

    // ---- The item commands (VXItemCommands.cpp); each does nothing when its test fails
    void Act_item_DeleteExecute();
    void Act_item_CutExecute();
    void Act_item_CopyExecute();
    void Act_item_PasteExecute();
    void Act_item_MoveUpExecute();
    void Act_item_MoveDownExecute();
    void Act_item_PosLExecute();
    void Act_item_PosRExecute();
    void Act_item_PosUExecute();
    void Act_item_PosDExecute();
    void Act_item_InputXExecute();
    void Act_item_InputYExecute();
    void Act_item_VisibleOnExecute();
    void Act_item_VisibleOffExecute();
    void Act_item_TransOnExecute();
    void Act_item_TransOffExecute();
    void Act_item_TransColorExecute();
    void Act_item_InputMemo1Execute();
    void Act_item_InputMemo2Execute();
    void Act_item_InputMemo3Execute();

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
    // The whole text of the cell under pos when its column cuts it, empty otherwise; area
    // becomes the cell.
    QString ListBoxItemsHint(int index, const QPoint& pos, QRect& area) const;

    // The small icon of a picture file, asked for once per path; null while the desktop has none.
    QIcon FileIcon(const QString& path);

signals:
    // Rows were selected or deselected, by the user or by a command.
    void SelectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The cell of a section on a row: the row between the section's edges, 3 pixels in on each
    // side (list coordinates).
    QRect CellRect(int section, const QRect& rowRect) const;
    // The text of a column on a row, the part of the row it is drawn in (list coordinates) and
    // its alignment; no text for the columns that show boxes only.
    struct TCellText {
        QString Text;
        QRect Box;
        Qt::Alignment Align;
    };
    TCellText CellTextOf(const TVXItem& item, int row, int column, const QRect& rowRect) const;
    // The text prompt of a field for the selected items, starting at the current row's value.
    void InputField(TVXItemField field);
    void Nudge(int dx, int dy);
    // The item on a row of the list, null when no frame is current or the row names no item.
    TVXItem* RowItem(int row) const;
    // The rows follow the current frame's items: the count when items come or go, the rows an
    // edit names when fields change; another frame's rows start unselected.
    void DocumentChanged(const TVXChange& change);
    void RefreshItemList();
    void CurFrameChanged(TVXFrameId frame, TVXFrameId previous);

    TVXSession& FSession;
    TVXPaneHost& FHost;
    TVXActionList& FActions;
    QFileIconProvider FIconProvider;
    QHash<QString, QIcon> FIcons;
    QPoint FLastMousePos; // of the last press or double click in the list
};
