#include "VXRecovery.h"

#include "VXError.h"
#include "VXIniFile.h"
#include "VXProject.h"
#include "VXSession.h"
#include "VXTextFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <mutex>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

const QString RecoverySection = QStringLiteral("Recovery");
const QString ProjectKey = QStringLiteral("Project");
const QString InstanceKey = QStringLiteral("Instance");

QString LockPath(const QString& settingDir, const QString& instance) {
    return VXRecoveryDir(settingDir) + instance + QStringLiteral(".lock");
}

// The lock this instance holds while it runs, taken in each Recovery folder it writes to; the
// kernel lets go of it when the process ends, however it ends.
void HoldInstanceLock(const QString& settingDir) {
#if defined(Q_OS_UNIX)
    static std::mutex lock;
    static QSet<QString> held;
    const std::lock_guard g(lock);
    const QString path = LockPath(settingDir, VXRecoveryInstance());
    if (held.contains(path)) return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    held.insert(path); // the descriptor stays open until the process ends
#else
    Q_UNUSED(settingDir);
#endif
}
// The section is written first, so the head of a copy tells what it is without reading it all.
constexpr qint64 HeadBytes = 64 * 1024;

} // namespace

QString VXRecoveryDir(const QString& settingDir) {
    return settingDir + QStringLiteral("Recovery/");
}

QString VXRecoveryInstance() {
    static const QString instance = QStringLiteral("%1-%2")
                                        .arg(QCoreApplication::applicationPid())
                                        .arg(QDateTime::currentMSecsSinceEpoch());
    return instance;
}

QString VXRecoveryPath(const QString& settingDir, const QString& projectFile,
                       const QString& instance) {
    const QByteArray hash =
        QCryptographicHash::hash(projectFile.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    QString base = QFileInfo(projectFile).completeBaseName();
    if (base.isEmpty()) base = QStringLiteral("newfile");
    return VXRecoveryDir(settingDir) + base + QLatin1Char('-') + QString::fromLatin1(hash) +
           QLatin1Char('-') + instance + QStringLiteral(".kvt");
}

bool VXRecoveryInstanceRunning(const QString& settingDir, const QString& instance) {
    if (instance.isEmpty()) return false;
    if (instance == VXRecoveryInstance()) return true;
#if defined(Q_OS_UNIX)
    const int fd =
        ::open(QFile::encodeName(LockPath(settingDir, instance)).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false; // never locked, or removed: gone
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return !free;
#else
    Q_UNUSED(settingDir);
    return false;
#endif
}

bool VXWriteRecovery(const QString& settingDir, const TVXFrames& frames,
                     const QString& projectFile) {
    const QString dir = VXRecoveryDir(settingDir);
    if (!QFileInfo(dir).isDir() && !QDir(settingDir).mkdir(QStringLiteral("Recovery")))
        return false;
    HoldInstanceLock(settingDir);
    TVXIniFile ini;
    ini.WriteText(RecoverySection, ProjectKey, projectFile);
    ini.WriteText(RecoverySection, InstanceKey, VXRecoveryInstance());
    // Relative names stay as the project has them; the copy is read back from its folder.
    WriteProjectIni(ini, frames, QFileInfo(projectFile).absolutePath());
    return ini.SaveToFile(VXRecoveryPath(settingDir, projectFile));
}

void VXRemoveRecovery(const QString& settingDir, const QString& projectFile) {
    QFile::remove(VXRecoveryPath(settingDir, projectFile));
}

std::vector<TVXRecoveryCopy> VXFindRecoveries(const QString& settingDir) {
    std::vector<TVXRecoveryCopy> copies;
    QHash<QString, bool> running;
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
        const QString instance = head.ReadText(RecoverySection, InstanceKey, QString());
        // Another instance's unsaved work is its own while it runs.
        if (instance != VXRecoveryInstance()) {
            auto known = running.find(instance);
            if (known == running.end())
                known = running.insert(instance, VXRecoveryInstanceRunning(settingDir, instance));
            if (*known) continue;
        }
        copies.push_back({info.filePath(), project, info.lastModified(), instance});
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const auto& a, const auto& b) { return a.Written > b.Written; });
    return copies;
}

TVXRecoveryKeeper::TVXRecoveryKeeper(TVXSession& session, const QString& settingDir,
                                     QObject* parent)
    : QObject(parent), FSession(session), FSettingDir(settingDir) {
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] { Flush(); });
    TVXDocument& document = FSession.Document();
    connect(&document, &TVXDocument::Changed, this, [this](const TVXChange& change) {
        if (change.Edit() && !change.Live && FSession.IsModified()) Edited();
    });
    connect(&document, &TVXDocument::ModifiedChanged, this,
            [this](bool modified) { ModifiedChanged(modified); });
    // The copy of the document being replaced stays on disk: it is the work New or Open drop.
    connect(&document, &TVXDocument::AboutToReplace, this, [this] {
        Flush();
        FWritten.clear();
    });
}

void TVXRecoveryKeeper::Edited() {
    // A burst of edits is written once, after it, but edits that go on never put the copy off
    // beyond the ceiling.
    if (!FSinceFirst.isValid()) FSinceFirst.start();
    const qint64 left = std::max<qint64>(0, FCeilingMs - FSinceFirst.elapsed());
    FTimer.start(int(std::min<qint64>(FDelayMs, left)));
}

bool TVXRecoveryKeeper::Flush() {
    FTimer.stop();
    FSinceFirst.invalidate();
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
        Edited();
        return;
    }
    FTimer.stop();
    FSinceFirst.invalidate();
    if (!FWritten.isEmpty()) QFile::remove(FWritten);
    FWritten.clear();
}
