// The settings folder: beside the program while it can be written there, else the user's.
#include "TestSupport.h"
#include "VXSettingDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingDir : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Root.isValid());
        ExeDir = Root.path() + QStringLiteral("/bin/");
        UserDir = Root.path() + QStringLiteral("/home/.config/Vextal2");
        ASSERT_TRUE(QDir().mkpath(ExeDir));
    }
    QString Beside() const { return ExeDir + QStringLiteral("Setting/"); }
    QString User() const { return UserDir + QLatin1Char('/'); }

    QTemporaryDir Root;
    QString ExeDir;
    QString UserDir;
};

TEST_F(SettingDir, BesideTheProgramWhileItCanBeWrittenThere) {
    // Missing from a writable program folder: the user chose a run without settings files, and
    // neither folder is made.
    EXPECT_EQ(VXSettingDir(ExeDir, UserDir), Beside());
    EXPECT_FALSE(QFileInfo::exists(Beside()));
    ASSERT_TRUE(QDir().mkpath(Beside()));
    EXPECT_EQ(VXSettingDir(ExeDir, UserDir), Beside());
    EXPECT_FALSE(QFileInfo::exists(UserDir));
}

TEST_F(SettingDir, TheUsersFolderWhenTheProgramsCannotBeWritten) {
    // A program folder that is not there stands for one that cannot be written (root may write
    // anywhere), as does a file named Setting.
    const QString missingExe = Root.path() + QStringLiteral("/gone/bin/");
    EXPECT_EQ(VXSettingDir(missingExe, UserDir), User());
    EXPECT_TRUE(QFileInfo(UserDir).isDir());              // made, so the settings can be written
    EXPECT_EQ(VXSettingDir(missingExe, UserDir), User()); // and found again

    MakeTestFile(ExeDir, QStringLiteral("Setting"), "not a folder");
    EXPECT_EQ(VXSettingDir(ExeDir, UserDir), User());
}

TEST_F(SettingDir, ReadOnlySettingFolderGivesTheUsersFolder) {
    ASSERT_TRUE(QDir().mkpath(Beside()));
    QFile::setPermissions(Beside(), QFile::ReadOwner | QFile::ExeOwner);
    const bool stillWritable = QFileInfo(Beside()).isWritable();
    const QString dir = VXSettingDir(ExeDir, UserDir);
    QFile::setPermissions(Beside(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (stillWritable) GTEST_SKIP() << "permissions do not bind this user (root)";
    EXPECT_EQ(dir, User());
}

TEST_F(SettingDir, WithoutAUsersFolderStaysBesideTheProgram) {
    EXPECT_EQ(VXSettingDir(Root.path() + QStringLiteral("/gone/bin/"), QString()),
              Root.path() + QStringLiteral("/gone/bin/Setting/"));
}

} // namespace
