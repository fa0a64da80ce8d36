// The recent projects' list: newest first, each once, ten at most, written only when it changes
// and only into a settings folder that exists.
#include "TestSupport.h"
#include "VXRecentFiles.h"
#include "VXTextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(RecentFiles, NewestFirstOnceAndTenAtMostSurvivingARestart) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Setting"));
    const QString file = dir.filePath("Setting/RecentFiles.txt");
    const auto project = [&](int n) { return dir.filePath(QStringLiteral("p%1.kvt").arg(n)); };
    {
        TVXRecentFiles recent(file, file);
        EXPECT_TRUE(recent.Entries().isEmpty());
        for (int n = 1; n <= 12; ++n)
            EXPECT_EQ(recent.Add(project(n)), TVXRecentFiles::TAdded::Written);
        EXPECT_EQ(recent.Add(project(5)), TVXRecentFiles::TAdded::Written); // moves up
        const QByteArray before = ReadTestFile(file);
        EXPECT_EQ(recent.Add(project(5)), TVXRecentFiles::TAdded::Unchanged);
        EXPECT_EQ(ReadTestFile(file), before);
        EXPECT_TRUE(before.startsWith("\xFF\xFE")); // UTF-16 with its mark
    }
    TVXRecentFiles again(file, file);
    QStringList expected{project(5)};
    for (int n = 12; n >= 3; --n)
        if (n != 5) expected << project(n);
    EXPECT_EQ(again.Entries(), expected);
}

TEST(RecentFiles, NothingIsWrittenWithoutAFolderOrOverAFileNotRead) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("Setting/RecentFiles.txt");
    TVXRecentFiles noFolder(missing, missing);
    EXPECT_EQ(noFolder.Add(dir.filePath("a.kvt")), TVXRecentFiles::TAdded::NotWritten);
    EXPECT_EQ(noFolder.Entries(), QStringList{dir.filePath("a.kvt")}); // still listed this run
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Setting")));

    // Larger than any list of ours: kept as it is.
    const QString big = dir.filePath("big.txt");
    ASSERT_TRUE(WriteFileBytes(big, QByteArray(2 << 20, 'x')));
    TVXRecentFiles unread(big, big);
    EXPECT_EQ(unread.Add(dir.filePath("a.kvt")), TVXRecentFiles::TAdded::NotWritten);
    EXPECT_EQ(QFileInfo(big).size(), 2 << 20);
}
