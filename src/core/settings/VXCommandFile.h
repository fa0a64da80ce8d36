#pragma once
// The external command file and its commands. Every section is one command: the section name is
// its caption and the key "path" its command text. A command text is split into a program and
// its arguments first (blanks separate, double quotes group, a tripled quote is a quote), and the
// macros "$(EXEDIR)", "$(SELFRAMENAME)" and "$(SELITEMPATH)" are replaced inside each word after
// that, so that a frame name or a path can never add an argument or a second program. The
// program is started directly, never through a shell, and only when the words the user wrote
// name it: a program word that a frame name or an item path fills in is opened by the desktop
// instead, never run.
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

struct TVXCommandEntry {
    QString Caption;
    QString Command; // empty when the section has no "path"
};

// The most entries the menu takes: more than any screen shows.
inline constexpr qsizetype VXMaxCommandEntries = 1000;

// The sections in file order, each name once (as first written) with the "path" of its last
// occurrence, as the INI layer reads them; empty when the file is missing or cannot be read.
// Only the first `keep` names are kept: the sections after them are read past without being
// held, and leftOut (when given) tells how many of them there were. Time is linear in the size
// of the file, memory in what is kept.
QList<TVXCommandEntry> ReadCommandFile(const QString& path, qint64* leftOut = nullptr,
                                       qsizetype keep = VXMaxCommandEntries);

// The values of the macros; a value that is not there leaves its macro as it stands.
struct TVXCommandMacros {
    QString ExeDir;                      // ends in a separator
    std::optional<QString> SelFrameName; // none when no frame row is selected
    std::optional<QString> SelItemPath;  // none without a current frame or a current item row
};

// The three macros replaced in this order, each at every occurrence with exact letter case; the
// text a macro inserts is searched by the macros after it.
QString ExpandMacros(const QString& text, const TVXCommandMacros& macros);

struct TVXCommandLine {
    QString Program; // empty when the text holds no word
    QStringList Arguments;
};
// Splits first, then expands the macros inside the program and each argument.
TVXCommandLine SplitCommandText(const QString& text, const TVXCommandMacros& macros);
// Whether the values of "$(SELFRAMENAME)" or "$(SELITEMPATH)" change the program word: such a
// word comes from a project (a picture's file, a frame's name), which may come from anyone, so
// it is never started. "$(EXEDIR)" is the program's own folder and names programs freely.
bool VXProgramFromOutside(const QString& text, const TVXCommandMacros& macros);

// How a command reaches the system; tests put their own in place.
struct TVXCommandHooks {
    // Starts the program with these arguments without waiting; false when it cannot start.
    std::function<bool(const QString& program, const QStringList& arguments)> Start;
    // Opens a local path or an address with the desktop's default action (VXCommandOpenUrl);
    // false when the desktop cannot.
    std::function<bool(const QString& path)> Open;
};
// What the desktop is asked to open for an expanded text: the text itself as an address when it
// starts with a scheme of two letters or more ("https:", "mailto:", "ftp:", "file:" ...) and is
// no existing file; a local file otherwise.
QUrl VXCommandOpenUrl(const QString& text);
// Starting detached in the program's own folder and environment, opening through the desktop;
// a local path that is not there is not handed to the desktop (which would fail out of sight).
TVXCommandHooks VXSystemCommandHooks();

enum class TVXCommandOutcome { Nothing, Started, Opened, Failed };

struct TVXCommandRun {
    TVXCommandOutcome Outcome = TVXCommandOutcome::Nothing;
    QString Program; // the program that was tried and did not start; empty when none was
    QString Opened;  // the text handed to the desktop
};

// Runs a command text: nothing for a text without a word; else the program is started with its
// arguments, unless outside input made its word (VXProgramFromOutside); when it is not started
// or cannot start, the expanded text is opened as a local path or an address (a text of one word
// without its quotes). Failed: the desktop could not open it either.
TVXCommandRun RunCommand(const QString& text, const TVXCommandMacros& macros,
                         const TVXCommandHooks& hooks = VXSystemCommandHooks());
TVXCommandOutcome RunCommandText(const QString& text, const TVXCommandMacros& macros,
                                 const TVXCommandHooks& hooks = VXSystemCommandHooks());
// The error line of a failed run of the menu entry with that caption: the entry, then why.
QString VXCommandError(const QString& caption, const TVXCommandRun& run);
