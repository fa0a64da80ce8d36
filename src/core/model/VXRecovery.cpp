#include "VXRecovery.h"

#include "VXIniFile.h"
#include "VXError.h"
#include "VXProject.h"
#include "VXSession.h"
#include "VXTextFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString RecoverySection = QStringLiteral("Recovery");
const QString ProjectKey = QStringLiteral("Project");
// The section is written first, so the head of a copy tells what it is without reading it all.
constexpr qint64 HeadBytes = 64 * 1024;

} // namespace

QString VXRecoveryDir(const QString& settingDir) {
    return settingDir + QStringLiteral("Recovery/");
}

QString VXRecoveryPath(const QString& settingDir, const QString& projectFile) {
    const QByteArray hash =
        QCryptographicHash::hash(projectFile.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    QString base = QFileInfo(projectFile).completeBaseName();
    if (base.isEmpty()) base = QStringLiteral("newfile");
    return VXRecoveryDir(settingDir) + base + QLatin1Char('-') + QString::fromLatin1(hash) +
           QStringLiteral(".kvt");
}

bool VXWriteRecovery(const QString& settingDir, const TVXFrames& frames,
                     const QString& projectFile) {
    const QString dir = VXRecoveryDir(settingDir);
    if (!QFileInfo(dir).isDir() && !QDir(settingDir).mkdir(QStringLiteral("Recovery")))
        return false;
    TVXIniFile ini;
    ini.WriteText(RecoverySection, ProjectKey, projectFile);
    // Relative names stay as the project has them; the copy is read back from its folder.
    WriteProjectIni(ini, frames, QFileInfo(projectFile).absolutePath());
    return ini.SaveToFile(VXRecoveryPath(settingDir, projectFile));
}

void VXRemoveRecovery(const QString& settingDir, const QString& projectFile) {
    QFile::remove(VXRecoveryPath(settingDir, projectFile));
}

std::vector<TVXRecoveryCopy> VXFindRecoveries(const QString& settingDir) {
    std::vector<TVXRecoveryCopy> copies;
    const QDir dir(VXRecoveryDir(settingDir));
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.kvt")}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : files) {
        if (!info.isFile()) continue; // no FIFO or device is ever opened
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        TVXIniFile head;
        head.LoadFromText(DecodeIniText(file.read(HeadBytes)));
        const QString project = head.ReadText(RecoverySection, ProjectKey, QString());
        if (project.isEmpty()) continue;
        copies.push_back({info.filePath(), project, info.lastModified()});
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const auto& a, const auto& b) { return a.Written > b.Written; });
    return copies;
}

TVXRecoveryKeeper::TVXRecoveryKeeper(TVXSession& session, const QString& settingDir,
                                     QObject* parent)
    : QObject(parent), FSession(session), FSettingDir(settingDir) {
    FTimer.setSingleShot(true);
    FTimer.setInterval(DefaultDelayMs);
    connect(&FTimer, &QTimer::timeout, this, [this] { Flush(); });
    // Every edit starts the wait again, so a burst of edits is written once, after it.
    TVXDocument& document = FSession.Document();
    connect(&document, &TVXDocument::Changed, this, [this](const TVXChange& change) {
        if (change.Edit() && !change.Live && FSession.IsModified()) FTimer.start();
    });
    connect(&document, &TVXDocument::ModifiedChanged, this,
            [this](bool modified) { ModifiedChanged(modified); });
    // The copy of the document being replaced stays on disk: it is the work New or Open drop.
    connect(&document, &TVXDocument::AboutToReplace, this, [this] {
        Flush();
        FWritten.clear();
    });
}

bool TVXRecoveryKeeper::Flush() {
    FTimer.stop();
    // Without a settings folder the user chose a run that leaves no files behind.
    if (!FSession.IsModified() || !QFileInfo(FSettingDir).isDir()) return true;
    const QString path = VXRecoveryPath(FSettingDir, FSession.ProjectFile());
    if (!VXWriteRecovery(FSettingDir, FSession.Frames(), FSession.ProjectFile())) {
        if (!FFailed) FSession.AddError(VXWriteError(path));
        FFailed = true;
        return false;
    }
    FFailed = false;
    // Save As under a new name: the copy under the old name is this document's too.
    if (!FWritten.isEmpty() && FWritten != path) QFile::remove(FWritten);
    FWritten = path;
    return true;
}

void TVXRecoveryKeeper::Restore(const TVXRecoveryCopy& copy) {
    FSession.OpenRecoveryCopy(copy.Path, copy.ProjectFile);
    FWritten = copy.Path;
}

void TVXRecoveryKeeper::ModifiedChanged(bool modified) {
    if (modified) {
        FTimer.start();
        return;
    }
    FTimer.stop();
    if (!FWritten.isEmpty()) QFile::remove(FWritten);
    FWritten.clear();
}
