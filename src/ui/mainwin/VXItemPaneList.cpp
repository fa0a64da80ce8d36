// The item list: column hit tests, box toggles, selection and double clicks.
#include "VXItemPane.h"

#include "VXListBox.h"
#include "VXMain.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>

void TVXItemPane::ConnectItemList() {
    TVXListBox& list = *Form.ListBoxItems;
    list.OnDrawItem() = [this](QPainter& canvas, int index, const QRect& rect,
                               TVXDrawItemState state) {
        ListBoxItemsDrawItem(canvas, index, rect, state);
    };
    list.OnClick = [this] { ListBoxItemsClick(); };
    list.OnDblClick = [this] { ListBoxItemsDblClick(); };
    list.OnMouseUp = [this](Qt::MouseButton button, const QPoint& pos) {
        ListBoxItemsMouseUp(button, pos);
    };
    // The double click hook carries no position; the press that makes it is seen here first.
    list.viewport()->installEventFilter(this);
    connect(Form.HeaderItems, &QHeaderView::sectionResized, this,
            [this] { HeaderItemsSectionResize(); });
}

bool TVXItemPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Form.ListBoxItems->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        FLastMousePos = static_cast<QMouseEvent*>(event)->position().toPoint();
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------- columns

int TVXItemPane::SectionLeft(int section) const {
    return Form.HeaderItems->sectionViewportPosition(section);
}

int TVXItemPane::SectionRight(int section) const {
    return SectionLeft(section) + Form.HeaderItems->sectionSize(section);
}

int TVXItemPane::ColumnAt(int x) const {
    const int count = Form.HeaderItems->count();
    for (int s = 0; s < count; ++s)
        if (SectionRight(s) >= x) return s;
    return count;
}

TVXItem* TVXItemPane::RowItem(int row) const {
    if (!Form.CurFrame || row < 0 || row >= Form.CurFrame->Count()) return nullptr;
    return Form.CurFrame->Items(row);
}

// ---------------------------------------------------------------------------- events

void TVXItemPane::HeaderItemsSectionResize() {
    Form.ListBoxItems->Invalidate();
}

void TVXItemPane::ListBoxItemsClick() {
    // One selected row goes to the image view; several show nothing.
    TVXListBox& list = *Form.ListBoxItems;
    const int row = list.ItemIndex();
    if (row < 0 || list.SelCount() != 1) return;
    if (const TVXItem* item = RowItem(row)) Form.ShowInImageView(item->Path);
}

void TVXItemPane::ListBoxItemsMouseUp(Qt::MouseButton button, const QPoint& pos) {
    TVXListBox& list = *Form.ListBoxItems;
    const int row = list.ItemAtPos(pos);
    TVXItem* item = RowItem(row);
    if (!item || button != Qt::LeftButton) return;
    // Only the clicked row's item, whatever else is selected.
    const int x = pos.x();
    const int column = ColumnAt(x);
    if (column == colName && x < SectionLeft(colName) + BoxWidth)
        item->SetVisible(!item->Visible); // loads or frees the picture
    else if (column == colTrans && x < SectionLeft(colTrans) + BoxWidth)
        item->SetTrans(!item->Trans);
    else
        return;
    list.InvalidateItem(row);
    Form.DrawListDirty = true;
}

void TVXItemPane::ListBoxItemsDblClick() {
    const int row = Form.ListBoxItems->ItemIndex();
    if (!RowItem(row)) return;
    const int x = FLastMousePos.x();
    QAction* command = nullptr;
    switch (ColumnAt(x)) {
    case colX:
        command = Form.Act_item_InputX;
        break;
    case colY:
        command = Form.Act_item_InputY;
        break;
    case colTrans:
        // On the swatch only; a double click on the box just toggles it twice.
        if (x >= SectionLeft(colTrans) + BoxWidth) command = Form.Act_item_TransColor;
        break;
    case colMemo1:
        command = Form.Act_item_InputMemo1;
        break;
    case colMemo2:
        command = Form.Act_item_InputMemo2;
        break;
    case colMemo3:
        command = Form.Act_item_InputMemo3;
        break;
    default:
        break;
    }
    if (command) command->trigger();
}
