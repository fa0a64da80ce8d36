// The shortcut file: applied at start and by "Shortcut更新", written by "Shortcut.ini作成".
#include "VXMain.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXShortcutFile.h"

#include <QAction>

namespace {

// The file as messages name it, the same on every system.
QString ShortcutFileTitle() {
    return rsSettingDir + u'\\' + rsShortcutFile;
}

// The result follows the order of the action list, so entry i describes Actions(i); LoadShortcuts
// pairs the two by index and depends on that.
QList<TVXShortcutEntry> CommandShortcuts(const TVXActionList& actions) {
    QList<TVXShortcutEntry> commands;
    for (const QAction* action : actions.List())
        commands.append({action->objectName(), ActionShortCut(action)});
    return commands;
}

} // namespace

void TFormMain::LoadShortcuts() {
    const QString path = SettingPath(rsShortcutFile);
    if (!FileExistsW(path)) return;
    QList<TVXShortcutEntry> commands = CommandShortcuts(*ActionListMain);
    QStringList warnings;
    // A failed read replaces the whole list, so one general message stands in for any warnings
    // gathered up to then.
    if (!LoadShortcutFile(path, commands, ShortcutFileTitle(), warnings))
        warnings = {rsReadWarning.arg(ShortcutFileTitle())};
    for (int i = 0; i < ActionListMain->Count(); ++i) {
        QAction* action = ActionListMain->Actions(i);
        // Keys that already match are left alone, so only actions whose shortcut differs are set.
        if (ActionShortCut(action) != commands[i].ShortCut)
            SetActionShortCut(action, commands[i].ShortCut);
    }
    for (const QString& w : warnings)
        Session.Infos().AddMessage(w);
    if (!warnings.isEmpty()) Session.RefreshInfoList();
}

void TFormMain::menu_tool_ShortcutSaveClick() {
    const QString path = SettingPath(rsShortcutFile);
    // Throwing here keeps the success message below from being shown for a file that was not
    // written.
    if (!SaveShortcutFile(path, CommandShortcuts(*ActionListMain)))
        throw EVXError(VXWriteError(path));
    Session.Infos().AddMessage(ShortcutFileTitle() + rsShortcutSaved);
    Session.RefreshInfoList();
}
