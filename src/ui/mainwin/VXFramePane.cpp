#include "VXFramePane.h"

#include "VXConst.h"
#include "VXDrawUtils.h"
#include "VXHeader.h"
#include "VXListBox.h"
#include "VXPaneHost.h"
#include "VXPrompt.h"
#include "VXSession.h"

#include <QHeaderView>
#include <QLayout>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int SpareSectionWidth = 18;
constexpr int DesignWidth = 105;

} // namespace

TVXFramePane::TVXFramePane(TVXSession& session, TVXPaneHost& host, QWidget* parent)
    : QWidget(parent), FSession(session), FHost(host) {
    setObjectName(QStringLiteral("PanelFrame"));
    VXStackLayout(this);
    HeaderFrames = VXMakeHeader(QStringLiteral("HeaderFrames"),
                                {{"Frames", DesignWidth - SpareSectionWidth, Qt::AlignLeft},
                                 {"", SpareSectionWidth, Qt::AlignLeft}},
                                this);
    HeaderFrames->setSectionResizeMode(1, QHeaderView::Fixed);
    VXStretchWithHeader(HeaderFrames, 0);
    ListBoxFrames = new TVXListBox(false, this);
    ListBoxFrames->setObjectName(QStringLiteral("ListBoxFrames"));
    layout()->addWidget(HeaderFrames);
    layout()->addWidget(ListBoxFrames);

    TVXListBox& list = *ListBoxFrames;
    list.OnDrawItem() = [this](QPainter& canvas, int index, const QRect& rect,
                               TVXDrawItemState state) {
        ListBoxFramesDrawItem(canvas, index, rect, state);
    };
    list.OnClick = [this] { ListBoxFramesClick(); };
    list.OnMouseUp = [this](Qt::MouseButton button, const QPoint& pos) {
        ListBoxFramesMouseUp(button, pos);
    };
    list.OnHint = [this](int index, const QPoint&, QRect& area) {
        return ListBoxFramesHint(index, area);
    };
    // A double click on the frame list renames the frame.
    list.OnDblClick = [this] { Act_frame_RenameExecute(); };

    connect(&FSession.Document(), &TVXDocument::Changed, this,
            [this](const TVXChange& change) { DocumentChanged(change); });
}

void TVXFramePane::DocumentChanged(const TVXChange& change) {
    switch (change.Kind) {
    case TVXChangeKind::Frames:
    case TVXChangeKind::Replaced:
        RefreshFrameList();
        ListBoxFrames->Invalidate();
        FollowCurFrame();
        break;
    case TVXChangeKind::Current:
        FollowCurFrame();
        break;
    case TVXChangeKind::Shown:
        if (change.Frame == 0) RefreshFrameList();
        ListBoxFrames->Invalidate();
        break;
    case TVXChangeKind::Items:
    case TVXChangeKind::Pictures:
        // The item counts in parentheses follow the items.
        ListBoxFrames->Invalidate();
        break;
    case TVXChangeKind::ItemFields:
        break;
    }
}

// Only the number of rows is handed over. Names and counts are read from the session when a row is
// drawn.
void TVXFramePane::RefreshFrameList() {
    ListBoxFrames->SetCount(int(FSession.Frames().Count()));
}

void TVXFramePane::FollowCurFrame() {
    // None leaves the highlighted row where it was.
    const int row = FSession.Document().FrameRow(FSession.Document().CurFrameId());
    if (row >= 0 && row != ListBoxFrames->ItemIndex()) ListBoxFrames->SetItemIndex(row);
}

// A list with no selected row reports a negative index, which passes the comparison unchanged. An
// index past the frames, such as row 3 with 3 frames left, becomes -1, so callers need only test
// for a negative row.
int TVXFramePane::SelectedRow() const {
    const int row = ListBoxFrames->ItemIndex();
    return row < FSession.Frames().Count() ? row : -1;
}

// ---------------------------------------------------------------------------- commands

void TVXFramePane::Act_frame_AddExecute() {
    // After the selected frame, or at the end when none is selected.
    FSession.AddFrame(SelectedRow());
}

void TVXFramePane::Act_frame_DeleteExecute() {
    const int row = SelectedRow();
    if (row < 0) return;
    // The question comes before any change, so declining leaves the frames as they are.
    if (!FHost.PanePrompts().Confirm(rsFrameDeleteCaption, rsFrameDeleteText)) return;
    FSession.DeleteFrame(row);
}

// Moves the selected frame by delta rows and lets the selected row follow it. The target row isn't
// range checked here: row 0 with delta -1 asks MoveFrame for row -1, and the selected row changes
// only if MoveFrame returns true.
void TVXFramePane::MoveSelected(int delta) {
    TVXListBox& list = *ListBoxFrames;
    const int row = SelectedRow();
    // One repaint of the list for the whole move; the current frame stays the same frame.
    list.setUpdatesEnabled(false);
    if (row >= 0 && FSession.MoveFrame(row, row + delta)) list.SetItemIndex(row + delta);
    // Updates must be switched on again on the failing path too, or the list would stop painting;
    // that is why there is no early return above.
    list.setUpdatesEnabled(true);
    list.Invalidate();
}

void TVXFramePane::Act_frame_MoveUpExecute() {
    MoveSelected(-1);
}

