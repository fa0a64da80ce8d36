/*
 * Shows the session's message lines as a one-column list and acts on the hits among them. The list
 * box holds just a row count: the text of a row is worked out from the session whenever it is
 * painted or hinted, so a document change needs a repaint and no stored strings to update.
 * Whole-list changes arrive through InfoListChanged and end at the last line, while the
 * InfoLinesAdding and InfoLinesAdded pair brackets growth that must leave the view where it was. A
 * click or Enter shows a hit's picture; a double click changes the frame selection or adds an
 * item.
 */
#include "VXInfoPanel.h"

#include "FileUtilsW.h"
#include "VXHeader.h"
#include "VXInfoList.h"
#include "VXItemSelection.h"
#include "VXPaneHost.h"
#include "VXSession.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPolygon>

namespace {

const QString TreeMarkMid = QStringLiteral(" \u251C ");  // " ├ "
const QString TreeMarkLast = QStringLiteral(" \u2514 "); // " └ "
const QString GoneItemLabel = QStringLiteral("---");
// Leaves the left strip of the row free for the focus triangle, which reaches 13 pixels in.
// Drawing and the hint test both subtract it, so a change here keeps the two in step.
constexpr int TextIndent = 22;

} // namespace

TVXInfoPanel::TVXInfoPanel(TVXSession& session, TVXPaneHost& host, TVXItemSelection& items,
                           QWidget* parent)
    : QWidget(parent), FSession(session), FHost(host), FItems(items) {
    setObjectName(QStringLiteral("PanelInfo"));
    VXStackLayout(this);
    ListBoxInfos = new TVXListBox(false, this);
    ListBoxInfos->setObjectName(QStringLiteral("ListBoxInfos"));
    layout()->addWidget(ListBoxInfos);

    TVXListBox* list = ListBoxInfos;
    list->OnDrawItem() = [this](QPainter& canvas, int index, const QRect& rect,
                                TVXDrawItemState state) {
        ListBoxInfosDrawItem(canvas, index, rect, state);
    };
    list->OnClick = [this] { ListBoxInfosClick(); };
    list->ClickOnCurrentRow = true; // a click on the current hit shows its picture again
    list->OnDblClick = [this] { ListBoxInfosDblClick(); };
    list->OnKeyPress = [this](QKeyEvent* event) { return ListBoxInfosKeyPress(event); };
    // The area stays the whole row, because a line is one single text and has no cells to narrow
    // it to.
    list->OnHint = [this](int index, const QPoint&, QRect& area) {
        return ListBoxInfosHint(index, area);
    };

    connect(&FSession, &TVXSession::InfoListChanged, this, [this] { RefreshInfoList(); });
    // Item hits name their frame and row as they are now.
    connect(&FSession.Document(), &TVXDocument::Changed, this, [this](const TVXChange& change) {
        if (change.Kind == TVXChangeKind::Frames || change.Kind == TVXChangeKind::Items ||
            change.Kind == TVXChangeKind::Replaced)
            ListBoxInfos->Invalidate();
    });
}

void TVXInfoPanel::RefreshInfoList() {
    // One repaint for the count and the scroll to the last line.
    ListBoxInfos->setUpdatesEnabled(false);
    const int count = FSession.Infos().LineCount();
    ListBoxInfos->SetCount(count);
    // With 12 lines row 11 becomes current; an empty list has no last line, so no row is set.
    if (count >= 1) ListBoxInfos->SetItemIndex(count - 1);
    ListBoxInfos->setUpdatesEnabled(true);
}

// Has to run before the lines go in. The entries themselves are remembered, not their row numbers,
// because lines inserted above shift the rows: an entry on row 4 is on row 6 once two lines come
// before it.
void TVXInfoPanel::InfoLinesAdding() {
    FKeepCurrent = FSession.Infos().LineAt(ListBoxInfos->ItemIndex());
    FKeepTop = FSession.Infos().LineAt(ListBoxInfos->TopIndex());
}

