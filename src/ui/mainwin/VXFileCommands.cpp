// Open, Save and Save As, and the project operations behind them.
#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXMain.h"
#include "VXProject.h"
#include "VXPrompt.h"

#include <exception>

void TFormMain::OpenProject(const QString& path) {
    if (!IsProjectPath(path)) return;
    // A file that exists but cannot be read is an error line; the current project and its name
    // stay, so that the window never names a file it did not read.
    CheckProjectReadable(path);
    DrawList.clear();
    Frames.Clear();
    Infos.Clear();
    // Nothing may refer to the freed frames, nor the item list keep selection marks of their rows,
    // even when the reading fails.
    SelectFrame(nullptr);

    QStringList errors;
    std::exception_ptr failure;
    try {
        errors = ReadProjectFile(Frames, path);
    } catch (...) {
        failure = std::current_exception();
    }
    for (const QString& text : errors)
        Infos.AddError(text);

    // The lists, the current frame and the draw list follow what was actually read.
    SetProjectFile(path);
    RefreshFrameList();
    RefreshInfoList();
    SelectFrame(Frames.Count() >= 1 ? Frames.Frames(0) : nullptr);
    ComposeDrawList();
    if (failure) std::rethrow_exception(failure);
}

void TFormMain::SaveProject(const QString& path) {
    if (!IsProjectPath(path)) return;
    WriteProjectFile(Frames, path);
    if (ProjectFile != path) SetProjectFile(path);
}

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
    if (Frames.Count() >= 1) ClearProject();
    QString path;
    if (RunFileDialog(TVXFileDialogKind::Open, rsOpenTitle, rsProjectFilter, rsProjectExt, ExeDir,
                      ProjectFile, path))
        OpenProject(path);
}

void TFormMain::Act_file_SaveExecute() {
    if (Frames.Count() < 1) return;
    if (FileExistsW(ProjectFile)) {
        if (Prompts->Confirm(rsOverwriteCaption, rsOverwriteText))
            WriteProjectFile(Frames, ProjectFile);
    } else {
        Act_file_SaveAsExecute();
    }
}

void TFormMain::Act_file_SaveAsExecute() {
    if (Frames.Count() < 1) return;
    QString path;
    if (RunFileDialog(TVXFileDialogKind::Save, rsSaveAsTitle, rsProjectFilter, rsProjectExt, ExeDir,
                      ProjectFile, path))
        SaveProject(path);
}
