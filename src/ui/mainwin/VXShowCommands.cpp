// Commands that show or hide the panels, and those that show the side windows.
#include "VXMain.h"

#include "VXFiler.h"
#include "VXImageView.h"
#include "VXItemPane.h"
#include "VXMemo.h"

#include <QAction>

namespace {

void ShowInFront(QWidget* window) {
    if (!window) return;
    window->show();
    window->raise();
}

} // namespace

// The panels sit in splitters, which hide a panel's handle with it and put both back in their
// places, at their sizes, when it is shown again. The checked state has already been inverted when
// these run, by the menu entry or by whoever sets it before calling them.

void TFormMain::Act_show_FrameListExecute() {
    PanelFrame->setVisible(Act_show_FrameList->isChecked());
}

void TFormMain::Act_show_ItemListExecute() {
    // The header and the list go together; without them the preview fills the right-hand side.
    PanelItems->setVisible(Act_show_ItemList->isChecked());
}

void TFormMain::Act_show_InfoListExecute() {
    PanelInfo->setVisible(Act_show_InfoList->isChecked());
}

void TFormMain::Act_item_AddExecute() {
    // The file browser adds its pictures to the current frame, so it needs one.
    if (Session.HasCurFrame() && FormFileBrowser) FormFileBrowser->ShowBrowser();
}

void TFormMain::Act_tool_ImageViewExecute() {
    // The picture shown stays as it is.
    ShowInFront(FormImageView);
}

void TFormMain::pop_item_FileNameAllClick(const QAction* sender) {
    // Shown even when there is nothing to list.
    if (!FormMemo) return;
    FormMemo->SetLines(sender == pop_item_FileNameAll
                           ? Session.AllFileNames()
                           : Session.FileNames(ItemPane->SelectedRows()));
    ShowInFront(FormMemo);
}