void TVXInfoPanel::InfoLinesAdded() {
    ListBoxInfos->setUpdatesEnabled(false);
    ListBoxInfos->SetCount(FSession.Infos().LineCount());
    const int current = FSession.Infos().LineOf(FKeepCurrent);
    // A negative row means the entry has no line any more, or that none was remembered; the list
    // then keeps its own position. An unchanged row is not set again.
    if (current >= 0 && current != ListBoxInfos->ItemIndex()) ListBoxInfos->SetItemIndex(current);
    const int top = FSession.Infos().LineOf(FKeepTop);
    if (top >= 0 && top != ListBoxInfos->TopIndex()) ListBoxInfos->SetTopIndex(top);
    ListBoxInfos->setUpdatesEnabled(true);
    // Rows that kept their number may now stand for other entries, and their text exists only at
    // painting time, so the whole list is repainted.
    ListBoxInfos->Invalidate();
    // The pointers are good for one pair of calls only; dropping them here keeps a later call from
    // comparing against an entry that has since been deleted.
    FKeepCurrent = FKeepTop = nullptr;
}

// Painting and the hint both take their text from here, so a hint shows exactly what the row would
// show if it were wide enough. The casts rely on Kind naming the entry's real class.
QString TVXInfoPanel::LineText(int line) const {
    const TVXInfoItem* entry = FSession.Infos().LineAt(line);
    if (!entry) return {};
    switch (entry->Kind) {
    case ikFindParent:
        return static_cast<const TVXInfoFindParent*>(entry)->Text;
    case ikFindResultSub:
        return TreeMarkLast + static_cast<const TVXInfoFindResultSub*>(entry)->Text;
    case ikFindItemSub: {
        // Looked up by identity every time: the item may have moved, been renamed or be gone.
        const auto* hit = static_cast<const TVXInfoFindItemSub*>(entry);
        int f = 0, p = 0;
        if (!FSession.FindItemOwner(hit->ItemId, f, p)) return TreeMarkMid + GoneItemLabel;
        const TVXList* frame = FSession.Frames().Frames(f);
        // Rows count from zero but are shown from one, as in the item list: file a.png at p = 2 of
        // a frame named Walk reads "Walk - 3 a.png" after the tree mark.
        return TreeMarkMid + frame->Name + QStringLiteral(" - ") + QString::number(p + 1) + u' ' +
               frame->Items(p)->FileName;
    }
    case ikFindFileSub:
        return TreeMarkMid + static_cast<const TVXInfoFindFileSub*>(entry)->Text;
    case ikMessage:
        return static_cast<const TVXInfoMessage*>(entry)->Text;
    case ikError:
        return static_cast<const TVXInfoError*>(entry)->Text;
    default:
        return {};
    }
}

