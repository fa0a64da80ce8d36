// Commands around the message list.
#include "VXMain.h"

#include "VXFind.h"
#include "VXFindSink.h"
#include "VXItemSearch.h"
#include "VXListBox.h"

#include <QCheckBox>
#include <QComboBox>

void TFormMain::menu_tool_MsgClearClick() {
    Session.Infos().Clear();
    Session.RefreshInfoList();
}

void TFormMain::Act_find_FindItemExecute(QAction* action) {
    TFormFindDlg* dlg = FormFindDlg;
    if (!dlg) return;
    dlg->SetActivePage(action == Act_find_FindItem ? TFormFindDlg::pgItem : TFormFindDlg::pgFile);
    const int result = dlg->exec();
    // Back to this window, also where no window manager hands activation back after a dialog.
    activateWindow();
    if (result != QDialog::Accepted) return;
    // The page as it was at OK: the user may have switched.
    if (dlg->ActivePage() == TFormFindDlg::pgItem) {
        if (Session.Frames().Count() == 0) return;
        const int frame = dlg->CheckFrameAll->isChecked() ? -1 : ListBoxFrames->ItemIndex();
        SearchItems(Session.Infos(), Session.Frames(), frame, dlg->ComboItemName->currentText());
        Session.RefreshInfoList();
    } else {
        FindSink->StartFileSearch(dlg->ComboFileDir->currentText(),
                                  dlg->ComboFileName->currentText(), dlg->CheckSub->isChecked(),
                                  dlg->ComboTypes->currentIndex());
    }
    // Checks the panel switch and runs it, so that the message list shows.
    if (!Act_show_InfoList->isChecked()) Act_show_InfoList->trigger();
}
