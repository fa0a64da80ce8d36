// Commands that show the side windows.
#include "VXMain.h"

#include "VXFiler.h"
#include "VXImageView.h"

namespace {

void ShowInFront(QWidget* window) {
    if (!window) return;
    window->show();
    window->raise();
}

} // namespace

void TFormMain::Act_item_AddExecute() {
    // The file browser adds its pictures to the current frame, so it needs one.
    if (Session.HasCurFrame()) ShowInFront(FormFileBrowser);
}

void TFormMain::Act_tool_ImageViewExecute() {
    // The picture shown stays as it is.
    ShowInFront(FormImageView);
}
