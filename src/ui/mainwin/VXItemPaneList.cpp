// The item list: column hit tests, box toggles, selection and double clicks.
#include "VXItemPane.h"

#include "VXActions.h"
#include "VXListBox.h"
#include "VXPaneHost.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>

bool TVXItemPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBoxItems->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        FLastMousePos = static_cast<QMouseEvent*>(event)->position().toPoint();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------- columns

int TVXItemPane::SectionLeft(int section) const {
    return HeaderItems->sectionViewportPosition(section);
}

int TVXItemPane::SectionRight(int section) const {
    return SectionLeft(section) + HeaderItems->sectionSize(section);
}

int TVXItemPane::ColumnAt(int x) const {
    const int count = HeaderItems->count();
    for (int s = 0; s < count; ++s)
        if (SectionRight(s) >= x) return s;
    return count;
}

QString TVXItemPane::ColumnCommand(int x) const {
    switch (ColumnAt(x)) {
    case colX:
        return QStringLiteral("Act_item_InputX");
    case colY:
        return QStringLiteral("Act_item_InputY");
    case colTrans:
        // On the swatch only; a double click on the box just toggles it twice.
        return x >= SectionLeft(colTrans) + BoxWidth ? QStringLiteral("Act_item_TransColor")
                                                     : QString();
    case colMemo1:
        return QStringLiteral("Act_item_InputMemo1");
    case colMemo2:
        return QStringLiteral("Act_item_InputMemo2");
    case colMemo3:
        return QStringLiteral("Act_item_InputMemo3");
    default:
        return {};
    }
}

TVXItem* TVXItemPane::RowItem(int row) const {
    const TVXList* frame = FSession.CurFrame();
    if (!frame || row < 0 || row >= frame->Count()) return nullptr;
    return frame->Items(row);
}

// ---------------------------------------------------------------------------- events

void TVXItemPane::HeaderItemsSectionResize() {
    ListBoxItems->Invalidate();
}

void TVXItemPane::ListBoxItemsClick() {
    // One selected row goes to the image view; several show nothing.
    const int row = ListBoxItems->ItemIndex();
    if (row < 0 || ListBoxItems->SelCount() != 1) return;
    if (const TVXItem* item = RowItem(row)) FHost.ShowInImageView(item->Path);
}

void TVXItemPane::ListBoxItemsMouseUp(Qt::MouseButton button, const QPoint& pos) {
    const int row = ListBoxItems->ItemAtPos(pos);
    const TVXItem* item = RowItem(row);
    if (!item || button != Qt::LeftButton) return;
    // Only the clicked row's item, whatever else is selected.
    const int x = pos.x();
    const int column = ColumnAt(x);
    if (column == colName && x < SectionLeft(colName) + BoxWidth)
        FSession.SetItemsVisible({row}, !item->Visible); // loads or frees the picture
    else if (column == colTrans && x < SectionLeft(colTrans) + BoxWidth)
        FSession.SetItemsTrans({row}, !item->Trans);
    else
        return;
    ListBoxItems->InvalidateItem(row);
}

void TVXItemPane::ListBoxItemsDblClick() {
    if (!RowItem(ListBoxItems->ItemIndex())) return;
    // The command itself tests whether it may run.
    const QString command = ColumnCommand(FLastMousePos.x());
    if (!command.isEmpty()) FActions.Execute(FActions.FindAction(command));
}
