#pragma once
// Helpers shared by the core tests.
#include <QByteArray>
#include <QString>

// Folder of the pictures made by others, or an empty string when it is not on this machine.
QString TestDataDir();

// A whole file's bytes, empty when it cannot be read.
QByteArray GetFile(const QString& path);
// Writes the bytes as the whole file; a failure fails the test.
void PutFile(const QString& path, const QByteArray& bytes);
