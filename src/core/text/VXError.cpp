#include "VXError.h"

#include "VXConst.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

void RaiseListIndexError(qsizetype index) {
    throw EVXError(rsListIndexError.arg(index));
}

namespace {

QString MissingFolder(const QFileInfo& info) {
    return rsNoSuchFolder.arg(QDir::toNativeSeparators(info.absolutePath()));
}

struct TWriteFailure {
    QString Path;
    QString Reason;
};

// The file system shows a full disk only while it is full: the failed write's own reason is
// kept, as the temporary file it filled is gone by the time the line is made.
thread_local TWriteFailure LastWriteFailure;

} // namespace

QString VXSystemFailReason(const QString& systemText) {
    if (systemText.isEmpty()) return QString();
    auto is = [&](int code) { return systemText.endsWith(qt_error_string(code)); };
    if (is(ENOSPC) || is(EDQUOT)) return rsDiskFull;
    if (is(EACCES) || is(EPERM) || is(EROFS)) return rsAccessDenied;
    return QString();
}

void VXNoteWriteFailure(const QString& path, const QString& systemText) {
    LastWriteFailure = {path, VXSystemFailReason(systemText)};
}

QString VXReadFailReason(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QFileInfo(info.absolutePath()).isDir() ? rsNoSuchFile : MissingFolder(info);
    if (!info.isFile()) return rsNotAFile;
    if (!info.isReadable()) return rsAccessDenied;
    return QString();
}

QString VXWriteFailReason(const QString& path) {
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (!LastWriteFailure.Reason.isEmpty() && LastWriteFailure.Path == path)
        return LastWriteFailure.Reason;
    if (!folder.isDir()) return MissingFolder(info);
    if (info.exists() && !info.isFile()) return rsNotAFile;
    if (info.exists() ? !info.isWritable() : !folder.isWritable()) return rsAccessDenied;
    const QStorageInfo volume(folder.absoluteFilePath());
    if (volume.isValid() && volume.bytesAvailable() == 0) return rsDiskFull;
    return QString();
}

QString VXReadError(const QString& path) {
    return rsReadError.arg(path) + VXReadFailReason(path);
}

QString VXWriteError(const QString& path) {
    return rsWriteError.arg(path) + VXWriteFailReason(path);
}

QString VXFolderReadError(const QString& path) {
    const QFileInfo info(path);
    QString why;
    if (!info.isDir())
        why = rsNoSuchFolder.arg(path);
    else if (!info.isReadable() || !info.isExecutable())
        why = rsAccessDenied;
    return rsFolderReadError.arg(path) + why;
}
