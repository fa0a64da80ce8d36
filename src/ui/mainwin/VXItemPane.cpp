#include "VXItemPane.h"

#include "VXListBox.h"
#include "VXMain.h"

#include <QAction>

#include <functional>

TVXItemPane::TVXItemPane(TFormMain& form) : Form(form) {
    const auto on = [this](QAction* action, void (TVXItemPane::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    on(Form.Act_item_Add, &TVXItemPane::Act_item_AddExecute);
    on(Form.Act_tool_FileBrowser, &TVXItemPane::Act_item_AddExecute);
    on(Form.Act_item_Delete, &TVXItemPane::Act_item_DeleteExecute);
    on(Form.Act_item_Cut, &TVXItemPane::Act_item_CutExecute);
    on(Form.Act_item_Copy, &TVXItemPane::Act_item_CopyExecute);
    on(Form.Act_item_Paste, &TVXItemPane::Act_item_PasteExecute);
    on(Form.Act_item_MoveUp, &TVXItemPane::Act_item_MoveUpExecute);
    on(Form.Act_item_MoveDown, &TVXItemPane::Act_item_MoveDownExecute);
    on(Form.Act_item_PosL, &TVXItemPane::Act_item_PosLExecute);
    on(Form.Act_item_PosR, &TVXItemPane::Act_item_PosRExecute);
    on(Form.Act_item_PosU, &TVXItemPane::Act_item_PosUExecute);
    on(Form.Act_item_PosD, &TVXItemPane::Act_item_PosDExecute);
    on(Form.Act_item_InputX, &TVXItemPane::Act_item_InputXExecute);
    on(Form.Act_item_InputY, &TVXItemPane::Act_item_InputYExecute);
    on(Form.Act_item_VisibleOn, &TVXItemPane::Act_item_VisibleOnExecute);
    on(Form.Act_item_VisibleOff, &TVXItemPane::Act_item_VisibleOffExecute);
    on(Form.Act_item_TransOn, &TVXItemPane::Act_item_TransOnExecute);
    on(Form.Act_item_TransOff, &TVXItemPane::Act_item_TransOffExecute);
    on(Form.Act_item_TransColor, &TVXItemPane::Act_item_TransColorExecute);
    on(Form.Act_item_InputMemo1, &TVXItemPane::Act_item_InputMemo1Execute);
    on(Form.Act_item_InputMemo2, &TVXItemPane::Act_item_InputMemo2Execute);
    on(Form.Act_item_InputMemo3, &TVXItemPane::Act_item_InputMemo3Execute);
    on(Form.Act_show_FrameList, &TVXItemPane::Act_show_FrameListExecute);
    on(Form.Act_show_ItemList, &TVXItemPane::Act_show_ItemListExecute);
    on(Form.Act_show_InfoList, &TVXItemPane::Act_show_InfoListExecute);
    on(Form.Act_tool_ImageView, &TVXItemPane::Act_tool_ImageViewExecute);
    for (QAction* entry : {Form.pop_item_FileNameSel, Form.pop_item_FileNameAll})
        connect(entry, &QAction::triggered, this,
                [this, entry] { pop_item_FileNameAllClick(entry); });

    TVXActionList& actions = *Form.ActionListMain;
    actions.SetUpdate(Form.Act_item_Add, [this] { return Act_item_AddUpdate(); });
    for (QAction* action :
         {Form.Act_item_Delete, Form.Act_item_Cut, Form.Act_item_Copy, Form.Act_item_PosL,
          Form.Act_item_PosR, Form.Act_item_PosU, Form.Act_item_PosD, Form.Act_item_InputX,
          Form.Act_item_InputY, Form.Act_item_VisibleOn, Form.Act_item_VisibleOff,
          Form.Act_item_TransOn, Form.Act_item_TransOff, Form.Act_item_TransColor,
          Form.Act_item_InputMemo1, Form.Act_item_InputMemo2, Form.Act_item_InputMemo3})
        actions.SetUpdate(action, [this] { return Act_item_DeleteUpdate(); });
    actions.SetUpdate(Form.Act_item_Paste, [this] { return Act_item_PasteUpdate(); });
    actions.SetUpdate(Form.Act_item_MoveUp, [this] { return Act_item_MoveUpUpdate(); });
    actions.SetUpdate(Form.Act_item_MoveDown, [this] { return Act_item_MoveDownUpdate(); });

    ConnectItemList();
}

// The item editing commands, the panel switches and the side-window commands come with the item
// list panel.
void TVXItemPane::Act_item_AddExecute() {}
void TVXItemPane::Act_item_DeleteExecute() {}
void TVXItemPane::Act_item_CutExecute() {}
void TVXItemPane::Act_item_CopyExecute() {}
void TVXItemPane::Act_item_PasteExecute() {}
void TVXItemPane::Act_item_MoveUpExecute() {}
void TVXItemPane::Act_item_MoveDownExecute() {}
void TVXItemPane::Act_item_PosLExecute() {}
void TVXItemPane::Act_item_PosRExecute() {}
void TVXItemPane::Act_item_PosUExecute() {}
void TVXItemPane::Act_item_PosDExecute() {}
void TVXItemPane::Act_item_InputXExecute() {}
void TVXItemPane::Act_item_InputYExecute() {}
void TVXItemPane::Act_item_VisibleOnExecute() {}
void TVXItemPane::Act_item_VisibleOffExecute() {}
void TVXItemPane::Act_item_TransOnExecute() {}
void TVXItemPane::Act_item_TransOffExecute() {}
void TVXItemPane::Act_item_TransColorExecute() {}
void TVXItemPane::Act_item_InputMemo1Execute() {}
void TVXItemPane::Act_item_InputMemo2Execute() {}
void TVXItemPane::Act_item_InputMemo3Execute() {}
void TVXItemPane::pop_item_FileNameAllClick(QAction*) {}
void TVXItemPane::Act_show_FrameListExecute() {}
void TVXItemPane::Act_show_ItemListExecute() {}
void TVXItemPane::Act_show_InfoListExecute() {}
void TVXItemPane::Act_tool_ImageViewExecute() {}

bool TVXItemPane::Act_item_AddUpdate() const {
    return Form.HasCurFrame();
}

bool TVXItemPane::Act_item_DeleteUpdate() const {
    return !Form.NoItemSelected();
}

bool TVXItemPane::Act_item_PasteUpdate() const {
    return Form.HasCurFrame() && Form.ItemClipboard.Count() > 0;
}

bool TVXItemPane::Act_item_MoveUpUpdate() const {
    return !Form.NoItemSelected() && !Form.ListBoxItems->Selected(0);
}

bool TVXItemPane::Act_item_MoveDownUpdate() const {
    return !Form.NoItemSelected() && !Form.ListBoxItems->Selected(Form.ListBoxItems->Count() - 1);
}
