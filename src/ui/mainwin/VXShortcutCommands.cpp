// The shortcut file: applied at start and by "Shortcut更新", written by "Shortcut.ini作成".
#include "VXMain.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXSettingDir.h"
#include "VXShortcutFile.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace {

QList<TVXShortcutEntry> CommandShortcuts(const TVXActionList& actions) {
    QList<TVXShortcutEntry> commands;
    for (const QAction* action : actions.List())
        commands.append({action->objectName(), ActionShortCut(action)});
    return commands;
}

// The keys that plain entries (not commands) were built with, kept on the entry.
const char* const FixedKeysProperty = "vxFixedKeys";

void CollectMenuEntries(const QList<QAction*>& actions, QSet<QAction*>& into) {
    for (QAction* action : actions) {
        if (!action || into.contains(action)) continue;
        into.insert(action);
        if (const QMenu* menu = action->menu()) CollectMenuEntries(menu->actions(), into);
    }
}

} // namespace

void TFormMain::LoadShortcuts() {
    const QString path = SettingReadPath(rsShortcutFile);
    if (FileExistsW(path)) {
        QList<TVXShortcutEntry> commands = CommandShortcuts(*ActionListMain);
        if (LoadShortcutFile(path, commands)) {
            for (int i = 0; i < ActionListMain->Count(); ++i) {
                QAction* action = ActionListMain->Actions(i);
                if (ActionShortCut(action) != commands[i].ShortCut)
                    SetActionShortCut(action, commands[i].ShortCut);
            }
        } else {
            Session.Infos().AddMessage(rsReadWarning.arg(VXSettingTitle(ExeDir, path)));
            Session.RefreshInfoList();
        }
    }
    YieldFixedShortcuts();
}

void TFormMain::YieldFixedShortcuts() {
    // Qt lets a key shared by two entries of one window start neither, so a plain menu entry
    // with keys of its own (zoom, undo) gives up those that a command holds, and gets them back
    // when the command lets them go.
    QSet<QKeySequence> taken;
    for (const QAction* command : ActionListMain->List())
        if (!command->shortcut().isEmpty()) taken.insert(command->shortcut());
    QSet<QAction*> entries;
    CollectMenuEntries(menuBar()->actions(), entries);
    for (QAction* action : entries) {
        if (ActionListMain->List().contains(action)) continue;
        QVariant fixed = action->property(FixedKeysProperty);
        if (!fixed.isValid()) {
            if (action->shortcuts().isEmpty()) continue;
            fixed = QVariant::fromValue(action->shortcuts());
            action->setProperty(FixedKeysProperty, fixed);
        }
        QList<QKeySequence> keys = fixed.value<QList<QKeySequence>>();
        keys.removeIf([&](const QKeySequence& key) { return taken.contains(key); });
        if (keys != action->shortcuts()) action->setShortcuts(keys);
    }
}

void TFormMain::menu_tool_ShortcutSaveClick() {
    const QString path = SettingPath(rsShortcutFile);
    if (!SaveShortcutFile(path, CommandShortcuts(*ActionListMain)))
        throw EVXError(VXWriteError(path));
    Session.Infos().AddMessage(VXSettingTitle(ExeDir, path) + rsShortcutSaved);
    Session.RefreshInfoList();
}
