#pragma once
// The shortcut file: one line per command, name + "=" + shortcut text, no sections. Read as UTF-8
// or code page 932, written in UTF-8 with CR LF.
#include "VXShortcutKeys.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TVXShortcutEntry {
    QString Name; // the command's name
    TVXShortCut ShortCut = 0;
};

// One line per command in the given order; a shortcut without a text gives an empty value.
QStringList ShortcutFileLines(const QList<TVXShortcutEntry>& commands);
// False when the file cannot be written; an existing file is then left as it was.
bool SaveShortcutFile(const QString& path, const QList<TVXShortcutEntry>& commands);

// Applies the lines in order to the commands (time linear in the lines). The name is the text
// before the first "=" (taken as it stands) and matches a command without regard to letter case;
// the rest is read as a shortcut text, an empty one clearing the shortcut; the last line for a
// command wins. A line that names no command or whose text is not a shortcut changes nothing and
// gives one warning (file name, line number, the fault); blank lines are skipped quietly. Past
// MaxShortcutWarnings warnings, one more says how many lines were left out as well.
inline constexpr int MaxShortcutWarnings = 50;
QStringList ApplyShortcutLines(const QStringList& lines, QList<TVXShortcutEntry>& commands,
                               const QString& fileName);
// Reads the file and applies it as above. False, changing nothing, when it cannot be read.
bool LoadShortcutFile(const QString& path, QList<TVXShortcutEntry>& commands,
                      const QString& fileName, QStringList& warnings);
