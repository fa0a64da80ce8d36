/*
 * Keeps the item list in step with the current frame and answers which item commands may run. The
 * list holds row numbers only, so document changes are turned into a new row count, a repaint of
 * some rows or a cleared selection. The list box owns the selection; the pane reads and sets it
 * for its callers and passes its changes on as SelectionChanged. The enabling tests are worked out
 * from the session and that selection at each call, with no state of their own.
 */
#include "VXItemPane.h"

#include "VXHeader.h"
#include "VXListBox.h"
#include "VXSession.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>

namespace {

// The order must match TItemColumn, because its values are used as section numbers when cells are
// placed and drawn. A new column needs an entry at the same position in both.
const TVXSectionDef ItemSections[] = {
    {"ID", 40, Qt::AlignRight},    {"表示:Name", 105, Qt::AlignLeft},
    {"Type", 50, Qt::AlignLeft},   {"X", 40, Qt::AlignRight},
    {"Y", 40, Qt::AlignRight},     {"透過:色", 60, Qt::AlignHCenter},
    {"Memo1", 150, Qt::AlignLeft}, {"Memo2", 60, Qt::AlignLeft},
    {"Memo3", 60, Qt::AlignLeft},  {"", 18, Qt::AlignLeft},
};

} // namespace

TVXItemPane::TVXItemPane(TVXSession& session, TVXPaneHost& host, TVXActionList& actions,
                         QWidget* parent)
    : QWidget(parent), FSession(session), FHost(host), FActions(actions) {
    setObjectName(QStringLiteral("PanelItems"));
    VXStackLayout(this);
    HeaderItems =
        VXMakeHeader(QStringLiteral("HeaderItems"),
                     QList<TVXSectionDef>(std::begin(ItemSections), std::end(ItemSections)), this);
    VXStretchWithHeader(HeaderItems, 1); // 表示:Name
    ListBoxItems = new TVXListBox(true, this);
    ListBoxItems->setObjectName(QStringLiteral("ListBoxItems"));
    layout()->addWidget(HeaderItems);
    layout()->addWidget(ListBoxItems);

    TVXListBox& list = *ListBoxItems;
    list.OnDrawItem() = [this](QPainter& canvas, int index, const QRect& rect,
                               TVXDrawItemState state) {
        ListBoxItemsDrawItem(canvas, index, rect, state);
    };
    list.OnClick = [this] { ListBoxItemsClick(); };
    list.OnDblClick = [this] { ListBoxItemsDblClick(); };
    list.OnMouseUp = [this](Qt::MouseButton button, const QPoint& pos) {
        ListBoxItemsMouseUp(button, pos);
    };
    list.OnHint = [this](int index, const QPoint& pos, QRect& area) {
        return ListBoxItemsHint(index, pos, area);
    };
    // The double click hook carries no position; the press that makes it is seen here first.
    list.viewport()->installEventFilter(this);
    connect(HeaderItems, &QHeaderView::sectionResized, this,
            [this] { HeaderItemsSectionResize(); });
    connect(list.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TVXItemPane::SelectionChanged);

    connect(&FSession.Document(), &TVXDocument::Changed, this,
            [this](const TVXChange& change) { DocumentChanged(change); });
    // An undo or a redo shows the rows its step touched, selected.
    connect(&FSession.Document(), &TVXDocument::RowsRestored, this, [this](const TVXRows& rows) {
        // The first restored row becomes current, then the selection is set to the restored rows.
        // With no rows the current row stays as it is.
        if (!rows.empty()) ListBoxItems->SetItemIndex(rows.front());
        ListBoxItems->SetSelectedRows(rows);
    });
    // Icons are kept per file while a project is open.
    connect(&FSession, &TVXSession::ProjectFileChanged, this, [this] { FIcons.clear(); });
}

void TVXItemPane::RefreshItemList() {
    // Without a current frame the list is emptied.
    ListBoxItems->SetCount(FSession.CurFrame() ? int(FSession.CurFrame()->Count()) : 0);
}

