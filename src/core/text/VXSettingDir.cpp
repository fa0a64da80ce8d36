/*
 * Picks the folder settings are written to and the file each one is read from, by looking at the
 * disk on every call. The read path first asks for the write folder, then tries the other
 * candidate. Folder names are joined by plain concatenation, so exeDir must already end with a
 * separator.
 */
#include "VXSettingDir.h"

#include "FileUtilsW.h"
#include "VXConst.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString VXSettingDir(const QString& exeDir, const QString& userDir) {
    const QFileInfo setting(exeDir + rsSettingDir);
    const QFileInfo program(exeDir);
    // An existing Setting decides alone: read-only, or a plain file of that name, it sends writes
    // to userDir even when the program folder is writable.
    const bool writable = setting.exists() ? setting.isDir() && setting.isWritable()
                                           : program.isDir() && program.isWritable();
    if (writable || userDir.isEmpty()) return exeDir + rsSettingDir + PathDelimW();
    // A folder that cannot be made is reported by the first file that fails to be written.
    QDir().mkpath(userDir);
    return IncludeTrailingPathDelimiterW(QDir::toNativeSeparators(userDir));
}

namespace {

QString UserSettingDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString BesideProgram(const QString& exeDir) {
    return exeDir + rsSettingDir + PathDelimW();
}

} // namespace

QString VXSettingDir(const QString& exeDir) {
    return VXSettingDir(exeDir, UserSettingDir());
}

QString VXStartDir(const QString& exeDir) {
    const QFileInfo program(exeDir);
    if (program.isDir() && program.isWritable()) return exeDir;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The system can name a documents folder that does not exist.
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) dir = QDir::homePath();
    return IncludeTrailingPathDelimiterW(QDir::toNativeSeparators(dir));
}

QString VXSettingReadPath(const QString& exeDir, const QString& userDir, const QString& fileName) {
    const QString written = VXSettingDir(exeDir, userDir) + fileName;
    if (FileExistsW(written) || userDir.isEmpty()) return written;
    const QString beside = BesideProgram(exeDir) + fileName;
    // With a read-only "/opt/vx/Setting/", written lies in userDir and other is beside the
    // program; when written is itself beside, other is in userDir.
    const QString other =
        written == beside
            ? IncludeTrailingPathDelimiterW(QDir::toNativeSeparators(userDir)) + fileName
            : beside;
    return FileExistsW(other) ? other : written;
}

QString VXSettingReadPath(const QString& exeDir, const QString& fileName) {
    return VXSettingReadPath(exeDir, UserSettingDir(), fileName);
}

QString VXSettingTitle(const QString& exeDir, const QString& path) {
    const QString beside = BesideProgram(exeDir);
    // The size test leaves the bare folder path whole; "/opt/vx/Setting/a.ini" becomes
    // "Setting\a.ini".
    if (path.startsWith(beside) && path.size() > beside.size())
        return rsSettingDir + u'\\' + path.mid(beside.size());
    return path;
}
