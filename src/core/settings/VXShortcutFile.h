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

// Applies the pairs in file order to the commands (time linear in the pairs), silently. A name
// matches a command without regard to letter case; its value is read as a shortcut text, and an
// empty text, an unknown key name or a malformed one clears the command's shortcut; the last
// pair for a command wins; a pair that names no command is skipped. Then a shortcut that several
// commands hold stays with the first of them in the list and is taken from the others: one key
// cannot start two commands.
void ApplyShortcutPairs(const QList<TVXIniPairs::TPair>& pairs, QList<TVXShortcutEntry>& commands);
// Reads the file (lines without "=" are skipped) and applies it as above. False, changing
// nothing, when it cannot be read or is larger than the INI layer takes for such files.
bool LoadShortcutFile(const QString& path, QList<TVXShortcutEntry>& commands);
