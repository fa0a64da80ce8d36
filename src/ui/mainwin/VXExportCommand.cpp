// "画像として書き出し...": the composite as the preview shows it, written as a PNG file.
#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXExport.h"
#include "VXMain.h"
#include "VXPrompt.h"

#include <QFileInfo>

void TFormMain::menu_file_ExportClick() {
    TVXFileDialogRequest request;
    request.Kind = TVXFileDialogKind::Save;
    request.Title = rsExportTitle;
    request.Filter = rsExportFilter;
    request.DefaultExt = rsExportExt;
    const QString& projectFile = Session.ProjectFile();
    const QFileInfo project(projectFile);
    request.InitialDir = projectFile.isEmpty() ? StartDir : ExtractFilePathW(projectFile);
    request.FileName = project.completeBaseName().isEmpty()
                           ? QString()
                           : project.completeBaseName() + u'.' + rsExportExt;
    QString path;
    if (!Prompts->FileDialog(request, path)) return;

    // Errors (nothing visible, an output that cannot be written) reach the error handler as one
    // error line; pictures that cannot be drawn add their own lines and are left out.
    TVXExportOptions options; // origin canvas, transparent background
    ExportFrames(Session.Frames(), path, options,
                 [this](const QString& warning) { Session.Infos().AddError(warning); });
    Session.Infos().AddMessage(path + rsExported);
    Session.RefreshInfoList();
}
