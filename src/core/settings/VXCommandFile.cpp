#include "VXCommandFile.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXIniFile.h"
#include "VXTextFile.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Enough for a name or value of VXMaxIniValueChars characters in any encoding, as the INI layer.
constexpr qsizetype MaxLineBytes = 4 * VXMaxIniValueChars + 4096;

// Blanks are every character up to U+0020. No character of UTF-8 or code page 932 holds a byte
// up to 0x20 in its later bytes, so the bytes can be trimmed before they are decoded.
QByteArrayView TrimBytes(QByteArrayView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && uchar(s[b]) <= 0x20)
        ++b;
    while (e > b && uchar(s[e - 1]) <= 0x20)
        --e;
    return s.sliced(b, e - b);
}

} // namespace

// The INI layer's reading, kept to what the menu needs: the section names and the key "path".
// Holding every section of a file of a million would cost far more than the menu can show, so
// the sections past the kept ones are only looked at for their names: a later occurrence of a
// kept name is still its last one, and its "path" wins as in the INI layer.
QList<TVXCommandEntry> ReadCommandFile(const QString& path, qint64* leftOut, qsizetype keep) {
    if (leftOut) *leftOut = 0;
    QList<TVXCommandEntry> entries;
    if (!FileExistsW(path)) return entries;
    TVXLineReader reader(MaxLineBytes);
    if (!reader.Open(path, VXMaxTextFileBytes)) return entries;
    // The first pass decides the encoding over the whole file, as the INI layer does.
    TVXUtf8Count count;
    bool mark = false;
    qint64 lineNo = 0;
    QByteArrayView line;
    bool cut = false;
    while (reader.Next(line, cut)) {
        if (++lineNo == 1 && line.startsWith("\xEF\xBB\xBF")) {
            mark = true;
            line = line.sliced(3);
        }
        count.Add(line.data(), line.size());
    }
    if (reader.Failed() || !reader.Rewind()) return entries;
    const bool utf8 = mark || count.ReadsAsUtf8();
    TVXTextDecoder decoder(utf8);
    QHash<QString, qsizetype> kept; // folded name to its entry
    qsizetype current = -1;         // the entry the key lines go to; -1 for none
    qint64 left = 0;
    lineNo = 0;
    while (reader.Next(line, cut)) {
        if (++lineNo == 1 && mark) line = line.sliced(3);
        // Decoding UTF-8 drops a mark at the start of what it is given, as the INI layer's
        // decoding of each line does.
        if (utf8 && line.startsWith("\xEF\xBB\xBF")) line = line.sliced(3);
        const QByteArrayView bytes = TrimBytes(line);
        if (bytes.isEmpty() || bytes[0] == ';') continue;
        // "]" decodes only from its own byte, but that byte may end a character of code page
        // 932: the decoded line decides.
        if (bytes.size() >= 2 && bytes.front() == '[' && bytes.back() == ']' && !cut) {
            const QString text = decoder.Decode(bytes.data(), bytes.size());
            if (text.size() >= 2 && text.front() == u'[' && text.back() == u']') {
                const QString name = VXCutIniValue(
                    VXTrimIniBlanks(QStringView(text).sliced(1, text.size() - 2)), false);
                const QString folded = name.toCaseFolded();
                const auto it = kept.constFind(folded);
                if (it != kept.constEnd()) {
                    // Read from its last occurrence: what an earlier one held no longer counts.
                    current = *it;
                    entries[current].Command.clear();
                } else if (entries.size() < keep) {
                    current = entries.size();
                    kept.insert(folded, current);
                    entries.append({name, QString()});
                } else {
                    current = -1;
                    ++left;
                }
                continue;
            }
        }
        if (current < 0) continue;
        const QString text = decoder.Decode(bytes.data(), bytes.size());
        const qsizetype eq = text.indexOf(u'=');
        if (eq < 0) continue;
        const QStringView key = VXTrimIniBlanks(QStringView(text).left(eq));
        if (key.size() != 4 || key.toString().toCaseFolded() != u"path") continue;
        entries[current].Command =
            VXCutIniValue(VXTrimIniBlanks(QStringView(text).sliced(eq + 1)), cut);
    }
    if (reader.Failed()) return {};
    if (leftOut) *leftOut = left;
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

bool VXProgramFromOutside(const QString& text, const TVXCommandMacros& macros) {
    const QStringList words = QProcess::splitCommand(text);
    if (words.isEmpty()) return false;
    // The word as the program's own values fill it against the word as the project's fill it,
    // so that a macro inside the program's folder or a frame name is judged by what it does.
    const TVXCommandMacros own{macros.ExeDir, std::nullopt, std::nullopt};
    return ExpandMacros(words.front(), own) != ExpandMacros(words.front(), macros);
}

TVXCommandHooks VXSystemCommandHooks() {
    TVXCommandHooks hooks;
    hooks.Start = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    hooks.Open = [](const QString& path) {
        const QUrl url = VXCommandOpenUrl(path);
        if (url.isLocalFile() && !FileExistsW(path) && !DirectoryExistsW(path)) return false;
        return QDesktopServices::openUrl(url);
    };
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

TVXCommandRun RunCommand(const QString& text, const TVXCommandMacros& macros,
                         const TVXCommandHooks& hooks) {
    TVXCommandRun run;
    const TVXCommandLine line = SplitCommandText(text, macros);
    // A macro may expand to nothing; a program without a name cannot start.
    if (line.Program.isEmpty() && line.Arguments.isEmpty()) return run;
    if (!line.Program.isEmpty() && !VXProgramFromOutside(text, macros)) {
        if (hooks.Start && hooks.Start(line.Program, line.Arguments)) {
            run.Outcome = TVXCommandOutcome::Started;
            return run;
        }
        run.Program = line.Program;
    }
    // One word is opened without its quotes, so that "$(EXEDIR)My Folder" in quotes opens.
    run.Opened = line.Arguments.isEmpty() ? line.Program : ExpandMacros(text, macros).trimmed();
    run.Outcome = hooks.Open && hooks.Open(run.Opened) ? TVXCommandOutcome::Opened
                                                       : TVXCommandOutcome::Failed;
    return run;
}

TVXCommandOutcome RunCommandText(const QString& text, const TVXCommandMacros& macros,
                                 const TVXCommandHooks& hooks) {
    return RunCommand(text, macros, hooks).Outcome;
}

QString VXCommandError(const QString& caption, const TVXCommandRun& run) {
    QString line = rsCommandError.arg(caption);
    line += run.Program.isEmpty() ? rsCommandNoOpen.arg(run.Opened)
                                  : rsCommandNoStart.arg(run.Program, run.Opened);
    const QUrl url = VXCommandOpenUrl(run.Opened);
    if (url.isLocalFile() && !FileExistsW(run.Opened) && !DirectoryExistsW(run.Opened))
        line += rsNoSuchFile;
    return line;
}
