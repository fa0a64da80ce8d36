#pragma once
// The recent projects: the last VXMaxRecentFiles projects opened or saved, newest first, kept as
// the other histories are (VXHistoryFile.h). The file is written only when the list changes, and
// only into a settings folder that exists: a run without one leaves no file.
#include <QString>
#include <QStringList>

inline constexpr qsizetype VXMaxRecentFiles = 10;

class TVXRecentFiles {
public:
    // writePath: where the list is written; readPath: where it is read from (the same file, or
    // a read-only settings folder's).
    TVXRecentFiles(const QString& writePath, const QString& readPath);

    // The entries, read from the file at the first call.
    const QStringList& Entries();

    enum class TAdded { Unchanged, Written, NotWritten, WriteFailed };
    // Puts the path first (once; the oldest past the limit goes). NotWritten: no settings
    // folder, or a file that could not be read, which is never written over.
    TAdded Add(const QString& path);

private:
    void Load();
    QString FWritePath, FReadPath;
    QStringList FEntries;
    bool FLoaded = false;
    bool FUnread = false;
};
