// The file watcher under the picture store: what it tells of watched files and folders, and the
// watches it keeps.
#include "TestSupport.h"
#include "VXFileWatcher.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

bool Append(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

// The inotify watches the kernel keeps for the whole process (-1 where it cannot be told).
int KernelWatches() {
    const QDir fds(QStringLiteral("/proc/self/fdinfo"));
    if (!fds.exists()) return -1;
    int count = 0;
    for (const QString& fd : fds.entryList(QDir::Files)) {
        QFile info(fds.filePath(fd));
        if (!info.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : info.readAll().split('\n'))
            count += line.startsWith("inotify wd:");
    }
    return count;
}

} // namespace

TEST(FileWatcher, TellsWritesRemovalsAndFolderEntriesUntilAPathIsRemoved) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.png"), b = dir.filePath("b.png");
    ASSERT_TRUE(WriteTestFile(a, "1"));
    ASSERT_TRUE(WriteTestFile(b, "1"));
    TVXFileWatcher watcher;
    QSignalSpy files(&watcher, &TVXFileWatcher::fileChanged);
    QSignalSpy dirs(&watcher, &TVXFileWatcher::directoryChanged);
    EXPECT_TRUE(watcher.addPath(a));
    EXPECT_TRUE(watcher.addPath(b));
    EXPECT_TRUE(watcher.addPath(dir.path()));
    EXPECT_FALSE(watcher.addPath(a)); // watched already
    EXPECT_FALSE(watcher.addPath(dir.filePath("none.png")));

    // Written in place: the file alone is told.
    ASSERT_TRUE(Append(a, "2"));
    ASSERT_TRUE(files.wait(5000));
    EXPECT_EQ(files.takeFirst().at(0).toString(), a);
    EXPECT_TRUE(dirs.isEmpty());

    // A new entry of the folder, a file put in place by renaming: the folder is told.
    ASSERT_TRUE(WriteTestFile(dir.filePath("c.tmp"), "3"));
    ASSERT_TRUE(dirs.wait(5000));
    EXPECT_EQ(dirs.takeFirst().at(0).toString(), dir.path());
    ASSERT_TRUE(QFile::remove(b));
    ASSERT_TRUE(QFile::rename(dir.filePath("c.tmp"), b));
    ASSERT_TRUE(files.wait(5000)); // the old b went
    EXPECT_EQ(files.takeFirst().at(0).toString(), b);

    // Its watch went with it; the new b is watched when added again.
    EXPECT_TRUE(watcher.addPath(b));
    files.clear();
    ASSERT_TRUE(Append(b, "4"));
    ASSERT_TRUE(files.wait(5000));
    EXPECT_EQ(files.takeFirst().at(0).toString(), b);

    // Removed paths are no longer told.
    EXPECT_TRUE(watcher.removePath(a));
    EXPECT_FALSE(watcher.removePath(a));
    files.clear();
    ASSERT_TRUE(Append(a, "5"));
    ASSERT_TRUE(Append(b, "5"));
    ASSERT_TRUE(files.wait(5000));
    for (const QList<QVariant>& call : files)
        EXPECT_EQ(call.at(0).toString(), b);
}

TEST(FileWatcher, AWatchEndsWhenItsFileGoesOrMovesAwayAndTheKernelLetsGoOfIt) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.png"), b = dir.filePath("b.png");
    ASSERT_TRUE(WriteTestFile(a, "1"));
    ASSERT_TRUE(WriteTestFile(b, "1"));
    const int before = KernelWatches();
    TVXFileWatcher watcher;
    QSignalSpy ended(&watcher, &TVXFileWatcher::watchEnded);
    QSignalSpy files(&watcher, &TVXFileWatcher::fileChanged);
    ASSERT_TRUE(watcher.addPath(a) && watcher.addPath(b) && watcher.addPath(dir.path()));
    EXPECT_EQ(watcher.WatchCount(), 3);
    if (before >= 0) {
        EXPECT_EQ(KernelWatches() - before, 3);
    }

    // Moved away: the watch would follow the file under its new name; it is dropped.
    ASSERT_EQ(std::rename(QFile::encodeName(a).constData(),
                          QFile::encodeName(dir.filePath("a.old")).constData()),
              0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 10000));
    EXPECT_EQ(ended.takeFirst().at(0).toString(), a);
    EXPECT_FALSE(watcher.IsWatching(a));
    EXPECT_TRUE(watcher.IsWatching(b));
    if (before >= 0) {
        EXPECT_EQ(KernelWatches() - before, 2);
    }

    // Removed: the kernel ends the watch itself.
    ASSERT_TRUE(QFile::remove(b));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 10000));
    EXPECT_EQ(ended.takeFirst().at(0).toString(), b);
    EXPECT_EQ(watcher.WatchCount(), 1);
    EXPECT_FALSE(watcher.removePath(b));

    // The moved file is no longer told under the old name; a new file there is watched anew.
    files.clear();
    ASSERT_TRUE(Append(dir.filePath("a.old"), "2"));
    ASSERT_TRUE(WriteTestFile(a, "3"));
    EXPECT_TRUE(watcher.addPath(a));
    ASSERT_TRUE(Append(a, "4"));
    ASSERT_TRUE(files.wait(5000));
    for (const QList<QVariant>& call : files)
        EXPECT_EQ(call.at(0).toString(), a);

    EXPECT_TRUE(watcher.removePath(a));
    EXPECT_TRUE(watcher.removePath(dir.path()));
    EXPECT_EQ(watcher.WatchCount(), 0);
    if (before >= 0) {
        EXPECT_EQ(KernelWatches(), before);
    }
    EXPECT_TRUE(ended.isEmpty()); // removePath ends a watch without telling
}
