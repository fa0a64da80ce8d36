#pragma once
// Where the settings files live. The Setting folder beside the program comes first; the program
// never creates it, so deleting it leaves a run without settings files. A program installed
// where it cannot write (under /usr) keeps them in the per-user configuration folder instead.
#include <QString>

// The settings folder, the one files are written to, ending with a separator, for a program
// folder (ending with one):
// exeDir + "Setting" when that folder can be written, or is missing from a folder that can be;
// otherwise userDir, created when missing. An empty userDir keeps exeDir + "Setting".
QString VXSettingDir(const QString& exeDir, const QString& userDir);
// The same with QStandardPaths::AppConfigLocation as the per-user folder.
QString VXSettingDir(const QString& exeDir);

// Where file dialogs start: exeDir when the user can write there, else the user's documents
// folder, else the home folder; ending with a separator.
QString VXStartDir(const QString& exeDir);

// The file a setting is read from: the one in the folder named above when it is there, else the
// one in the other folder (Setting beside the program, or userDir) when it is there, else the
// first. So an administrator's read-only Setting folder serves every user until a user writes
// a file of their own, and a file once written is the one read back.
QString VXSettingReadPath(const QString& exeDir, const QString& userDir, const QString& fileName);
QString VXSettingReadPath(const QString& exeDir, const QString& fileName);
// How messages name a settings file: "Setting\" and its name beside the program, whatever the
// system (the name the program's users know), and its whole path anywhere else.
QString VXSettingTitle(const QString& exeDir, const QString& path);
