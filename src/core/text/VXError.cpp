#include "VXError.h"

#include "VXConst.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

void RaiseListIndexError(qsizetype index) {
    throw EVXError(rsListIndexError.arg(index));
}

namespace {

QString MissingFolder(const QFileInfo& info) {
    return rsNoSuchFolder.arg(QDir::toNativeSeparators(info.absolutePath()));
}

} // namespace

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