void TVXInfoPanel::ListBoxInfosDrawItem(QPainter& canvas, int index, const QRect& rect,
                                        TVXDrawItemState state) {
    const TVXListBox* list = ListBoxInfos;
    const QPalette& pal = list->palette();
    canvas.fillRect(rect, state.Selected ? pal.highlight() : pal.base());

    const QString text = LineText(index);
    // A line without text still gets its background and, when focused, its triangle.
    if (!text.isEmpty()) {
        canvas.setFont(list->font());
        canvas.setPen(state.Selected ? pal.highlightedText().color() : pal.text().color());
        const QRect textRect(rect.left() + TextIndent, rect.top() + 1,
                             std::max(rect.width() - TextIndent, 0),
                             std::max(rect.height() - 1, 0));
        // Text hangs from the top of its rectangle; a font whose line is taller than the row
        // is raised just enough to keep its descenders inside.
        const QFontMetrics fm(list->font());
        // For a text rectangle 16 pixels high and a font with ascent 13 and descent 4, the smaller
        // value is 16 - 4 = 12, so the baseline rises by one pixel and the top of the line is
        // clipped instead of its descenders. When the font fits, the ascent wins and the text
        // starts at the top.
        const int baseline =
            textRect.top() + std::min(fm.ascent(), textRect.height() - fm.descent());
        const QRect lineRect(textRect.left(), baseline - fm.ascent(), textRect.width(),
                             fm.height());
        canvas.save();
        canvas.setClipRect(textRect);
        canvas.drawText(lineRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        canvas.restore();
    }

    if (state.Focused) {
        // The focus mark: a small triangle pointing right, in place of a dotted rectangle.
        const int t = rect.top();
        const int b = rect.top() + rect.height();
        const int x = rect.left();
        // In a row 17 pixels high with its top at 0, the corners are (8, 3), (8, 14) and (13, 9),
        // relative to the left edge of the row.
        const QPolygon triangle(
            {QPoint(x + 8, t + 3), QPoint(x + 8, b - 3), QPoint(x + 13, (t + 1 + b) / 2)});
        canvas.setRenderHint(QPainter::Antialiasing, false);
        canvas.setPen(QPen(Qt::black, 1));
        canvas.setBrush(pal.windowText());
        canvas.drawPolygon(triangle);
    }
}

QString TVXInfoPanel::ListBoxInfosHint(int index, const QRect& rect) const {
    const QString text = LineText(index);
    return VXTextCut(ListBoxInfos->font(), text, rect.width() - TextIndent) ? text : QString();
}

// A click and a double click read an item hit differently. If the item has moved from row 2 to row
// 5 since the search, a click shows the picture of whatever is on row 2 now, while the double
// click finds the item by its id and selects row 5. Both stored indexes are checked against the
// present counts, since frames and items may have gone.
void TVXInfoPanel::ListBoxInfosClick() {
    const int line = ListBoxInfos->ItemIndex();
    if (line < 0) return;
    const TVXInfoItem* entry = FSession.Infos().LineAt(line);
    if (!entry) return;
    if (entry->Kind == ikFindItemSub) {
        // The positions recorded at search time, not the item: whatever sits there now.
        const auto* hit = static_cast<const TVXInfoFindItemSub*>(entry);
        if (hit->FrameIndex < 0 || hit->FrameIndex >= FSession.Frames().Count()) return;
        const TVXList* frame = FSession.Frames().Frames(hit->FrameIndex);
        if (hit->ItemIndex < 0 || hit->ItemIndex >= frame->Count()) return;
        FHost.ShowInImageView(frame->Items(hit->ItemIndex)->Path);
    } else if (entry->Kind == ikFindFileSub) {
        FHost.ShowInImageView(static_cast<const TVXInfoFindFileSub*>(entry)->Text);
    }
}

// Enter counts as consumed even when the current line has no picture to show; other keys are left
// to the list.
bool TVXInfoPanel::ListBoxInfosKeyPress(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    ListBoxInfosClick();
    return true;
}

void TVXInfoPanel::ListBoxInfosDblClick() {
    const int line = ListBoxInfos->ItemIndex();
    if (line < 0) return;
    const TVXInfoItem* entry = FSession.Infos().LineAt(line);
    if (!entry) return;
    if (entry->Kind == ikFindItemSub)
        JumpToItemHit(*static_cast<const TVXInfoFindItemSub*>(entry));
    else if (entry->Kind == ikFindFileSub)
        AddFileHitAsItem(*static_cast<const TVXInfoFindFileSub*>(entry));
}

void TVXInfoPanel::JumpToItemHit(const TVXInfoFindItemSub& hit) {
    int f = 0, p = 0;
    if (!FSession.FindItemOwner(hit.ItemId, f, p)) return;
    // The frame has to become current before the row is selected: the item pane drops its
    // selection when the current frame changes, and row p only has meaning within frame f. If the
    // item no longer exists, nothing is changed at all.
    FSession.SelectFrame(FSession.Frames().Frames(f));
    // The found row joins the selection, as a click in the preview does.
    FItems.SelectRow(p);
    // The preview outlines the selected items of the current frame, which have just changed.
    FSession.Document().Show(FSession.Document().CurFrameId(), true);
}

void TVXInfoPanel::AddFileHitAsItem(const TVXInfoFindFileSub& hit) {
    // The search result may be older than the disk, so the file is looked for again, and without a
    // current frame there is nowhere to add it.
    if (!FileExistsW(hit.Text) || !FSession.HasCurFrame()) return;
    FSession.AddItemFile(hit.Text);
}
