// "最近使ったファイル": the last projects opened or saved, each a plain entry that opens its
// project.
#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXMain.h"

#include <QMenu>

void TFormMain::BuildRecentMenu(QMenu* menu) {
    FRecent = std::make_unique<TVXRecentFiles>(SettingPath(rsRecentFilesFile),
                                               SettingReadPath(rsRecentFilesFile));
    menu_file_Recent = menu->addMenu(rsMenuRecent);
    menu_file_Recent->setObjectName(QStringLiteral("menu_file_Recent"));
    // A file that went away since the list was made is shown disabled when the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    FillRecentMenu();
}

void TFormMain::FillRecentMenu() {
    if (!menu_file_Recent) return;
    menu_file_Recent->clear();
    const QStringList& entries = FRecent->Entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& path = entries[i];
        // The number is the entry's accelerator; an & in the path stays a character.
        QString caption = path;
        caption.replace(u'&', QStringLiteral("&&"));
        if (i < 9) caption = QStringLiteral("&%1 ").arg(i + 1) + caption;
        QAction* entry = menu_file_Recent->addAction(caption);
        entry->setData(path);
        entry->setStatusTip(path);
        entry->setEnabled(FileExistsW(path));
        connect(entry, &QAction::triggered, this, [this, path] { OpenRecentProject(path); });
    }
    menu_file_Recent->menuAction()->setEnabled(!entries.isEmpty());
}

void TFormMain::NoteRecentProject() {
    if (!FRecent) return;
    const QString& path = Session.ProjectFile();
    if (!FileExistsW(path)) return; // a name the project took without a file
    const TVXRecentFiles::TAdded added = FRecent->Add(path);
    if (added == TVXRecentFiles::TAdded::Unchanged) return;
    FillRecentMenu();
    if (added == TVXRecentFiles::TAdded::WriteFailed)
        Session.AddError(VXWriteError(SettingPath(rsRecentFilesFile)));
}

void TFormMain::OpenRecentProject(const QString& path) {
    // As Open: the question only empties the project; the chosen one opens whatever the answer.
    if (Session.Frames().Count() >= 1) ClearProject();
    Session.OpenProject(path);
    NoteRecentProject();
}
