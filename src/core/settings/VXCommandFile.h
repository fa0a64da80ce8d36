#pragma once
// The external command file and its commands. Every section is one command: the section name is
// its caption and the key "path" its command text. A command text is split into a program and
// its arguments first (blanks separate, double quotes group, a tripled quote is a quote), and the
// macros "$(EXEDIR)", "$(SELFRAMENAME)" and "$(SELITEMPATH)" are replaced inside each word after
// that, so that a frame name or a path can never add an argument or a second program. The
// program is started directly, never through a shell.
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

// The sections in file order; empty when the file is missing or cannot be read.
QList<TVXCommandEntry> ReadCommandFile(const QString& path);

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

// How a command reaches the system; tests put their own in place.
struct TVXCommandHooks {
    // Starts the program with these arguments without waiting; false when it cannot start.
    std::function<bool(const QString& program, const QStringList& arguments)> Start;
    // Opens a local path or an address with the desktop's default action (VXCommandOpenUrl).
    std::function<void(const QString& path)> Open;
};
// What the desktop is asked to open for an expanded text: the text itself as an address when it
// starts with a scheme of two letters or more ("https:", "mailto:", "ftp:", "file:" ...) and is
// no existing file; a local file otherwise.
QUrl VXCommandOpenUrl(const QString& text);
// Starting detached in the program's own folder and environment, opening through the desktop.
TVXCommandHooks VXSystemCommandHooks();

enum class TVXCommandOutcome { Nothing, Started, Opened };

// Runs a command text: nothing for a text without a word; else the program is started with its
// arguments, and when that fails, the expanded text is opened as a local path or an address (a
// text of one word without its quotes).
TVXCommandOutcome RunCommandText(const QString& text, const TVXCommandMacros& macros,
                                 const TVXCommandHooks& hooks = VXSystemCommandHooks());
