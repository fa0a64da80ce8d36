/*
 * Shows a list whose rows have no content of their own: the model answers only with a count, and
 * the delegate passes the row number to a drawing hook. Qt's selection model holds the selection,
 * from which Runs() derives sorted runs when asked; change signals mark them stale. Mouse and key
 * handlers store the current row and the runs in FBefore, let QListView act, then call
 * ClickIfChanged, and that comparison rather than a Qt signal decides whether OnClick is due. The
 * setters do not call OnClick themselves.
 */
#include "VXListBox.h"

#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <iterator>
#include <utility>

// ---------------------------------------------------------------------------- TVXCountModel

TVXCountModel::TVXCountModel(QObject* parent) : QAbstractListModel(parent) {}

int TVXCountModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows have no children; answering FCount there would turn
    // the flat list into a tree.
    return parent.isValid() ? 0 : FCount;
}

QVariant TVXCountModel::data(const QModelIndex&, int) const {
    return {};
}

void TVXCountModel::SetCount(int count) {
    count = std::max(count, 0);
    if (count > FCount) {
        // Both ends are included: growing from 5 to 8 announces rows 5 to 7. FCount has to change
        // between the begin and end calls, as Qt expects the old count before and the new one
        // after.
        beginInsertRows(QModelIndex(), FCount, count - 1);
        FCount = count;
        endInsertRows();
    } else if (count < FCount) {
        // Shrinking from 8 to 5 removes rows 5 to 7, so a selection among rows 0 to 4 is
        // untouched.
        beginRemoveRows(QModelIndex(), count, FCount - 1);
        FCount = count;
        endRemoveRows();
    }
}

// ---------------------------------------------------------------------------- TVXRowDelegate

TVXRowDelegate::TVXRowDelegate(QObject* parent) : QAbstractItemDelegate(parent) {}

void TVXRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    TVXDrawItemState state;
    state.Selected = option.state.testFlag(QStyle::State_Selected);
    state.Focused = option.state.testFlag(QStyle::State_HasFocus);
    // The view goes on painting with the same painter, so a pen, font or clip set by the hook must
    // not leak into the next row.
    painter->save();
    if (OnDrawItem) {
        OnDrawItem(*painter, index.row(), option.rect, state);
    } else if (state.Selected) {
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    }
    painter->restore();
}

QSize TVXRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height is what counts here; the width is held at 1 or more so that an option without a
    // rectangle does not give an empty size.
    return QSize(std::max(option.rect.width(), 1), ItemHeight);
}

// ---------------------------------------------------------------------------- TVXListBox

TVXListBox::TVXListBox(bool multiSelect, QWidget* parent)
    : QListView(parent), FModel(new TVXCountModel(this)), FDelegate(new TVXRowDelegate(this)) {
    // Comes first because setModel creates the selection model that the connections below attach
    // to.
    setModel(FModel);
    setItemDelegate(FDelegate);
    // Lets the view measure one row and reuse the result, which holds because sizeHint gives the
    // same height for any row.
    setUniformItemSizes(true);
    setSelectionMode(multiSelect ? ExtendedSelection : SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // SetTopIndex depends on this mode: the scroll bar then counts rows, not pixels.
    setVerticalScrollMode(ScrollPerItem);
    setAcceptDrops(false);
    setDragEnabled(false);
    setFrameShape(QFrame::NoFrame);
    // The splitters may make a list as small as a row; a scroll area's own minimum is larger.
    setMinimumSize(1, 1);
    // Whatever changes the selection or the rows under it makes the runs stale.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SelectionTouched(); });
    connect(selectionModel(), &QItemSelectionModel::modelChanged, this,
            [this] { SelectionTouched(); });
    // Runs are clipped to Count(), so a new count makes them stale too. On a removal the selection
    // model can report its change before FCount has dropped; runs rebuilt at that moment are
    // discarded by these later signals.
    connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] { SelectionTouched(); });
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, [this] { SelectionTouched(); });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { SelectionTouched(); });
    connect(FModel, &QAbstractItemModel::layoutChanged, this, [this] { SelectionTouched(); });
}

