#include "TestSupport.h"
#include "VXPicItems.h"
#include "VXProject.h"
#include "VXRecovery.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/file.h>

TEST(Recovery, CopyReadsAsTheProjectAndNamesWhereItCameFrom) {
    QTemporaryDir dir;
    const QString setting = dir.path() + "/";
    const QString project = dir.path() + "/projects/メモ帳.kvt";
    TVXFrames frames;
    TVXList* frame = frames.AddFrame(-1);
    frame->Name = "背景";
    auto* item = new TVXItem;
    item->SetPath("/pics/a.png");
    item->PosX = 12;
    item->Memo1 = "メモ";
    frame->Add(item);

    ASSERT_TRUE(VXWriteRecovery(setting, frames, project));
    const auto copies = VXFindRecoveries(setting);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].ProjectFile, project);
    EXPECT_TRUE(QFileInfo(copies[0].Path).fileName().startsWith("メモ帳-"));

    // The copy is an ordinary project: it reads back as what was written.
    TVXFrames back;
    EXPECT_TRUE(ReadProjectFile(back, copies[0].Path).isEmpty());
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Frames(0)->Name, "背景");
    ASSERT_EQ(back.Frames(0)->Count(), 1);
    EXPECT_EQ(back.Frames(0)->Items(0)->PosX, 12);
    EXPECT_EQ(back.Frames(0)->Items(0)->Memo1, "メモ");

    // A second write replaces the copy; removing it leaves none.
    item->PosX = 13;
    // The path of a copy depends on the settings folder and the project name alone, so the second
    // write meets the first copy and the count stays at 1.
    ASSERT_TRUE(VXWriteRecovery(setting, frames, project));
    EXPECT_EQ(VXFindRecoveries(setting).size(), 1u);
    VXRemoveRecovery(setting, project);
    EXPECT_TRUE(VXFindRecoveries(setting).empty());
}

TEST(Recovery, ProjectsOfOneNameKeepSeparateCopiesAndStrayFilesArePassedOver) {
    QTemporaryDir dir;
    const QString setting = dir.path() + "/";
    TVXFrames frames;
    frames.AddFrame(-1);
    ASSERT_TRUE(VXWriteRecovery(setting, frames, "/a/p.kvt"));
    ASSERT_TRUE(VXWriteRecovery(setting, frames, "/b/p.kvt"));
    EXPECT_NE(VXRecoveryPath(setting, "/a/p.kvt"), VXRecoveryPath(setting, "/b/p.kvt"));
    // A project file that is not a copy, and a folder named like one.
    QFile stray(VXRecoveryDir(setting) + "other.kvt");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("[KVT]\r\nFrameCount=0\r\n");
    stray.close();
    QDir().mkpath(VXRecoveryDir(setting) + "dir.kvt");

    QStringList projects;
    for (const auto& c : VXFindRecoveries(setting))
        projects << c.ProjectFile;
    projects.sort();
    EXPECT_EQ(projects, QStringList({"/a/p.kvt", "/b/p.kvt"}));
}

TEST(Recovery, UnwritableFolderGivesFalse) {
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/Recovery");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    TVXFrames frames;
    EXPECT_FALSE(VXWriteRecovery(dir.path() + "/", frames, "/a/p.kvt"));
}

