#pragma once
// A small demo project for a first run: pictures drawn here (a JPEG background, a bitmap with a
// colour key, PNGs with alpha) placed in frames with Japanese memos, one frame hidden.
#include <QString>
#include <QStringList>

// The files MakeDemoProject writes into its folder, the project last.
QStringList DemoProjectFiles();

// Writes the demo into dir (made when missing) and returns the project's path. Throws EVXError
// naming the file when one of them exists already (nothing is overwritten) or cannot be written.
QString MakeDemoProject(const QString& dir);
