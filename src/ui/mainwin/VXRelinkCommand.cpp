// "リンク切れの再設定...": items whose picture files are missing get new paths.
#include "VXMain.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXItemPane.h"
#include "VXPicFormats.h"
#include "VXPrompt.h"

#include <QFileInfo>

// Only a single selected row whose file is missing gets the file dialog. No row, several rows or a
// file that exists lead to the folder choice, which leaves the search to the session.
void TFormMain::menu_tool_RelinkClick() {
    // One selected row whose file is missing: a file dialog for that item alone.
    const TVXRows rows = ItemPane->SelectedRows();
    const TVXList* frame = Session.CurFrame();
    if (rows.size() == 1 && frame && rows[0] >= 0 && rows[0] < frame->Count()) {
        const TVXItem* item = frame->Items(rows[0]);
        if (!FileExistsW(item->Path)) {
            TVXFileDialogRequest request;
            request.Title = rsRelinkFile.arg(item->FileName);
            request.Filter = VXPictureDialogFilter() + QStringLiteral("|AllFiles(*.*)|*.*");
            request.InitialDir = QFileInfo(Session.ProjectFile()).absolutePath();
            request.FileName = item->FileName;
            QString path;
            // A cancelled dialog or a chosen file that doesn't exist ends the command with the
            // item unchanged; it doesn't go on to the folder choice.
            if (!Prompts->FileDialog(request, path) || !FileExistsW(path)) return;
            Session.SetItemPaths({{item->Id, path}}, rsStepRelink);
            Session.Infos().AddMessage(rsRelinkResult.arg(1).arg(0));
            Session.RefreshInfoList();
            return;
        }
    }
    // The project's folder is where the dialog starts, and the same variable brings back the
    // choice.
    QString folder = QFileInfo(Session.ProjectFile()).absolutePath();
    if (!Prompts->SelectFolder(rsRelinkFolder, folder)) return;
    Session.RelinkMissing(folder);
}