// Two instances on one project keep a copy each; another instance's copy counts as left over
// only once that instance no longer runs (its lock is free, or gone).
TEST(Recovery, AnotherInstancesCopyIsItsOwnWhileItRuns) {
    QTemporaryDir dir;
    const QString setting = dir.path() + "/";
    const QString project = dir.filePath("projects/p.kvt");
    TVXFrames frames;
    frames.AddFrame(-1)->Name = "mine";
    ASSERT_TRUE(VXWriteRecovery(setting, frames, project));
    // The other instance's copy, and the lock it holds while it runs.
    const QString other = QStringLiteral("1-2");
    const QString theirs = VXRecoveryPath(setting, project, other);
    EXPECT_NE(theirs, VXRecoveryPath(setting, project));
    ASSERT_TRUE(WriteTestFile(theirs, QStringLiteral("[Recovery]\r\nProject=%1\r\nInstance=1-2\r\n"
                                                     "[KVT]\r\nFrameCount=0\r\n")
                                          .arg(project)
                                          .toUtf8()));
    QFile lock(VXRecoveryDir(setting) + other + ".lock");
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(VXRecoveryInstanceRunning(setting, other));
    auto copies = VXFindRecoveries(setting);
    ASSERT_EQ(copies.size(), 1u); // this instance's own
    EXPECT_EQ(copies[0].Instance, VXRecoveryInstance());

    lock.close(); // the other instance ended, however it ended
    EXPECT_FALSE(VXRecoveryInstanceRunning(setting, other));
    copies = VXFindRecoveries(setting);
    ASSERT_EQ(copies.size(), 2u);
    // Removing this instance's copy leaves the other's.
    VXRemoveRecovery(setting, project);
    copies = VXFindRecoveries(setting);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Path, theirs);
    EXPECT_FALSE(VXRecoveryInstanceRunning(setting, QString())); // a copy of an older program
}

#include "TestSession.h"
#include "VXRecovery.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

class RecoveryKeeper : public Session {
protected:
    QString Setting() const { return Dir.path() + "/"; }
    // Lets the keeper's timer run out.
    void Idle() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 50)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QStringList CopiesFor() const {
        QStringList projects;
        for (const auto& c : VXFindRecoveries(Setting()))
            projects << c.ProjectFile;
        return projects;
    }
};

} // namespace

TEST_F(RecoveryKeeper, AnEditIsKeptUntilSavedOrUndone) {
    const QString project = Dir.filePath("p.kvt");
    S.OpenProject(project);
    TVXRecoveryKeeper keeper(S, Setting());
    keeper.SetDelay(0);

    S.AddFrame(-1);
    Idle();
    ASSERT_EQ(CopiesFor(), QStringList({project}));
    TVXFrames copy;
    ReadProjectFile(copy, keeper.CopyPath());
    EXPECT_EQ(copy.Count(), 1);

    // No Idle() follows this save or the undo below: the copy must be gone when the call returns,
    // not at the next run of the timer.
    S.SaveProject(project); // saved: the copy goes
    EXPECT_TRUE(CopiesFor().isEmpty());

    S.RenameFrame(0, "x");
    Idle();
    EXPECT_EQ(CopiesFor().size(), 1);
    S.Undo(); // back at the saved state: nothing to recover
    EXPECT_TRUE(CopiesFor().isEmpty());
}

TEST_F(RecoveryKeeper, OpenKeepsTheDroppedWorkAndItOpensAsItsProjectModified) {
    const QString first = Dir.filePath("first.kvt");
    S.OpenProject(first);
    TVXRecoveryKeeper keeper(S, Setting());
    keeper.SetDelay(60000); // only the replacement writes it
    S.AddFrame(-1);
    S.RenameFrame(0, "kept");

    // Replacing the project drops two unsaved edits. The delay of a minute has not run out, so the
    // copy found below can only come from the replacement itself.
    S.OpenProject(Dir.filePath("second.kvt"));
    EXPECT_FALSE(S.IsModified());
    const auto copies = VXFindRecoveries(Setting());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].ProjectFile, first);

    // The restored work counts as modified and carries the first project's name, so a plain save
    // goes to first.kvt and not into the copy.
    keeper.Restore(copies[0]);
    EXPECT_EQ(S.ProjectFile(), first);
    EXPECT_TRUE(S.IsModified());
    EXPECT_EQ(Names(), "kept");
    S.SaveProject(S.ProjectFile()); // saved where it came from; the copy has done its work
    EXPECT_FALSE(S.IsModified());
    EXPECT_TRUE(CopiesFor().isEmpty());
    TVXFrames back;
    ReadProjectFile(back, first);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Frames(0)->Name, "kept");
}

