/*
 * Reads commands from an INI file and runs one of them. RunCommandText splits and expands the
 * text, tries the start hook first and falls back to the open hook. The system hooks map these to
 * a detached process and to a desktop open, whose address comes from VXCommandOpenUrl.
 */
#include "VXCommandFile.h"

#include "FileUtilsW.h"
#include "VXIniFile.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

QList<TVXCommandEntry> ReadCommandFile(const QString& path) {
    QList<TVXCommandEntry> entries;
    if (!FileExistsW(path)) return entries;
    TVXIniFile ini;
    if (!ini.LoadFromFile(path)) return entries;
    const QString key = QStringLiteral("path");
    const QStringList sections = ini.SectionNames();
    entries.reserve(sections.size());
    for (const QString& section : sections)
        entries.append({section, ini.ReadString(section, key, QString())});
    return entries;
}

QString ExpandMacros(const QString& text, const TVXCommandMacros& macros) {
    QString s = ReplaceText(text, QStringLiteral("$(EXEDIR)"), macros.ExeDir);
    // An unset value leaves the macro text in place, while a set but empty one removes it.
    if (macros.SelFrameName)
        s = ReplaceText(s, QStringLiteral("$(SELFRAMENAME)"), *macros.SelFrameName);
    if (macros.SelItemPath)
        s = ReplaceText(s, QStringLiteral("$(SELITEMPATH)"), *macros.SelItemPath);
    return s;
}

TVXCommandLine SplitCommandText(const QString& text, const TVXCommandMacros& macros) {
    // Splitting comes before expansion: with the frame name "a b", the text "tool $(SELFRAMENAME)"
    // gives the program "tool" and the single argument "a b". In the other order the name would
    // become two arguments.
    QStringList words = QProcess::splitCommand(text);
    TVXCommandLine line;
    if (words.isEmpty()) return line;
    for (QString& w : words)
        w = ExpandMacros(w, macros);
    line.Program = words.takeFirst();
    line.Arguments = std::move(words);
    return line;
}

TVXCommandHooks VXSystemCommandHooks() {
    TVXCommandHooks hooks;
    hooks.Start = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    hooks.Open = [](const QString& path) { QDesktopServices::openUrl(VXCommandOpenUrl(path)); };
    return hooks;
}

QUrl VXCommandOpenUrl(const QString& text) {
    // A scheme as addresses write it; a single letter before ":" is a drive, not a scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    // An existing file wins over the scheme reading, so a file whose name looks like "ab:c" still
    // opens as a file. "C:\x" never matches, since the pattern needs at least two characters
    // before the colon.
    if (scheme.match(text).hasMatch() && !QFileInfo::exists(text)) {
        const QUrl url(text, QUrl::TolerantMode);
        if (url.isValid() && !url.scheme().isEmpty()) return url;
    }
    return QUrl::fromLocalFile(text);
}

TVXCommandOutcome RunCommandText(const QString& text, const TVXCommandMacros& macros,
                                 const TVXCommandHooks& hooks) {
    const TVXCommandLine line = SplitCommandText(text, macros);
    // A macro may expand to nothing; a program without a name cannot start.
    if (line.Program.isEmpty() && line.Arguments.isEmpty()) return TVXCommandOutcome::Nothing;
    // An empty start hook counts as a failed start and leads to the open hook.
    if (!line.Program.isEmpty() && hooks.Start && hooks.Start(line.Program, line.Arguments))
        return TVXCommandOutcome::Started;
    if (!hooks.Open) return TVXCommandOutcome::Nothing;
    // One word is opened without its quotes, so that "$(EXEDIR)My Folder" in quotes opens.
    hooks.Open(line.Arguments.isEmpty() ? line.Program : ExpandMacros(text, macros).trimmed());
    return TVXCommandOutcome::Opened;
}
