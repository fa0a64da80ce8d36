#pragma once
// The shortcut file: one name=shortcut pair per command and no sections (the INI layer's files
// without sections, TVXIniPairs). Read as UTF-8 or code page 932, written in UTF-8 with CR LF.
#include "VXIniPairs.h"
#include "VXShortcutKeys.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TVXShortcutEntry {
    QString Name; // the command's name
    TVXShortCut ShortCut = 0;
};

// One pair per command in the given order; a shortcut without a text gives an empty value.
TVXIniPairs ShortcutFilePairs(const QList<TVXShortcutEntry>& commands);
// False when the file cannot be written; an existing file is then left as it was.
bool SaveShortcutFile(const QString& path, const QList<TVXShortcutEntry>& commands);

// Applies the pairs in file order to the commands (time linear in the pairs). A name matches a
// command without regard to letter case; the value is read as a shortcut text, an empty one
// clearing the shortcut; the last pair for a command wins. A pair that names no command or whose
// text is not a shortcut changes nothing and gives one warning (the file's name and the fault).
// Past MaxShortcutWarnings warnings, one more says how many pairs were left out as well.
inline constexpr int MaxShortcutWarnings = 50;
QStringList ApplyShortcutPairs(const QList<TVXIniPairs::TPair>& pairs,
                               QList<TVXShortcutEntry>& commands, const QString& fileName);
// Reads the file (lines without "=" are skipped) and applies it as above. False, changing
// nothing, when it cannot be read or is larger than the INI layer takes for such files.
bool LoadShortcutFile(const QString& path, QList<TVXShortcutEntry>& commands,
                      const QString& fileName, QStringList& warnings);
