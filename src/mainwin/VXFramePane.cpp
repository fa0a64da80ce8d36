/*
 * Connects the form's frame actions to this pane's handlers and gives the action list the tests
 * that enable four of them. The tests read the selected row from the frame list on each call, so
 * no selection is stored here. The form's actions, its ActionListMain and its frame list must
 * exist before the pane is built, since the constructor uses them at once.
 */
#include "VXFramePane.h"

#include "VXListBox.h"
#include "VXMain.h"

#include <QAction>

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
    // The connections above end with the pane, but these tests stay in the action list and hold
    // the pane's pointer, so they must not run after it is gone.
    actions.SetUpdate(Form.Act_frame_Delete, [this] { return Act_frame_DeleteUpdate(); });
    actions.SetUpdate(Form.Act_frame_Rename, [this] { return Act_frame_DeleteUpdate(); });
    actions.SetUpdate(Form.Act_frame_MoveUp, [this] { return Act_frame_MoveUpUpdate(); });
    actions.SetUpdate(Form.Act_frame_MoveDown, [this] { return Act_frame_MoveDownUpdate(); });

    // A double click on the frame list renames the frame.
    Form.ListBoxFrames->OnDblClick = [this] { Form.Act_frame_Rename->trigger(); };
}

// The frame commands themselves come with the frame list panel.
void TVXFramePane::Act_frame_AddExecute() {}
void TVXFramePane::Act_frame_DeleteExecute() {}
void TVXFramePane::Act_frame_MoveUpExecute() {}
void TVXFramePane::Act_frame_MoveDownExecute() {}
void TVXFramePane::Act_frame_RenameExecute() {}

bool TVXFramePane::Act_frame_DeleteUpdate() const {
    return Form.Frames.Count() > 0 && Form.ListBoxFrames->ItemIndex() >= 0;
}

bool TVXFramePane::Act_frame_MoveUpUpdate() const {
    return Form.ListBoxFrames->ItemIndex() > 0;
}

bool TVXFramePane::Act_frame_MoveDownUpdate() const {
    const int row = Form.ListBoxFrames->ItemIndex();
    // With 3 rows, rows 0 and 1 can move down and row 2 cannot; a negative index fails the first
    // test.
    return row >= 0 && row < Form.ListBoxFrames->Count() - 1;
}
