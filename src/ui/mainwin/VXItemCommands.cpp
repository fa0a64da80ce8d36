// The item editing commands: each reads the selection and the prompts, and leaves the work to the
// session.
#include "VXItemPane.h"

#include "VXConst.h"
#include "VXListBox.h"
#include "VXPaneHost.h"
#include "VXPrompt.h"

void TVXItemPane::Act_item_DeleteExecute() {
    // With nothing selected the command ends before the question is asked.
    if (NoItemSelected()) return;
    if (!FHost.PanePrompts().Confirm(rsItemDeleteCaption, rsItemDeleteText)) return;
    FSession.DeleteItems(SelectedRows());
}

void TVXItemPane::Act_item_CutExecute() {
    if (NoItemSelected()) return;
    FSession.CutItems(SelectedRows());
}

void TVXItemPane::Act_item_CopyExecute() {
    if (NoItemSelected()) return;
    FSession.CopyItems(SelectedRows());
}

void TVXItemPane::Act_item_PasteExecute() {
    // Runs the enabling test itself, so a call that doesn't come through an enabled action keeps
    // the same limits: a current frame and a clipboard that isn't empty.
    if (!Act_item_PasteUpdate()) return;
    FSession.PasteItems(CurrentRow());
}

void TVXItemPane::Act_item_MoveUpExecute() {
    if (!Act_item_MoveUpUpdate()) return;
    // The selection marks move with their items.
    ListBoxItems->SetSelectedRows(FSession.MoveItemsBack(SelectedRows()));
}

void TVXItemPane::Act_item_MoveDownExecute() {
    if (!Act_item_MoveDownUpdate()) return;
    ListBoxItems->SetSelectedRows(FSession.MoveItemsFront(SelectedRows()));
}

// Shared by the four position commands, which differ only in the step: one unit along one axis for
// all selected items.
void TVXItemPane::Nudge(int dx, int dy) {
    if (NoItemSelected()) return;
    FSession.NudgeItems(SelectedRows(), dx, dy);
}

void TVXItemPane::Act_item_PosLExecute() {
    Nudge(-1, 0);
}

void TVXItemPane::Act_item_PosRExecute() {
    Nudge(+1, 0);
}

void TVXItemPane::Act_item_PosUExecute() {
    Nudge(0, -1); // y grows downwards
}

void TVXItemPane::Act_item_PosDExecute() {
    Nudge(0, +1);
}

void TVXItemPane::InputField(TVXItemField field) {
    if (NoItemSelected()) return;
    // The memo texts are the default, shared by all three memo fields; only X and Y replace them.
    QString caption = rsMemoCaption, prompt = rsMemoPrompt;
    if (field == TVXItemField::PosX) {
        caption = rsItemXCaption;
        prompt = rsItemXPrompt;
    } else if (field == TVXItemField::PosY) {
        caption = rsItemYCaption;
        prompt = rsItemYPrompt;
    }
    // The rows are taken before the prompt opens, so the answer goes to the items that were
    // selected when the command began.
    const TVXRows rows = SelectedRows();
    // The prompt can show one value only, so it starts with that of the current row, though the
    // answer is meant for all selected rows.
    QString text = FSession.ItemFieldText(CurrentRow(), field);
    const bool ok = FHost.PanePrompts().InputQuery(caption, prompt, text);
    // Cancelling is passed on as no value, which stays distinct from an empty text confirmed with
    // OK. InputItems is called in both cases.
    FSession.InputItems(rows, field, ok ? std::optional<QString>(text) : std::nullopt);
}

void TVXItemPane::Act_item_InputXExecute() {
    InputField(TVXItemField::PosX);
}

void TVXItemPane::Act_item_InputYExecute() {
    InputField(TVXItemField::PosY);
}

void TVXItemPane::Act_item_InputMemo1Execute() {
    InputField(TVXItemField::Memo1);
}

void TVXItemPane::Act_item_InputMemo2Execute() {
    InputField(TVXItemField::Memo2);
}

void TVXItemPane::Act_item_InputMemo3Execute() {
    InputField(TVXItemField::Memo3);
}

void TVXItemPane::Act_item_VisibleOnExecute() {
    // Reloads also the items already shown, so a picture changed on disk is taken afresh.
    if (!NoItemSelected()) FSession.SetItemsVisible(SelectedRows(), true);
}

void TVXItemPane::Act_item_VisibleOffExecute() {
    if (!NoItemSelected()) FSession.SetItemsVisible(SelectedRows(), false);
}

void TVXItemPane::Act_item_TransOnExecute() {
    if (!NoItemSelected()) FSession.SetItemsTrans(SelectedRows(), true);
}

void TVXItemPane::Act_item_TransOffExecute() {
    if (!NoItemSelected()) FSession.SetItemsTrans(SelectedRows(), false);
}

void TVXItemPane::Act_item_TransColorExecute() {
    if (NoItemSelected()) return;
    const TVXRows rows = SelectedRows();
    // The colour dialog starts from the current row's colour, and the chosen one goes to all rows
    // taken above. Cancelling sets nothing.
    TVXColor color = FSession.ItemTrColor(CurrentRow());
    if (FHost.PanePrompts().ChooseColor(color)) FSession.SetItemsTrColor(rows, color);
}
