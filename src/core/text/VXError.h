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
// The reason sentences alone; empty when nothing is found.
QString VXReadFailReason(const QString& path);
QString VXWriteFailReason(const QString& path);
