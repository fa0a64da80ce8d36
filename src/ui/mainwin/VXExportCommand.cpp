// "画像として書き出し...": the composite written as a PNG or JPEG file, by the chosen name's
// extension, on the canvas and background chosen last.
#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXExport.h"
#include "VXMain.h"
#include "VXPrompt.h"

#include <QFileInfo>

namespace {

QString CutOffLine(const TVXExportReport& report) {
    QStringList names(report.CutOffPaths.begin(), report.CutOffPaths.end());
    QString list = names.join(QStringLiteral(", "));
    if (report.CutOff > qsizetype(report.CutOffPaths.size())) list += rsExportCutOffMore;
    return rsExportCutOff.arg(QString::number(report.CutOff), list);
}

} // namespace

void TFormMain::menu_file_ExportClick() {
    TVXFileDialogRequest request;
    request.Kind = TVXFileDialogKind::Save;
    request.Title = rsExportTitle;
    request.Filter = rsExportFilter;
    request.DefaultExt = rsExportExt;
    const QString& projectFile = Session.ProjectFile();
    const QFileInfo project(projectFile);
    request.InitialDir = projectFile.isEmpty() ? StartDir : ExtractFilePathW(projectFile);
    const QString ext =
        FExportChoice.Format == TVXExportFormat::Jpeg ? QStringLiteral("jpg") : rsExportExt;
    request.FileName =
        project.completeBaseName().isEmpty() ? QString() : project.completeBaseName() + u'.' + ext;
    QString path;
    if (!Prompts->FileDialog(request, path)) return;
    const std::optional<TVXExportFormat> format = VXExportFormatFor(path);
    if (!format) {
        Session.AddError(rsExportBadFormat.arg(path));
        return;
    }
    TVXExportOptions options = FExportChoice;
    options.Format = *format;
    if (!Prompts->ExportOptions(options)) return;
    FExportChoice = options;

    // Errors (nothing visible, an output that cannot be written) reach the error handler as one
    // error line; pictures that cannot be drawn add their own lines and are left out.
    TVXExportReport report;
    ExportFrames(
        Session.Frames(), path, options,
        [this](const QString& warning) { Session.Infos().AddError(warning); }, &report);
    Session.Infos().AddMessage(path + rsExported);
    if (report.CutOff > 0) Session.Infos().AddMessage(CutOffLine(report));
    Session.RefreshInfoList();
}
