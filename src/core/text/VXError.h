#pragma once
// Errors that escape a command: the application's handler turns them into one error line.
#include <QString>
#include <stdexcept>

class EVXError : public std::runtime_error {
public:
    explicit EVXError(const QString& message)
        : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message;
};

// The error raised when a list is read outside 0 .. count - 1.
[[noreturn]] void RaiseListIndexError(qsizetype index);

// Error lines naming a file: the file's name, what failed and, when the file system tells, why (a
// missing file or folder, no permission, not a regular file, a full disk).
QString VXReadError(const QString& path);
QString VXWriteError(const QString& path);
QString VXFolderReadError(const QString& path);
// The line for a file whose name the system's encoding cannot represent (it holds escaped
// bytes, VXFileNames.h): shown with replacement characters, it cannot be added to a project.
QString VXNameNotTextError(const QString& path);
// The reason sentences alone; empty when nothing is found.
QString VXReadFailReason(const QString& path);
QString VXWriteFailReason(const QString& path);

// The reason sentence for the system's own text of a failed file operation (what
// QFileDevice::errorString gives, also at the end of a longer message): a full disk or quota,
// no permission. Empty for anything else.
QString VXSystemFailReason(const QString& systemText);
// Keeps, for this thread, why the last write of the file failed, as the system said it; the
// file's next VXWriteFailReason tells it. An empty text forgets it.
void VXNoteWriteFailure(const QString& path, const QString& systemText);
