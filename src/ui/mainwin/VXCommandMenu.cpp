// The external command menu ("コマンド") built from the command file.
#include "VXMain.h"

#include "VXCommandFile.h"
#include "VXConst.h"
#include "VXListBox.h"
#include "VXSettingDir.h"

#include <QAction>
#include <QMenu>

namespace {

// The macros' values from the lists: the frame on the frame list's selected row, the item on
// the item list's current row of the current frame.
TVXCommandMacros CommandMacros(const TFormMain& form) {
    TVXCommandMacros macros;
    macros.ExeDir = form.ExeDir;
    const int frameRow = form.ListBoxFrames->ItemIndex();
    if (frameRow >= 0 && frameRow < form.Session.Frames().Count())
        macros.SelFrameName = form.Session.Frames().Frames(frameRow)->Name;
    const int itemRow = form.ListBoxItems->ItemIndex();
    if (form.Session.CurFrame() && itemRow >= 0 && itemRow < form.Session.CurFrame()->Count())
        macros.SelItemPath = form.Session.CurFrame()->Items(itemRow)->Path;
    return macros;
}

void CommandMenuItemClick(TFormMain& form, const QAction* entry) {
    const TVXCommandRun run = RunCommand(entry->data().toString(), CommandMacros(form));
    // Neither started nor opened: without a line the click would seem to be lost.
    if (run.Outcome == TVXCommandOutcome::Failed)
        form.Session.AddError(VXCommandError(entry->text(), run));
}

} // namespace

void TFormMain::BuildCommandMenu() {
    // The menu owns its entries, so clearing it destroys them.
    menu_tool_Command->clear();
    const QString path = SettingReadPath(rsCommandsFile);
    qint64 leftOut = 0;
    const QList<TVXCommandEntry> entries = ReadCommandFile(path, &leftOut);
    QList<QAction*> actions;
    actions.reserve(entries.size());
    for (const TVXCommandEntry& e : entries) {
        auto* entry = new QAction(e.Caption, menu_tool_Command);
        entry->setData(e.Command);
        connect(entry, &QAction::triggered, this,
                [this, entry] { CommandMenuItemClick(*this, entry); });
        actions.append(entry);
    }
    menu_tool_Command->addActions(actions);
    if (leftOut > 0) {
        Session.Infos().AddMessage(rsCommandsLeftOut.arg(VXSettingTitle(ExeDir, path),
                                                         QString::number(leftOut),
                                                         QString::number(VXMaxCommandEntries)));
        Session.RefreshInfoList();
    }
}
