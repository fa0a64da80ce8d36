#include "VXShortcutFile.h"

#include "VXConst.h"

#include <QHash>

TVXIniPairs ShortcutFilePairs(const QList<TVXShortcutEntry>& commands) {
    TVXIniPairs pairs;
    for (const TVXShortcutEntry& c : commands)
        pairs.WriteString(c.Name, ShortCutToText(c.ShortCut));
    return pairs;
}

bool SaveShortcutFile(const QString& path, const QList<TVXShortcutEntry>& commands) {
    return ShortcutFilePairs(commands).SaveToFile(path);
}

QStringList ApplyShortcutPairs(const QList<TVXIniPairs::TPair>& pairs,
                               QList<TVXShortcutEntry>& commands, const QString& fileName) {
    QHash<QString, qsizetype> byName;
    for (qsizetype i = 0; i < commands.size(); ++i)
        byName.insert(commands[i].Name.toCaseFolded(), i);

    QStringList warnings;
    qsizetype leftOut = 0;
    auto warn = [&](const QString& fault) {
        if (warnings.size() >= MaxShortcutWarnings)
            ++leftOut;
        else
            warnings.append(rsShortcutWarning.arg(fileName, fault));
    };
    // A warning quotes at most the start of a text, so that a huge line gives a short message.
    auto quoted = [](const QString& s) {
        return u'"' + (s.size() > 80 ? s.left(80) + QStringLiteral("...") : s) + u'"';
    };

    for (const TVXIniPairs::TPair& pair : pairs) {
        const qsizetype index = byName.value(pair.Name.toCaseFolded(), -1);
        if (index < 0) {
            warn(rsNoSuchCommand.arg(quoted(pair.Name)));
            continue;
        }
        TVXShortCut shortCut;
        if (!TryTextToShortCut(pair.Value, shortCut)) {
            warn(rsNotAShortcut.arg(quoted(pair.Value), commands[index].Name));
            continue;
        }
        commands[index].ShortCut = shortCut;
    }
    if (leftOut > 0) warnings.append(rsMoreWarnings.arg(fileName, QString::number(leftOut)));
    return warnings;
}

bool LoadShortcutFile(const QString& path, QList<TVXShortcutEntry>& commands,
                      const QString& fileName, QStringList& warnings) {
    warnings.clear();
    TVXIniPairs file;
    if (!file.LoadFromFile(path)) return false;
    warnings = ApplyShortcutPairs(file.Pairs(), commands, fileName);
    return true;
}
