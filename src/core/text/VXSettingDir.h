#pragma once
// Where the settings files live. The Setting folder beside the program comes first; the program
// never creates it, so deleting it leaves a run without settings files. A program installed
// where it cannot write (under /usr) keeps them in the per-user configuration folder instead.
#include <QString>

// The settings folder, ending with a separator, for a program folder (ending with one):
// exeDir + "Setting" when that folder can be written, or is missing from a folder that can be;
// otherwise userDir, created when missing. An empty userDir keeps exeDir + "Setting".
QString VXSettingDir(const QString& exeDir, const QString& userDir);
// The same with QStandardPaths::AppConfigLocation as the per-user folder.
QString VXSettingDir(const QString& exeDir);