void TVXFramePane::Act_frame_MoveDownExecute() {
    MoveSelected(+1);
}

void TVXFramePane::Act_frame_RenameExecute() {
    const int row = SelectedRow();
    if (row < 0) return;
    // The current name is copied out as the starting text of the prompt, so editing it changes
    // nothing until RenameFrame.
    QString name = FSession.Frames().Frames(row)->Name;
    // Any text is taken as it is: empty names and names in use included.
    if (!FHost.PanePrompts().InputQuery(rsFrameRenameCaption, rsFrameRenamePrompt, name)) return;
    FSession.RenameFrame(row, name);
}

bool TVXFramePane::Act_frame_DeleteUpdate() const {
    return FSession.Frames().Count() > 0 && ListBoxFrames->ItemIndex() >= 0;
}

bool TVXFramePane::Act_frame_MoveUpUpdate() const {
    return ListBoxFrames->ItemIndex() > 0;
}

bool TVXFramePane::Act_frame_MoveDownUpdate() const {
    const int row = ListBoxFrames->ItemIndex();
    // The last row can't go further down: with 3 rows the test holds for rows 0 and 1 only. An
    // empty list fails on the first condition.
    return row >= 0 && row < ListBoxFrames->Count() - 1;
}

// ---------------------------------------------------------------------------- list events

void TVXFramePane::ListBoxFramesDrawItem(QPainter& canvas, int index, const QRect& rect,
                                         TVXDrawItemState state) {
    // The list's row count is set separately from the frames, so a row may be painted that has no
    // frame; it is left undrawn.
    if (index < 0 || index >= FSession.Frames().Count()) return;
    const TVXList* frame = FSession.Frames().Frames(index);
    const QPalette& pal = ListBoxFrames->palette();
    const QColor background =
        state.Selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
    const QColor text =
        state.Selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    // The count is blue on a plain row, but takes the highlight's text colour on a selected one to
    // stay readable there.
    const QColor count = state.Selected ? text : QColor(0, 0, 255);

    canvas.fillRect(rect, background);
    // The box ends at the fixed x coordinate 22 of the list.
    const TVXEdges r = TVXEdges::Of(rect);
    DrawCheckBox(canvas, {r.Left + 2, r.Top + 2, 22, r.Bottom - 2}, frame->Visible);

    // Name and a blank hanging from (TextLeft, top + 2), then the item count in parentheses where
    // the name ended. A font whose line is taller than the row is raised just enough to keep its
    // descenders inside the row.
    const QFontMetrics metrics(canvas.font());
    const int top = r.Top + 2;
    // With r.Top 0, r.Bottom 16, ascent 12 and descent 4, top is 2 and the smaller of 12 and 16 -
    // 2 - 4 = 10 is taken, so the baseline is 12 and the line starts at 0. With ascent 9 and
    // descent 3 the first value wins and the line starts at 2.
    const int baseline = top + std::min(metrics.ascent(), r.Bottom - top - metrics.descent());
    const int lineTop = baseline - metrics.ascent();
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    const QString name = frame->Name + u' ';
    canvas.setPen(text);
    canvas.drawText(QRect(TextLeft, lineTop, std::max(r.Right - TextLeft, 0), metrics.height()),
                    flags, name);
    const int x = TextLeft + metrics.horizontalAdvance(name);
    // A name that fills the row leaves no room for the count, which is then skipped;
    // ListBoxFramesHint still offers the whole line.
    if (x < r.Right) {
        canvas.setPen(count);
        canvas.drawText(QRect(x, lineTop, r.Right - x, metrics.height()), flags,
                        u'(' + QString::number(frame->Count()) + u')');
    }
    if (state.Focused) VXDrawFocusRect(canvas, rect, text);
}

QString TVXFramePane::ListBoxFramesHint(int index, const QRect& rect) const {
    if (index < 0 || index >= FSession.Frames().Count()) return {};
    const TVXList* frame = FSession.Frames().Frames(index);
    const QString line =
        frame->Name + QStringLiteral(" (") + QString::number(frame->Count()) + u')';
    // The same space the drawing has, from TextLeft to the right edge. Changing where the text
    // starts in one place means changing it in the other.
    const int width = TVXEdges::Of(rect).Right - TextLeft;
    return VXTextCut(ListBoxFrames->font(), line, width) ? line : QString();
}

void TVXFramePane::ListBoxFramesClick() {
    const int row = SelectedRow();
    if (row < 0) return;
    TVXList* frame = FSession.Frames().Frames(row);
    // Clicking the frame that is already current doesn't select it a second time.
    if (frame != FSession.CurFrame()) FSession.SelectFrame(frame);
}

void TVXFramePane::ListBoxFramesMouseUp(Qt::MouseButton button, const QPoint& pos) {
    const int row = ListBoxFrames->ItemAtPos(pos);
    if (FSession.Frames().Count() == 0 || row < 0 || row >= FSession.Frames().Count()) return;
    // The box is drawn up to x = 22, but clicks count up to 23, just short of where the text
    // starts at 26.
    if (button != Qt::LeftButton || pos.x() >= BoxRight) return;
    FSession.SetFrameVisible(row, !FSession.Frames().Frames(row)->Visible);
    // Just this row needs painting again for the changed box.
    ListBoxFrames->InvalidateItem(row);
}
