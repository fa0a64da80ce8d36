// The recovery copy of unsaved work, as the window keeps and offers it.
#include "UiSupport.h"
#include "VXConst.h"
#include "VXRecovery.h"

#include <QDir>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

class RecoveryWindow : public ::testing::Test, public TMainWindowFixture {
protected:
    // The folder has to exist before the window starts, because the recovery copies are kept in it
    // and are not written without it.
    void SetUp() override { ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("Setting"))); }
    QString Setting() const { return Dir.filePath(QStringLiteral("Setting")) + QDir::separator(); }
};

} // namespace

TEST_F(RecoveryWindow, AnEditLeftAtCloseIsToldAtTheNextStartAndOpensAsItsProject) {
    const QString project = Dir.filePath(QStringLiteral("work.kvt"));
    TFormMain& first = Start({project});
    first.Session.OpenProject(project);
    first.Session.AddFrame(-1);
    first.Session.RenameFrame(0, QStringLiteral("未保存"));
    first.close(); // never asks; the work goes to its copy
    // The first window is destroyed before the copies are counted and a second one takes its place
    // in the fixture.
    Form.reset();
    ASSERT_EQ(VXFindRecoveries(Setting()).size(), 1u);

    TFormMain& second = Start();
    const TVXInfoList& infos = second.Session.Infos();
    ASSERT_GE(infos.LineCount(), 1);
    // The notice is expected as the last line. The cast gives null if that line is of another
    // kind, which ends the test before the text is read.
    const auto* line = dynamic_cast<const TVXInfoMessage*>(infos.LineAt(infos.LineCount() - 1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Text, rsRecoveryFound.arg(1).arg(QDir::toNativeSeparators(project)));
    // The menu is not really opened, so its signal is sent by hand; the entry's enabled state is
    // checked after it.
    emit second.menu_file->aboutToShow();
    ASSERT_TRUE(second.menu_file_Recover->isEnabled());
    second.menu_file_Recover->trigger();
    // The recovered work carries the project's own path, not that of the copy, and counts as
    // modified. The save below therefore goes to the project.
    EXPECT_EQ(second.Session.ProjectFile(), QDir::toNativeSeparators(project));
    EXPECT_TRUE(second.Session.IsModified());
    ASSERT_EQ(second.Session.Frames().Count(), 1);
    EXPECT_EQ(second.Session.Frames().Frames(0)->Name, QStringLiteral("未保存"));

    // Saved where it came from, the copy is gone and nothing is offered any more.
    second.Session.SaveProjectFile();
    EXPECT_TRUE(VXFindRecoveries(Setting()).empty());
    emit second.menu_file->aboutToShow();
    EXPECT_FALSE(second.menu_file_Recover->isEnabled());
}

TEST_F(RecoveryWindow, NoSettingFolderNoCopy) {
    // Takes away the folder that SetUp made, before the window starts.
    ASSERT_TRUE(QDir(Setting()).removeRecursively());
    TFormMain& form = Start();
    form.Session.AddFrame(-1);
    form.close();
    // Closing with unsaved work must not create the folder just to store a copy.
    EXPECT_FALSE(QFileInfo::exists(Setting()));
}
