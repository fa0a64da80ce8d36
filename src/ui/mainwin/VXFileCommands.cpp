// Open, Save and Save As: the dialogs and questions around the session's project operations.
#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXMain.h"
#include "VXProject.h"
#include "VXPrompt.h"

// The dialog works on a copy of the suggested name, and path is written only once the user
// accepts. A false result therefore means path still holds what the caller put there.
bool TFormMain::RunFileDialog(TVXFileDialogKind kind, const QString& title, const QString& filter,
                              const QString& defaultExt, const QString& initialDir,
                              const QString& fileName, QString& path) {
    TVXFileDialogRequest request;
    request.Kind = kind;
    request.Title = title;
    request.Filter = filter;
    request.DefaultExt = defaultExt;
    request.InitialDir = initialDir;
    request.FileName = fileName;
    QString chosen = fileName;
    if (!Prompts->FileDialog(request, chosen)) return false;
    path = chosen;
    return true;
}

void TFormMain::Act_file_OpenExecute() {
    // The question only empties the project; the dialog comes whatever the answer.
    if (Session.Frames().Count() >= 1) ClearProject();
    QString path;
    if (RunFileDialog(TVXFileDialogKind::Open, rsOpenTitle, rsProjectFilter, rsProjectExt, StartDir,
                      Session.ProjectFile(), path)) {
        Session.OpenProject(path);
        NoteRecentProject();
    }
}

void TFormMain::Act_file_SaveExecute() {
    if (Session.Frames().Count() < 1) return;
    if (FileExistsW(Session.ProjectFile())) {
        if (Prompts->Confirm(rsOverwriteCaption, rsOverwriteText)) {
            Session.SaveProjectFile();
            NoteRecentProject();
        }
    } else {
        Act_file_SaveAsExecute();
    }
}

void TFormMain::Act_file_SaveAsExecute() {
    if (Session.Frames().Count() < 1) return;
    QString path;
    if (RunFileDialog(TVXFileDialogKind::Save, rsSaveAsTitle, rsProjectFilter, rsProjectExt,
                      StartDir, Session.ProjectFile(), path)) {
        Session.SaveProject(path);
        NoteRecentProject();
    }
}
