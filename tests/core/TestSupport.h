#pragma once
// Helpers shared by the core tests.
#include <QString>

// Folder of the pictures made by others, or an empty string when it is not on this machine.
QString TestDataDir();

// Readable QStrings in test failure messages.
#include <ostream>
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
