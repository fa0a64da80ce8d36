// "最近使ったファイル": projects opened or saved, newest first, kept across a restart in the
// Setting folder; an entry whose file went away is disabled; the command list is untouched.
#include "UiSupport.h"
#include "VXConst.h"
#include "VXProject.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Start builds a window over the temporary program folder, file dialogs and questions take their
// answers from Prompts, and Form.reset() followed by a second Start plays the restart.
class RecentMenu : public ::testing::Test, public TMainWindowFixture {
protected:
    // Puts order, path and enabled state into one list, so a single comparison checks all three: a
    // disabled entry for b reads "(off) " followed by b's path.
    QStringList Shown() {
        QStringList entries;
        for (QAction* a : Form->menu_file_Recent->actions())
            entries << (a->isEnabled() ? QString() : QStringLiteral("(off) ")) +
                           a->data().toString();
        return entries;
    }
    // Sends the signal a real opening of the menu sends, so its handlers run without a popup.
    void ShowFileMenu() { emit Form->menu_file->aboutToShow(); }
};

} // namespace

TEST_F(RecentMenu, OpenedAndSavedProjectsSurviveARestart) {
    ASSERT_TRUE(QDir(Dir.path()).mkpath("Setting"));
    const QString a = QDir::toNativeSeparators(Dir.filePath("a.kvt"));
    const QString b = QDir::toNativeSeparators(Dir.filePath("b.kvt"));
    TFormMain& form = Start();
    // Taken before any project is known; the same count later shows that recent entries do not
    // join the command list.
    const qsizetype commands = form.ActionListMain->Count();
    EXPECT_FALSE(form.menu_file_Recent->menuAction()->isEnabled()); // nothing yet

    AddFrame();
    Prompts.FileAnswers.push_back(a);
    form.Act_file_SaveAs->trigger();
    Prompts.FileAnswers.push_back(b);
    form.Act_file_SaveAs->trigger();
    EXPECT_EQ(Shown(), (QStringList{b, a}));
    EXPECT_TRUE(form.menu_file_Recent->menuAction()->isEnabled());

    // Opening a from the list puts it first.
    Prompts.ConfirmAnswers.push_back(true);
    // The list is b, a here, so last() is a.
    form.menu_file_Recent->actions().last()->trigger();
    EXPECT_EQ(form.Session.ProjectFile(), a);
    EXPECT_EQ(Shown(), (QStringList{a, b}));
    EXPECT_EQ(form.ActionListMain->Count(), commands);

    // The window is destroyed before b is removed, so the next start finds b gone. The reference
    // form is dangling from here on.
    Form.reset();
    ASSERT_TRUE(QFile::remove(b));
    TFormMain& again = Start();
    ShowFileMenu();
    EXPECT_EQ(Shown(), (QStringList{a, "(off) " + b}));
    (void)again;
}

TEST_F(RecentMenu, WithoutASettingFolderNothingIsWritten) {
    TFormMain& form = Start();
    AddFrame();
    const QString a = QDir::toNativeSeparators(Dir.filePath("a.kvt"));
    Prompts.FileAnswers.push_back(a);
    form.Act_file_SaveAs->trigger();
    EXPECT_EQ(Shown(), QStringList{a}); // for this run
    Form.reset();
    EXPECT_FALSE(QFile::exists(Dir.filePath("Setting")));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"a.kvt"});
}