void TVXItemPane::DocumentChanged(const TVXChange& change) {
    const TVXFrameId current = FSession.Document().CurFrameId();
    switch (change.Kind) {
    case TVXChangeKind::Current:
        // Selection goes first, while the old rows are still there, and then the count follows the
        // new frame.
        CurFrameChanged(change.Frame, change.Previous);
        RefreshItemList();
        break;
    case TVXChangeKind::Replaced:
        // Two unequal values force the selection to be cleared: after a replacement the rows are
        // different items even if the frame ids happen to match.
        CurFrameChanged(0, 1);
        RefreshItemList();
        break;
    case TVXChangeKind::Items:
    case TVXChangeKind::Shown:
    case TVXChangeKind::Pictures:
        // Changes to another frame don't touch this list, except that a picture change refreshes
        // it whichever frame it names.
        if (change.Frame == current || change.Kind == TVXChangeKind::Pictures) RefreshItemList();
        break;
    case TVXChangeKind::ItemFields: {
        // A drag shows its positions when it ends.
        if (change.Live || current == 0) break;
        // The rows the change names, where few; the whole list otherwise.
        constexpr size_t FewRows = 64;
        // Each named item costs a lookup of its owner, so 64 items are repainted row by row, while
        // 65 repaint the whole list once.
        if (change.Items.size() > FewRows) {
            ListBoxItems->Invalidate();
            break;
        }
        const int frameRow = FSession.Document().FrameRow(current);
        for (const TVXItemId id : change.Items) {
            int f = 0, row = 0;
            // The change may name items of several frames. Only those found in the current frame
            // have a row here; items that are gone are passed over.
            if (FSession.FindItemOwner(id, f, row) && f == frameRow)
                ListBoxItems->InvalidateItem(row);
        }
        break;
    }
    case TVXChangeKind::Frames:
        break;
    }
}

void TVXItemPane::CurFrameChanged(TVXFrameId frame, TVXFrameId previous) {
    // Selection marks belong to rows: the rows of another frame start unselected.
    if (frame != previous) {
        ListBoxItems->ClearSelection();
        ListBoxItems->SetItemIndex(-1);
    }
}

// ---------------------------------------------------------------------------- selection

TVXRows TVXItemPane::SelectedRows() const {
    return ListBoxItems->SelectedRows();
}

// Makes the row current and marks it selected; callers must pass a row of the current frame.
void TVXItemPane::SelectRow(int row) {
    ListBoxItems->SetItemIndex(row);
    ListBoxItems->SetSelected(row, true);
}

void TVXItemPane::ClearSelection() {
    ListBoxItems->ClearSelection();
}

int TVXItemPane::CurrentRow() const {
    return ListBoxItems->ItemIndex();
}

bool TVXItemPane::NoItemSelected() const {
    return !FSession.HasCurFrame() || ListBoxItems->SelCount() == 0;
}

// ---------------------------------------------------------------------------- enabling

bool TVXItemPane::Act_item_AddUpdate() const {
    return FSession.HasCurFrame();
}

bool TVXItemPane::Act_item_DeleteUpdate() const {
    return !NoItemSelected();
}

bool TVXItemPane::Act_item_PasteUpdate() const {
    // An empty clipboard disables pasting, but no selection is needed.
    return FSession.HasCurFrame() && FSession.ItemClipboard().Count() > 0;
}

bool TVXItemPane::Act_item_MoveUpUpdate() const {
    // The selection moves as a whole or not at all: with rows 0 and 3 selected, row 0 has no room
    // above, so the command is off for both.
    return !NoItemSelected() && !ListBoxItems->Selected(0);
}

bool TVXItemPane::Act_item_MoveDownUpdate() const {
    // NoItemSelected is tested first, so by the time the last row is looked up the list has at
    // least one row and Count() - 1 is a real index.
    return !NoItemSelected() && !ListBoxItems->Selected(ListBoxItems->Count() - 1);
}