TVXListBox::~TVXListBox() {
    disconnect(selectionModel(), nullptr, this, nullptr);
    disconnect(FModel, nullptr, this, nullptr);
}

void TVXListBox::SetCount(int count) {
    FModel->SetCount(count);
    // Needed even when the count stays the same: the model then signals nothing, although the rows
    // may stand for other data.
    Invalidate();
}

void TVXListBox::SetItemHeight(int height) {
    FDelegate->ItemHeight = std::max(height, 1);
    // Uniform sizes are cached by the view; a layout pass takes the new height.
    doItemsLayout();
    Invalidate();
}

int TVXListBox::ItemIndex() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TVXListBox::SetItemIndex(int index) {
    // An index outside the rows, -1 included, becomes the invalid index, which means no current
    // row.
    const QModelIndex i = (index >= 0 && index < Count()) ? FModel->index(index) : QModelIndex();
    if (selectionMode() == SingleSelection) {
        if (i.isValid())
            selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
        else
            selectionModel()->clear();
    } else {
        // NoUpdate moves the current row and leaves the selected rows as they are.
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    }
    if (i.isValid()) scrollTo(i);
}

// Fills FRuns and FRunRows together, once per change. The returned reference shows the cached
// vector itself, so whoever needs the runs beyond the next change must copy them, as Snapshot
// does.
const std::vector<TVXListBox::TRun>& TVXListBox::Runs() const {
    if (FRunsValid) return FRuns;
    // From the ranges, which may overlap and come in any order: sorted and joined, never a row at
    // a time.
    FRuns.clear();
    FRunRows = 0;
    const int count = Count();
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        // Cuts the range to existing rows; one that has none left ends up with first above last
        // and is dropped.
        const int first = std::max(range.top(), 0), last = std::min(range.bottom(), count - 1);
        if (first <= last) FRuns.push_back(TRun{first, last});
    }
    std::sort(FRuns.begin(), FRuns.end(),
              [](const TRun& a, const TRun& b) { return a.First < b.First; });
    // Joins in place, with kept never ahead of the run being read. Sorted ranges 0-2, 3-3, 5-7 and
    // 6-9 become 0-3, as 3 <= 2 + 1, and 5-9, as 5 > 3 + 1 but 6 <= 7 + 1; FRunRows is then 4 + 5
    // = 9.
    size_t kept = 0;
    for (const TRun& run : FRuns) {
        if (kept > 0 && run.First <= FRuns[kept - 1].Last + 1)
            FRuns[kept - 1].Last = std::max(FRuns[kept - 1].Last, run.Last);
        else
            FRuns[kept++] = run;
    }
    FRuns.resize(kept);
    for (const TRun& run : FRuns)
        FRunRows += run.Last - run.First + 1;
    FRunsValid = true;
    return FRuns;
}

bool TVXListBox::Selected(int index) const {
    if (index < 0 || index >= Count()) return false;
    const std::vector<TRun>& runs = Runs();
    // The last run that starts at or before the row.
    auto it = std::upper_bound(runs.begin(), runs.end(), index,
                               [](int row, const TRun& run) { return row < run.First; });
    // With runs 0-3 and 5-9, row 4 finds 0-3, whose Last is too small, and row 7 finds 5-9. A
    // result at begin() means that the row lies before the first run.
    return it != runs.begin() && std::prev(it)->Last >= index;
}

void TVXListBox::SetSelected(int index, bool selected) {
    if (index < 0 || index >= Count()) return;
    // Changes this row alone, without clearing others. The selection model does not enforce the
    // view's selection mode, so use SetItemIndex to replace the selected row of a single-selection
    // list.
    selectionModel()->select(FModel->index(index), selected ? QItemSelectionModel::Select
                                                            : QItemSelectionModel::Deselect);
}

int TVXListBox::SelCount() const {
    // Called to bring FRunRows up to date; the returned runs are not needed.
    Runs();
    return FRunRows;
}

