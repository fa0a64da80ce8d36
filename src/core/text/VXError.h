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
