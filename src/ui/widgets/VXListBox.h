#pragma once
// Virtual owner-drawn lists: a view over a model that stores only a row count, and a delegate
// that hands every row to a drawing hook, which paints it from the document.
#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QListView>

#include <functional>
#include <vector>

class QMenu;

// A model that is only a row count. Changing the count adds or removes rows at the end, so the
// rows that remain keep their selection and the current row.
class TVXCountModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TVXCountModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int Count() const { return FCount; }
    void SetCount(int count); // below 0 counts as 0

private:
    int FCount = 0;
};

// What a drawing hook gets besides the row: its state.
struct TVXDrawItemState {
    bool Selected = false;
    bool Focused = false; // the current row of a list that has the keyboard focus
};

// Draws row `index` into `rect` (list coordinates) on `canvas`.
using TVXDrawItemEvent =
    std::function<void(QPainter& canvas, int index, const QRect& rect, TVXDrawItemState state)>;

// Gives every row a fixed height and hands its painting to OnDrawItem. Without a hook a row is
// filled with the highlight colour when selected and left blank otherwise.
class TVXRowDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    explicit TVXRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    int ItemHeight = 16;
    TVXDrawItemEvent OnDrawItem;
};

// The list box: a count-only model, the row delegate and hooks named after the events of an
// owner-drawn list box. Right-button presses never change the selection; typing letters never
// jumps to a row.
class TVXListBox : public QListView {
    Q_OBJECT
public:
    explicit TVXListBox(bool multiSelect, QWidget* parent = nullptr);
    // The model and the selection model go after this object's own part: they tell it nothing
    // more.
    ~TVXListBox() override;

    int Count() const { return FModel->Count(); }
    void SetCount(int count);
    int ItemHeight() const { return FDelegate->ItemHeight; }
    void SetItemHeight(int height);

    // The current row (the row with the focus mark), -1 when none. In a single-selection list
    // setting it also selects that row alone; in a multi-selection list the selection stays.
    // Both scroll the row into view.
    int ItemIndex() const;
    void SetItemIndex(int index);

    // The selection is read from runs of adjacent rows that the list keeps until the selection
    // or the rows change, so that these cost the same however many rows are selected (Selected
    // a binary search, SelCount nothing).
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    std::vector<int> SelectedRows() const; // ascending
    // Exactly these rows (ascending) selected, in time linear in their number; the current row
    // stays.
    void SetSelectedRows(const std::vector<int>& rows);
    void ClearSelection();

    // The row shown at the top, and scrolling so that a row is there (as far as the rows
    // below it allow; clamped to the existing rows).
    int TopIndex() const;
    void SetTopIndex(int index);

    // The row at a point in list (viewport) coordinates, -1 when no existing row is there.
    int ItemAtPos(const QPoint& pos) const;
    QRect ItemRect(int index) const;
    // Repaint one row, or every row.
    void InvalidateItem(int index);
    void Invalidate();

    // Hooks; any may stay empty.
    TVXDrawItemEvent& OnDrawItem() { return FDelegate->OnDrawItem; }
    std::function<void()> OnClick;    // the user changed the current row or the selection
    std::function<void()> OnDblClick; // a double click anywhere in the list
    std::function<void(Qt::MouseButton button, const QPoint& pos)> OnMouseUp;
    // A key press; returning true consumes it.
    std::function<bool(QKeyEvent* event)> OnKeyPress;
    // The tool tip of a row at a point (list coordinates): the whole text of a cell that its
    // column cuts, empty for none. area starts as the row's visible part; narrowing it to the cell
    // makes the tip go when the mouse leaves that cell.
    std::function<QString(int index, const QPoint& pos, QRect& area)> OnHint;

    QMenu* PopupMenu = nullptr; // shown on the context-menu request
    // OnClick also for a left click on the current row that changes nothing (not for the clicks of
    // a double click), for lists whose click shows the row's content again.
    bool ClickOnCurrentRow = false;

    void keyboardSearch(const QString& search) override;

protected:
    // A single-selection list always keeps its selected row (Ctrl+click does not clear it).
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // Selected rows first to last, both included; ascending, apart and not adjacent.
    struct TRun {
        int First = 0;
        int Last = 0;
        bool operator==(const TRun&) const = default;
    };
    const std::vector<TRun>& Runs() const;
    void SelectionTouched() { FRunsValid = false; }

    struct TSnapshot {
        int Current = -1;
        std::vector<TRun> Runs;
        bool operator==(const TSnapshot&) const = default;
    };
    TSnapshot Snapshot() const;
    bool ClickIfChanged(); // true when OnClick was due

    mutable std::vector<TRun> FRuns;
    mutable int FRunRows = 0; // rows in FRuns
    mutable bool FRunsValid = false;
    TVXCountModel* FModel;
    TVXRowDelegate* FDelegate;
    TSnapshot FBefore;
    bool FPlainClick = false; // a left press that changed nothing, its release still to come
};

// The absolute pixel height of a font, as the row height rule uses it.
int VXFontHeight(const QFont& font);
// Whether one line of text in that font is wider than width pixels.
bool VXTextCut(const QFont& font, const QString& text, int width);
