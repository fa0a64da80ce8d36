#include "VXShortcutFile.h"

#include "VXTextFile.h"

#include <QHash>

QStringList ShortcutFileLines(const QList<TVXShortcutEntry>& commands) {
    QStringList lines;
    lines.reserve(commands.size());
    for (const TVXShortcutEntry& c : commands)
        lines.append(c.Name + u'=' + ShortCutToText(c.ShortCut));
    return lines;
}

bool SaveShortcutFile(const QString& path, const QList<TVXShortcutEntry>& commands) {
    return WriteIniTextLines(path, ShortcutFileLines(commands));
}

QStringList ApplyShortcutLines(const QStringList& lines, QList<TVXShortcutEntry>& commands,
                               const QString& fileName) {
    QHash<QString, qsizetype> byName;
    for (qsizetype i = 0; i < commands.size(); ++i)
        byName.insert(commands[i].Name.toCaseFolded(), i);

    QStringList warnings;
    qsizetype leftOut = 0;
    auto warn = [&](qsizetype lineIndex, const QString& fault) {
        if (warnings.size() >= MaxShortcutWarnings) {
            ++leftOut;
            return;
        }
        warnings.append(QStringLiteral("Warning: %1 line %2: %3")
                            .arg(fileName, QString::number(lineIndex + 1), fault));
    };
    // What a warning quotes of a line is kept short, so that a huge line gives a short message.
    auto quoted = [](const QString& s) {
        return u'"' + (s.size() > 80 ? s.left(80) + QStringLiteral("...") : s) + u'"';
    };

    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        if (line.trimmed().isEmpty()) continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString name = eq < 0 ? QString() : line.left(eq);
        const qsizetype index = name.isEmpty() ? -1 : byName.value(name.toCaseFolded(), -1);
        if (index < 0) {
            warn(n, QStringLiteral("no command named ") + quoted(eq < 0 ? line : name));
            continue;
        }
        const QString text = line.mid(eq + 1);
        TVXShortCut shortCut;
        if (!TryTextToShortCut(text, shortCut)) {
            warn(n, quoted(text) + QStringLiteral(" is not a shortcut"));
            continue;
        }
        commands[index].ShortCut = shortCut;
    }
    if (leftOut > 0)
        warnings.append(QStringLiteral("Warning: %1: %2 more lines left out")
                            .arg(fileName, QString::number(leftOut)));
    return warnings;
}

bool LoadShortcutFile(const QString& path, QList<TVXShortcutEntry>& commands,
                      const QString& fileName, QStringList& warnings) {
    warnings.clear();
    QStringList lines;
    if (!ReadIniTextLines(path, lines)) return false;
    warnings = ApplyShortcutLines(lines, commands, fileName);
    return true;
}
