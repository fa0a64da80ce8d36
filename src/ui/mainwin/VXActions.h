#pragma once
// The command list: one QAction per command, built from a table whose rows carry everything about
// the command. An action's objectName is the command's name, its property "category" the
// category; the hint is its tool tip and status tip. Enabling tests run when the program is idle.
#include "VXShortcutKeys.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;

using TVXCommandHandler = std::function<void()>;
using TVXCommandUpdate = std::function<bool()>;

// One row of the command table.
struct TVXCommandDef {
    QAction** Bind;   // receives the command's action; may be null
    const char* Name; // "Act_" category "_" own name
    const char* Category;
    const char* Caption;       // UTF-8
    const char* Hint;          // UTF-8
    const char* ShortCut;      // default, written as "Shift+Ctrl+F"; empty for none
    int ImageIndex;            // glyph of the tool bars, -1 for none
    TVXCommandHandler Execute; // empty: the command does nothing and shows disabled
    TVXCommandUpdate Update;   // empty: always enabled
};

// A default shortcut of the table as a 16-bit value; 0 for an empty or unknown text.
TVXShortCut VXParseDefaultShortCut(const char* text);

// Owns the command actions (as their parent), their handlers and their enabling tests.
class TVXActionList : public QObject {
    Q_OBJECT
public:
    // The commands in table order, which is also the order of the shortcut file.
    explicit TVXActionList(std::vector<TVXCommandDef> table, QObject* parent = nullptr);

    int Count() const { return int(FActions.size()); }
    QAction* Actions(int index) const { return FActions.at(index); }
    const QList<QAction*>& List() const { return FActions; }
    // The command with that name, compared without regard to letter case; null when none.
    QAction* FindAction(const QString& name) const;

    // Runs the command's handler whatever its enabled state (each handler repeats its own test),
    // as a double click does. Nothing for a command without a handler.
    void Execute(const QAction* action) const;
    // Runs every enabling test and sets the commands' enabled states.
    void UpdateActions();

private:
    qsizetype IndexOf(const QAction* action) const;

    QList<QAction*> FActions;
    std::vector<TVXCommandDef> FTable; // by index of FActions
};
