/*
 * Turns a failed file operation into an error line, finding the reason by probing the file system
 * after the failure. The line builders join a message with a reason sentence, which is empty when
 * the probes find nothing. A write failure can also be noted at the moment it happens; the note
 * lives in a per-thread slot that the write reason consults before probing.
 */
#include "VXError.h"

#include "VXConst.h"
#include "VXFileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

void RaiseListIndexError(qsizetype index) {
    throw EVXError(rsListIndexError.arg(index));
}

namespace {

QString MissingFolder(const QFileInfo& info) {
    return rsNoSuchFolder.arg(VXDisplayName(QDir::toNativeSeparators(info.absolutePath())));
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
    // Matches by the end of the text, so a longer message that closes with the system's sentence
    // is recognised too.
    auto is = [&](int code) { return systemText.endsWith(qt_error_string(code)); };
    if (is(ENOSPC) || is(EDQUOT)) return rsDiskFull;
    if (is(EACCES) || is(EPERM) || is(EROFS)) return rsAccessDenied;
    return QString();
}

void VXNoteWriteFailure(const QString& path, const QString& systemText) {
    // There is one slot per thread, so a note for another file replaces this one. Text that gives
    // no known reason leaves Reason empty, and VXWriteFailReason then probes instead.
    LastWriteFailure = {path, VXSystemFailReason(systemText)};
}

QString VXReadFailReason(const QString& path) {
    const QFileInfo info(path);
#ifdef Q_OS_UNIX
    // By the name's own bytes, which Qt's encoding of the name would lose.
    struct stat st {};
    if (VXStatName(path, &st) != 0) {
        struct stat folder {};
        // A missing file is blamed on its folder when that folder is not there either.
        return VXStatName(info.absolutePath(), &folder) == 0 && S_ISDIR(folder.st_mode)
                   ? rsNoSuchFile
                   : MissingFolder(info);
    }
    if (!S_ISREG(st.st_mode)) return rsNotAFile;
    if (VXAccessName(path, R_OK) != 0) return rsAccessDenied;
#else
    if (!info.exists())
        return QFileInfo(info.absolutePath()).isDir() ? rsNoSuchFile : MissingFolder(info);
    if (!info.isFile()) return rsNotAFile;
    if (!info.isReadable()) return rsAccessDenied;
#endif
    return QString();
}

QString VXWriteFailReason(const QString& path) {
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    // The paths are compared as strings, so the same spelling must be used for the note and the
    // question. Reading the note does not clear it.
    if (!LastWriteFailure.Reason.isEmpty() && LastWriteFailure.Path == path)
        return LastWriteFailure.Reason;
    if (!folder.isDir()) return MissingFolder(info);
    if (info.exists() && !info.isFile()) return rsNotAFile;
    // An existing file must itself be writable; a new one needs a folder that can be written to.
    if (info.exists() ? !info.isWritable() : !folder.isWritable()) return rsAccessDenied;
    const QStorageInfo volume(folder.absoluteFilePath());
    if (volume.isValid() && volume.bytesAvailable() == 0) return rsDiskFull;
    return QString();
}

QString VXReadError(const QString& path) {
    return rsReadError.arg(VXDisplayName(path)) + VXReadFailReason(path);
}

QString VXWriteError(const QString& path) {
    return rsWriteError.arg(path) + VXWriteFailReason(path);
}

QString VXFolderReadError(const QString& path) {
    const QString shown = VXDisplayName(path);
    QString why;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (VXStatName(path, &st) != 0 || !S_ISDIR(st.st_mode))
        why = rsNoSuchFolder.arg(shown);
    else if (VXAccessName(path, R_OK | X_OK) != 0)
        why = rsAccessDenied;
#else
    const QFileInfo info(path);
    if (!info.isDir())
        why = rsNoSuchFolder.arg(shown);
    else if (!info.isReadable() || !info.isExecutable())
        why = rsAccessDenied;
#endif
    return rsFolderReadError.arg(shown) + why;
}

QString VXNameNotTextError(const QString& path) {
    return rsNameNotText.arg(VXDisplayName(path));
}