TEST_F(RecoveryKeeper, ARelativeNameComesBackFromTheCopyAsTheProjectWroteIt) {
    QDir(Dir.path()).mkpath("proj/sub");
    const QString pic = MakePicture(Dir.filePath("proj/sub"), "a.png");
    const QString project = Dir.filePath("proj/p.kvt");
    // The item's name is relative to the project's folder, so it means proj/sub/a.png. The copy
    // lies in another folder, and resolving the name from there would miss the picture.
    WriteTestFile(project, "[KVT]\r\nFrameCount=1\r\nItemCount=1\r\n"
                           "[Item_1]\r\nName=\"sub/a.png\"\r\nVisible=1\r\nFrame=0\r\n");
    S.OpenProject(project);
    TVXRecoveryKeeper keeper(S, Setting());
    keeper.SetDelay(0);
    S.SetItemsTrans({0}, true);
    Idle();
    const auto copies = VXFindRecoveries(Setting());
    ASSERT_EQ(copies.size(), 1u);

    // Cleared first, so that what is checked afterwards can only come from the copy.
    S.ClearProject();
    keeper.Restore(copies[0]);
    // Loaded is settled only once the pending pictures are done.
    S.WaitForPictures();
    ASSERT_EQ(S.Frames().Frames(0)->Count(), 1);
    const TVXItem* item = S.Frames().Frames(0)->Items(0);
    EXPECT_EQ(item->Path, QDir::toNativeSeparators(pic)); // from the project's folder
    EXPECT_TRUE(item->Loaded);
    S.SaveProject(project);
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(project)).contains("Name=\"sub/a.png\""));
}

// A project whose pictures were found again is modified; the next project, untouched, is not,
// and leaves no copy behind.
TEST_F(RecoveryKeeper, AnUntouchedProjectAfterOneFoundAgainLeavesNoCopy) {
    const QString picture = MakePicture(Dir.path(), "a.png");
    const QString project = Dir.filePath("moved.kvt");
    WriteTestFile(project, QStringLiteral("[KVT]\r\nFrameCount=1\r\nItemCount=1\r\n"
                                          "[Frame_1]\r\nName=\"A\"\r\nVisible=1\r\n"
                                          "[Item_1]\r\nName=\"/nowhere/old/a.png\"\r\n"
                                          "Visible=1\r\nFrame=0\r\n")
                               .toUtf8());
    TVXRecoveryKeeper keeper(S, Setting());
    keeper.SetDelay(0);
    S.OpenProject(project);
    ASSERT_EQ(S.Frames().Frames(0)->Items(0)->Path, picture);
    EXPECT_TRUE(S.IsModified()); // the new path is written at the next save

    S.ClearProject(); // the found-again project is kept, as work New drops
    EXPECT_EQ(CopiesFor(), QStringList({project}));
    QFile::remove(VXRecoveryPath(Setting(), project));
    EXPECT_FALSE(S.IsModified());
    S.OpenProject(Dir.filePath("untouched.kvt"));
    EXPECT_FALSE(S.IsModified());
    Idle();
    S.ClearProject();
    EXPECT_FALSE(S.IsModified());
    EXPECT_TRUE(CopiesFor().isEmpty());
}

// Edits that go on never put the copy off beyond the ceiling: steady work is kept while it goes.
TEST_F(RecoveryKeeper, SteadyEditsAreKeptWithinTheCeiling) {
    const QString project = Dir.filePath("p.kvt");
    S.OpenProject(project);
    MakeFrames("A");
    TVXRecoveryKeeper keeper(S, Setting());
    keeper.SetDelay(300, 600); // every edit comes sooner than the pause
    int edits = 0;
    while (CopiesFor().isEmpty() && edits < 40) {
        S.RenameFrame(0, QString::number(++edits));
        Idle();
        Idle();
    }
    ASSERT_EQ(CopiesFor(), QStringList({project}));
    EXPECT_LT(edits, 40);
    TVXFrames copy;
    ReadProjectFile(copy, keeper.CopyPath());
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_GE(copy.Frames(0)->Name.toInt(), 1);
}