std::vector<int> TVXListBox::SelectedRows() const {
    std::vector<int> rows;
    rows.reserve(size_t(SelCount()));
    for (const TRun& run : Runs())
        for (int row = run.First; row <= run.Last; ++row)
            rows.push_back(row);
    return rows;
}

void TVXListBox::SetSelectedRows(const std::vector<int>& rows) {
    // Runs of adjacent rows become one range each.
    QItemSelection selection;
    // Rows 2, 3, 4, 8, 9 give the ranges 2-4 and 8-9. Unsorted input would merely join fewer rows.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1)
            ++j;
        const int first = rows[i], last = rows[j - 1];
        // A run that reaches outside the list is left out as a whole, so callers should pass
        // existing rows only.
        if (first >= 0 && last < Count())
            selection.select(FModel->index(first), FModel->index(last));
        i = j;
    }
    // Cleared first, then selected: the selection model compares the old ranges with the new
    // ones pair by pair when both are there, which is quadratic in scattered rows.
    selectionModel()->clearSelection();
    if (!selection.isEmpty()) selectionModel()->select(selection, QItemSelectionModel::Select);
}

void TVXListBox::ClearSelection() {
    // Unlike the selection model's clear(), this keeps the current row.
    selectionModel()->clearSelection();
}

int TVXListBox::TopIndex() const {
    return Count() > 0 ? ItemAtPos(QPoint(0, 0)) : -1;
}

void TVXListBox::SetTopIndex(int index) {
    // Without rows the clamp below would have an upper bound of -1 under its lower bound of 0,
    // which std::clamp does not allow.
    if (Count() == 0) return;
    // Rows scroll one at a time: the scroll bar's value is the top row once the rows are laid out.
    executeDelayedItemsLayout();
    // Callers may pass a negative result of row minus offset; it becomes 0. The scroll bar applies
    // its own maximum as well, so a row near the end may come to stand below the top.
    verticalScrollBar()->setValue(std::clamp(index, 0, Count() - 1));
}

int TVXListBox::ItemAtPos(const QPoint& pos) const {
    const QModelIndex i = indexAt(pos);
    return i.isValid() ? i.row() : -1;
}

QRect TVXListBox::ItemRect(int index) const {
    if (index < 0 || index >= Count()) return {};
    return visualRect(FModel->index(index));
}

void TVXListBox::InvalidateItem(int index) {
    const QRect r = ItemRect(index);
    // A row that does not exist has an empty rectangle, and then nothing is repainted.
    if (!r.isEmpty()) viewport()->update(r);
}

void TVXListBox::Invalidate() {
    viewport()->update();
}

// The base would match the typed letters against the rows' texts, and data() has none to offer.
void TVXListBox::keyboardSearch(const QString&) {}

TVXListBox::TSnapshot TVXListBox::Snapshot() const {
    return TSnapshot{ItemIndex(), Runs()};
}

bool TVXListBox::ClickIfChanged() {
    TSnapshot now = Snapshot();
    if (now == FBefore) return false;
    // Advanced before the hook is called, so that the release after a press does not report the
    // same change a second time.
    FBefore = std::move(now);
    if (OnClick) OnClick();
    return true;
}

QItemSelectionModel::SelectionFlags TVXListBox::selectionCommand(const QModelIndex& index,
                                                                 const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
    // The base answers Deselect for Ctrl+click on the selected row; NoUpdate leaves that row
    // selected.
    if (selectionMode() == SingleSelection && flags.testFlag(QItemSelectionModel::Deselect))
        return QItemSelectionModel::NoUpdate;
    // Shift+click and Shift+arrow select the range from the anchor alone; only with Ctrl do the
    // other selected rows stay.
    if (selectionMode() == ExtendedSelection && flags.testFlag(QItemSelectionModel::Current)) {
        // A call without an input event falls back to the modifiers the application last saw.
        const Qt::KeyboardModifiers mods = event && event->isInputEvent()
                                               ? static_cast<const QInputEvent*>(event)->modifiers()
                                               : QGuiApplication::keyboardModifiers();
        // After a click on row 2, Ctrl+click on 5 and Shift+click on 8, Clear drops row 2 and
        // leaves 5 to 8; without it row 2 would stay selected.
        if (!mods.testFlag(Qt::ControlModifier)) return flags | QItemSelectionModel::Clear;
    }
    return flags;
}

void TVXListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // A right click only asks for the popup menu.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    // Taken before the view handles the press, since the old state cannot be recovered afterwards.
    FBefore = Snapshot();
    if (selectionMode() == SingleSelection && !indexAt(event->position().toPoint()).isValid()) {
        // Below the last row: the selected row stays selected and highlighted, as it stays
        // current; the view would clear the one and keep the other.
        setFocus(Qt::MouseFocusReason);
        FPlainClick = false;
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
    // ClickIfChanged stands first so that it runs whichever button was pressed, not just for the
    // left one.
    FPlainClick = !ClickIfChanged() && event->button() == Qt::LeftButton;
}

void TVXListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton)
        QListView::mouseReleaseEvent(event);
    else
        event->accept();
    // Reading also resets the flag, so one press can account for one release at most.
    const bool plain = std::exchange(FPlainClick, false);
    // A change found at the release reports itself. Otherwise the click counts only if the pointer
    // is still over the current row when the button comes up.
    if (!ClickIfChanged() && plain && ClickOnCurrentRow && event->button() == Qt::LeftButton &&
        ItemIndex() >= 0 && ItemAtPos(event->position().toPoint()) == ItemIndex() && OnClick)
        OnClick();
    if (OnMouseUp) OnMouseUp(event->button(), event->position().toPoint());
}

void TVXListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click arrives here instead of in mousePressEvent; a flag left
    // set would make the release that follows count as a plain click.
    FPlainClick = false;
    FBefore = Snapshot();
    QListView::mouseDoubleClickEvent(event);
    // Runs before OnDblClick, so a handler that acts on the selection has already been told of a
    // change to it.
    ClickIfChanged();
    if (OnDblClick && event->button() == Qt::LeftButton) OnDblClick();
}

void TVXListBox::keyPressEvent(QKeyEvent* event) {
    // The hook sees the key first; a key it consumes neither moves the current row nor leads to
    // OnClick.
    if (OnKeyPress && OnKeyPress(event)) {
        event->accept();
        return;
    }
    FBefore = Snapshot();
    QListView::keyPressEvent(event);
    ClickIfChanged();
}

void TVXListBox::contextMenuEvent(QContextMenuEvent* event) {
    if (PopupMenu) {
        // popup() returns without waiting for a choice, so the menu must outlive this call.
        PopupMenu->popup(event->globalPos());
        event->accept();
    } else {
        QListView::contextMenuEvent(event);
    }
}

bool TVXListBox::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QListView::viewportEvent(event);
    // Only a cut cell has a tip; the rows hold no texts for the view's own tips.
    const auto* help = static_cast<QHelpEvent*>(event);
    const int row = ItemAtPos(help->pos());
    // Rows may reach beyond the viewport, which cuts them too.
    QRect area = ItemRect(row).intersected(viewport()->rect());
    // Over empty space row is -1 and the hook is not asked. The hook may narrow area, which is why
    // showText gets it afterwards.
    const QString tip = row >= 0 && OnHint ? OnHint(row, help->pos(), area) : QString();
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, viewport(), area);
    }
    // Reported as handled even without a tip, so the event does not go on to the view's own tip
    // handling.
    return true;
}

int VXFontHeight(const QFont& font) {
    // A font set in points has a pixelSize() of -1; QFontInfo then gives the size of the font
    // actually used.
    if (font.pixelSize() > 0) return font.pixelSize();
    return QFontInfo(font).pixelSize();
}

bool VXTextCut(const QFont& font, const QString& text, int width) {
    // A text exactly as wide as the column fits: 60 pixels in 60 is not cut, 61 is.
    return QFontMetrics(font).horizontalAdvance(text) > width;
}
