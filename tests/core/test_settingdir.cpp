// The settings folder: beside the program while it can be written there, else the user's.
#include "TestSupport.h"
#include "VXSettingDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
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

TEST_F(SettingDir, ReadOnlySettingFolderGivesTheUsersFolderAsUser) {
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

TEST_F(SettingDir, ReadFromWhereItIsWrittenElseFromTheOtherFolder) {
    ASSERT_TRUE(QDir().mkpath(Beside()));
    ASSERT_TRUE(QDir().mkpath(UserDir));
    const QString name = QStringLiteral("Commands.ini");
    // Neither has it: the file that will be written.
    EXPECT_EQ(VXSettingReadPath(ExeDir, UserDir, name), Beside() + name);
    // Only the user's folder has it: read there until one is written beside the program.
    MakeTestFile(UserDir, name, "[A]\r\n");
    EXPECT_EQ(VXSettingReadPath(ExeDir, UserDir, name), User() + name);
    MakeTestFile(Beside(), name, "[B]\r\n");
    EXPECT_EQ(VXSettingReadPath(ExeDir, UserDir, name), Beside() + name);
    EXPECT_EQ(VXSettingReadPath(ExeDir, QString(), name), Beside() + name);
    // Messages name the file beside the program as its users know it, any other whole.
    EXPECT_EQ(VXSettingTitle(ExeDir, Beside() + name), QStringLiteral("Setting\\Commands.ini"));
    EXPECT_EQ(VXSettingTitle(ExeDir, User() + name), User() + name);
}

TEST_F(SettingDir, AReadOnlySettingFolderIsReadUntilTheUserHasTheirOwnFileAsUser) {
    ASSERT_TRUE(QDir().mkpath(Beside()));
    const QString name = QStringLiteral("Shortcut.ini");
    MakeTestFile(Beside(), name, "Act_file_New=F5\r\n");
    QFile::setPermissions(Beside(),
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    const bool bypassed = QFileInfo(Beside()).isWritable();
    const QString first = VXSettingReadPath(ExeDir, UserDir, name);
    const QString written = VXSettingDir(ExeDir, UserDir) + name;
    QDir().mkpath(UserDir);
    MakeTestFile(UserDir, name, "Act_file_New=F6\r\n");
    const QString second = VXSettingReadPath(ExeDir, UserDir, name);
    QFile::setPermissions(Beside(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (bypassed) GTEST_SKIP() << "permissions do not bind this user (root)";
    EXPECT_EQ(first, Beside() + name);
    EXPECT_EQ(written, User() + name);
    EXPECT_EQ(second, User() + name);
}

TEST_F(SettingDir, DialogsStartWhereTheUserCanWrite) {
    EXPECT_EQ(VXStartDir(ExeDir), ExeDir);
    const QString start = VXStartDir(Root.path() + QStringLiteral("/gone/bin/"));
    EXPECT_TRUE(start.endsWith(u'/'));
    EXPECT_TRUE(QFileInfo(start).isDir());
    EXPECT_TRUE(start == QDir::homePath() + u'/' ||
                start == QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/')
        << start.toStdString();
}

} // namespace
