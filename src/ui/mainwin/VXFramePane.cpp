#include "VXFramePane.h"

#include "VXConst.h"
#include "VXDrawUtils.h"
#include "VXListBox.h"
#include "VXMain.h"
#include "VXPrompt.h"

#include <QAction>
#include <QPainter>

#include <algorithm>

TVXFramePane::TVXFramePane(TFormMain& form) : Form(form) {
    connect(Form.Act_frame_Add, &QAction::triggered, this, [this] { Act_frame_AddExecute(); });
    connect(Form.Act_frame_Delete, &QAction::triggered, this,
            [this] { Act_frame_DeleteExecute(); });
    connect(Form.Act_frame_MoveUp, &QAction::triggered, this,
            [this] { Act_frame_MoveUpExecute(); });
    connect(Form.Act_frame_MoveDown, &QAction::triggered, this,
            [this] { Act_frame_MoveDownExecute(); });
    connect(Form.Act_frame_Rename, &QAction::triggered, this,
            [this] { Act_frame_RenameExecute(); });

    TVXActionList& actions = *Form.ActionListMain;
    actions.SetUpdate(Form.Act_frame_Delete, [this] { return Act_frame_DeleteUpdate(); });
    actions.SetUpdate(Form.Act_frame_Rename, [this] { return Act_frame_DeleteUpdate(); });
    actions.SetUpdate(Form.Act_frame_MoveUp, [this] { return Act_frame_MoveUpUpdate(); });
    actions.SetUpdate(Form.Act_frame_MoveDown, [this] { return Act_frame_MoveDownUpdate(); });

    TVXListBox& list = *Form.ListBoxFrames;
    list.OnDrawItem() = [this](QPainter& canvas, int index, const QRect& rect,
                               TVXDrawItemState state) {
        ListBoxFramesDrawItem(canvas, index, rect, state);
    };
    list.OnClick = [this] { ListBoxFramesClick(); };
    list.OnMouseUp = [this](Qt::MouseButton button, const QPoint& pos) {
        ListBoxFramesMouseUp(button, pos);
    };
    // A double click on the frame list renames the frame.
    list.OnDblClick = [this] { Form.Act_frame_Rename->trigger(); };
}

int TVXFramePane::SelectedRow() const {
    const int row = Form.ListBoxFrames->ItemIndex();
    return row < Form.Frames.Count() ? row : -1;
}

// ---------------------------------------------------------------------------- commands

void TVXFramePane::Act_frame_AddExecute() {
    // After the selected frame, or at the end when none is selected.
    TVXList* frame = Form.Frames.AddFrame(SelectedRow());
    Form.RefreshFrameList();
    Form.SelectFrame(frame);
}

void TVXFramePane::Act_frame_DeleteExecute() {
    const int row = SelectedRow();
    if (row < 0) return;
    if (!Form.Prompts->Confirm(rsFrameDeleteCaption, rsFrameDeleteText)) return;
    // The deleted frame may be the current one: nothing may reach it before SelectFrame below.
    if (Form.CurFrame == Form.Frames.Frames(row)) Form.CurFrame = nullptr;
    Form.Frames.DeleteFrame(row);
    Form.DrawListDirty = true;
    Form.RefreshFrameList();

    // The frame that moved up into the row, else the new last one.
    const qsizetype count = Form.Frames.Count();
    TVXList* next = nullptr;
    if (count > 0) next = Form.Frames.Frames(row < count ? row : count - 1);
    Form.SelectFrame(next);
}

void TVXFramePane::MoveSelected(int delta) {
    TVXListBox& list = *Form.ListBoxFrames;
    const int row = SelectedRow();
    const int to = row + delta;
    if (row < 0 || to < 0 || to >= Form.Frames.Count()) return;
    // One repaint of the list for the whole move.
    list.setUpdatesEnabled(false);
    Form.Frames.Move(row, to);
    list.SetItemIndex(to);
    Form.DrawListDirty = true;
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
    TVXList* frame = Form.Frames.Frames(row);
    QString name = frame->Name;
    // Any text is taken as it is: empty names and names in use included.
    if (!Form.Prompts->InputQuery(rsFrameRenameCaption, rsFrameRenamePrompt, name)) return;
    frame->Name = name;
    Form.ListBoxFrames->Invalidate();
}

bool TVXFramePane::Act_frame_DeleteUpdate() const {
    return Form.Frames.Count() > 0 && Form.ListBoxFrames->ItemIndex() >= 0;
}

bool TVXFramePane::Act_frame_MoveUpUpdate() const {
    return Form.ListBoxFrames->ItemIndex() > 0;
}

bool TVXFramePane::Act_frame_MoveDownUpdate() const {
    const int row = Form.ListBoxFrames->ItemIndex();
    return row >= 0 && row < Form.ListBoxFrames->Count() - 1;
}

// ---------------------------------------------------------------------------- list events

void TVXFramePane::ListBoxFramesDrawItem(QPainter& canvas, int index, const QRect& rect,
                                         TVXDrawItemState state) {
    if (index < 0 || index >= Form.Frames.Count()) return;
    const TVXList* frame = Form.Frames.Frames(index);
    const QPalette& pal = Form.ListBoxFrames->palette();
    const QColor background =
        state.Selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
    const QColor text =
        state.Selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    const QColor count = state.Selected ? text : QColor(0, 0, 255);

    canvas.fillRect(rect, background);
    // The box ends at the fixed x coordinate 22 of the list.
    const TVXEdges r = TVXEdges::Of(rect);
    DrawCheckBox(canvas, {r.Left + 2, r.Top + 2, 22, r.Bottom - 2}, frame->Visible);

    // Name and a blank hanging from (26, top + 2), then the item count in parentheses where the
    // name ended. A font whose line is taller than the row is raised just enough to keep its
    // descenders inside the row.
    const QFontMetrics metrics(canvas.font());
    const int top = r.Top + 2;
    const int baseline = top + std::min(metrics.ascent(), r.Bottom - top - metrics.descent());
    const int lineTop = baseline - metrics.ascent();
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    const QString name = frame->Name + u' ';
    canvas.setPen(text);
    canvas.drawText(QRect(26, lineTop, std::max(r.Right - 26, 0), metrics.height()), flags, name);
    const int x = 26 + metrics.horizontalAdvance(name);
    if (x < r.Right) {
        canvas.setPen(count);
        canvas.drawText(QRect(x, lineTop, r.Right - x, metrics.height()), flags,
                        u'(' + QString::number(frame->Count()) + u')');
    }
    if (state.Focused) VXDrawFocusRect(canvas, rect, text);
}

void TVXFramePane::ListBoxFramesClick() {
    const int row = SelectedRow();
    if (row < 0) return;
    TVXList* frame = Form.Frames.Frames(row);
    if (frame != Form.CurFrame) Form.SelectFrame(frame);
}

void TVXFramePane::ListBoxFramesMouseUp(Qt::MouseButton button, const QPoint& pos) {
    TVXListBox& list = *Form.ListBoxFrames;
    const int row = list.ItemAtPos(pos);
    if (Form.Frames.Count() == 0 || row < 0 || row >= Form.Frames.Count()) return;
    if (button != Qt::LeftButton || pos.x() >= BoxRight) return;
    TVXList* frame = Form.Frames.Frames(row);
    frame->Visible = !frame->Visible;
    list.InvalidateItem(row);
    Form.DrawListDirty = true;
}
