/*
 * Converts a command list to name and shortcut pairs for saving, and applies loaded pairs to an
 * existing list. Loading never adds commands, it only changes the shortcuts of those whose names
 * match.
 */
#include "VXShortcutFile.h"

#include <QHash>
#include <QSet>

TVXIniPairs ShortcutFilePairs(const QList<TVXShortcutEntry>& commands) {
    TVXIniPairs pairs;
    for (const TVXShortcutEntry& c : commands)
        pairs.WriteString(c.Name, ShortCutToText(c.ShortCut));
    return pairs;
}

bool SaveShortcutFile(const QString& path, const QList<TVXShortcutEntry>& commands) {
    return ShortcutFilePairs(commands).SaveToFile(path);
}

void ApplyShortcutPairs(const QList<TVXIniPairs::TPair>& pairs, QList<TVXShortcutEntry>& commands) {
    QHash<QString, qsizetype> byName;
    // Commands whose names differ only in case share an entry, and the later one receives the
    // pair.
    for (qsizetype i = 0; i < commands.size(); ++i)
        byName.insert(commands[i].Name.toCaseFolded(), i);
    for (const TVXIniPairs::TPair& pair : pairs) {
        const qsizetype index = byName.value(pair.Name.toCaseFolded(), -1);
        if (index >= 0) commands[index].ShortCut = TextToShortCut(pair.Value);
    }
    // Duplicates are cleared only after all pairs are applied, so a file may swap the shortcuts of
    // two commands without either losing its key.
    QSet<TVXShortCut> taken;
    for (TVXShortcutEntry& c : commands) {
        // No shortcut is not a clash, so any number of commands may have 0.
        if (c.ShortCut == 0) continue;
        if (taken.contains(c.ShortCut))
            c.ShortCut = 0;
        else
            taken.insert(c.ShortCut);
    }
}

bool LoadShortcutFile(const QString& path, QList<TVXShortcutEntry>& commands) {
    TVXIniPairs file;
    if (!file.LoadFromFile(path)) return false;
    ApplyShortcutPairs(file.Pairs(), commands);
    return true;
}
