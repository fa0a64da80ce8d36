#pragma once
// The item list panel: handlers of the item list, the item editing commands, the panel switches
// and the commands that show the file browser and the image view.
#include <QFileIconProvider>
#include <QObject>
#include <QPoint>

class QAction;
class QPainter;
class QRect;
class TFormMain;
class TVXItem;
struct TVXDrawItemState;

class TVXItemPane : public QObject {
    Q_OBJECT
public:
    explicit TVXItemPane(TFormMain& form);

    TFormMain& Form;

    void Act_item_AddExecute(); // also Act_tool_FileBrowser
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
    void pop_item_FileNameAllClick(QAction* sender); // both file-name lists

    // The panel switches: Qt has already inverted the checked state when these run.
    void Act_show_FrameListExecute();
    void Act_show_ItemListExecute();
    void Act_show_InfoListExecute();
    void Act_tool_ImageViewExecute();

    // Enabling tests.
    bool Act_item_AddUpdate() const;
    bool Act_item_DeleteUpdate() const; // shared by every command that needs a selection
    bool Act_item_PasteUpdate() const;
    bool Act_item_MoveUpUpdate() const;
    bool Act_item_MoveDownUpdate() const;

    // ---- The item list (VXItemPaneList.cpp, drawing in VXItemPaneDraw.cpp)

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

    void ListBoxItemsDrawItem(QPainter& canvas, int index, const QRect& rect,
                              TVXDrawItemState state);
    void ListBoxItemsClick();
    void ListBoxItemsDblClick();
    void ListBoxItemsMouseUp(Qt::MouseButton button, const QPoint& pos);
    void HeaderItemsSectionResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Hooks the handlers above to the list and its header.
    void ConnectItemList();
    // The item on a row of the list, null when no frame is current or the row names no item.
    TVXItem* RowItem(int row) const;
    // The shell icon of an item, fetched on first use and kept by the item.
    void FetchIcon(TVXItem& item);

    QFileIconProvider FIconProvider;
    QPoint FLastMousePos; // of the last press or double click in the list
};
