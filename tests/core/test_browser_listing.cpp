// File browser listings on a real folder tree: files by mask, subfolders, the folder list, drives,
// and the folders and names that must not break a listing.
#include "VXFileDlgList.h"
#include "VXFileDlgText.h"
#include "VXFileNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

class BrowserListing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    // The temporary folder's path in the native form, ending in a separator.
    QString Root() const {
        return IncludeTrailingPathDelimiterW(QDir::toNativeSeparators(Dir.path()));
    }
    void MakeDir(const QString& rel) { ASSERT_TRUE(QDir(Dir.path()).mkpath(rel)); }
    void MakeFile(const QString& rel, qint64 size = 0,
                  const QDateTime& time = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 6))) {
        QFile f(Dir.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    static QStringList SortedNames(const TFDFileItems& items) {
        QStringList names;
        for (int i = 0; i < items.Count(); ++i)
            names << items.Items(i)->FileName;
        names.sort();
        return names;
    }

    QTemporaryDir Dir;
};

} // namespace

TEST_F(BrowserListing, FilesByMaskWithTheirTypeSizeAndTime) {
    MakeFile(u"b.PNG"_qs, 1500);
    MakeFile(u"a.png"_qs);
    MakeFile(u"README"_qs, 3);
    MakeFile(u"archive.tar.gz"_qs);
    MakeFile(u".hidden.png"_qs);
    MakeDir(u"folder.png"_qs); // folders are no files, whatever their names
    TFDFileItems items;
    ASSERT_TRUE(ListFiles(Root(), u"*.*"_qs, items));
    EXPECT_EQ(SortedNames(items), (QStringList{u".hidden.png"_qs, u"README"_qs, u"a.png"_qs,
                                               u"archive.tar.gz"_qs, u"b.PNG"_qs}));
    items.SortBy(0);
    EXPECT_EQ(items.Items(1)->FileName, u"README"_qs);
    EXPECT_EQ(items.Items(1)->Ext, QString());
    EXPECT_EQ(items.Items(1)->Size, 3);
    EXPECT_EQ(items.Items(3)->Ext, u".gz"_qs);
    EXPECT_EQ(items.Items(4)->Ext, u".png"_qs); // b.PNG
    EXPECT_EQ(items.Items(4)->Size, 1500);
    EXPECT_EQ(UnpackDosTime(items.Items(4)->Time), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 6)));

    ASSERT_TRUE(ListFiles(Root(), u"*.png"_qs, items));
    EXPECT_EQ(SortedNames(items), (QStringList{u".hidden.png"_qs, u"a.png"_qs, u"b.PNG"_qs}));
    ASSERT_TRUE(ListFiles(Root(), u"*.gif"_qs, items)); // no match: empty, and no failure
    EXPECT_EQ(items.Count(), 0);
    // A missing folder is a failure that leaves the list empty.
    ASSERT_TRUE(ListFiles(Root(), u"*.*"_qs, items));
    EXPECT_FALSE(ListFiles(Root() + u"gone/"_qs, u"*.*"_qs, items));
    EXPECT_EQ(items.Count(), 0);
}

TEST_F(BrowserListing, FolderListAroundTheCurrentFolder) {
    for (const char* d : {"A/B/Y", "A/B/X", "A/Old", "A/c", "A/.hid"})
        MakeDir(QString::fromLatin1(d));
    MakeFile(u"A/file.png"_qs);
    const QString a = Root() + u"A"_qs + PathDelimW();
    const QString b = a + u"B"_qs + PathDelimW();
    TFDDirItems items, scratch;
    EXPECT_EQ(BuildDirList(b, items, scratch), a);
    // The ancestors from the file system's root down to A, then B's siblings with B's children
    // after it; the hidden folder is listed, the file is not.
    const int depth = items.AncestorCount;
    ASSERT_GE(depth, 2);
    QString top = a;
    while (ParentDirOf(top) != top)
        top = ParentDirOf(top);
    EXPECT_EQ(items.Items(0)->Path, top);
    EXPECT_EQ(items.Items(depth - 1)->Path, a);
    QStringList rest;
    for (int i = depth; i < items.Count(); ++i)
        rest << items.Items(i)->Path.mid(a.size()) + u'@' + QString::number(items.LevelOf(i));
    const QString d = PathDelimW();
    const QString sib = QString::number(depth), child = QString::number(depth + 1);
    EXPECT_EQ(rest, (QStringList{u".hid"_qs + d + u'@' + sib, u"B"_qs + d + u'@' + sib,
                                 u"B"_qs + d + u"X"_qs + d + u'@' + child,
                                 u"B"_qs + d + u"Y"_qs + d + u'@' + child, u"c"_qs + d + u'@' + sib,
                                 u"Old"_qs + d + u'@' + sib}));
}

#ifdef Q_OS_UNIX
TEST_F(BrowserListing, LinksOddNamesAndVanishedFoldersNeverBreakAListing) {
    MakeDir(u"real"_qs);
    MakeFile(u"real/p.png"_qs, 10);
    ASSERT_TRUE(QFile::link(Dir.filePath(u"real"_qs), Dir.filePath(u"linked"_qs)));
    ASSERT_TRUE(QFile::link(Dir.filePath(u"nowhere"_qs), Dir.filePath(u"dangling.png"_qs)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Dir.filePath(u"pipe.png"_qs)).constData(), 0600), 0);
    // Names that are no UTF-8: listed with their bytes kept, so that they still name their
    // files, and shown with replacement characters. Qt cannot remove them, so they go by their
    // bytes.
    const QByteArray odd = QFile::encodeName(Dir.path()) + "/bad\xff\xfe.png";
    const QByteArray oddDir = QFile::encodeName(Dir.path()) + "/dir\xff";
    struct TRemove {
        const QByteArray &File, &Folder;
        ~TRemove() {
            ::unlink(File.constData());
            ::rmdir(Folder.constData());
        }
    } remove{odd, oddDir};
    const int fd = ::open(odd.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::mkdir(oddDir.constData(), 0700), 0);

    TFDFileItems files;
    ASSERT_TRUE(ListFiles(Root(), u"*.png"_qs, files));
    const QStringList names = SortedNames(files);
    ASSERT_EQ(names.size(), 3) << names.join(u' ').toStdString();
    EXPECT_EQ(VXDisplayName(names[0]), u"bad\uFFFD\uFFFD.png"_qs);
    EXPECT_TRUE(FileExistsW(Root() + names[0]));
    EXPECT_EQ(names[1], u"dangling.png"_qs);
    EXPECT_EQ(names[2], u"pipe.png"_qs);

    TFDDirItems dirs;
    ASSERT_TRUE(ListSubDirs(Root(), dirs));
    dirs.SortByPath();
    ASSERT_EQ(dirs.Count(), 3);
    EXPECT_EQ(VXDisplayName(dirs.Items(0)->Path), Root() + u"dir\uFFFD/"_qs);
    EXPECT_TRUE(DirectoryExistsW(dirs.Items(0)->Path));
    EXPECT_EQ(dirs.Items(1)->Path, Root() + u"linked/"_qs); // a link to a folder is one
    EXPECT_EQ(dirs.Items(2)->Path, Root() + u"real/"_qs);

    // The current folder vanishes: its own listing fails quietly, the ancestors still show.
    const QString gone = Root() + u"real/"_qs;
    ASSERT_TRUE(QDir(gone).removeRecursively());
    EXPECT_FALSE(ListFiles(gone, u"*.*"_qs, files));
    TFDDirItems items, scratch;
    EXPECT_EQ(BuildDirList(gone, items, scratch), Root());
    EXPECT_EQ(items.IndexOfPath(gone), -1);
    EXPECT_EQ(items.IndexOfPath(Root()), items.AncestorCount - 1);
}

TEST_F(BrowserListing, UnreadableFolderFailsQuietlyAsUser) {
    MakeDir(u"locked/inner"_qs);
    MakeFile(u"locked/p.png"_qs);
    const QString locked = Root() + u"locked/"_qs;
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    const bool bypassed = ::access(QFile::encodeName(locked).constData(), R_OK) == 0;
    TFDFileItems files;
    TFDDirItems dirs;
    const bool listed = ListFiles(locked, u"*.*"_qs, files);
    const bool subs = ListSubDirs(locked, dirs);
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (bypassed) GTEST_SKIP() << "permissions do not bind this user";
    EXPECT_FALSE(listed);
    EXPECT_FALSE(subs);
    EXPECT_EQ(files.Count(), 0);
    EXPECT_EQ(dirs.Count(), 0);
}
#endif

TEST(BrowserDrivesLive, TheRootFolderComesFirstWithAName) {
    const std::vector<TFDDriveRow> rows = ListDrives();
    ASSERT_FALSE(rows.empty());
#ifndef Q_OS_WIN
    EXPECT_EQ(rows[0].Root, u"/"_qs);
#endif
    for (const TFDDriveRow& row : rows) {
        EXPECT_FALSE(row.Item.DisplayName.isEmpty()) << row.Root.toStdString();
        EXPECT_LE(row.Item.DisplayName.size(), 260);
        EXPECT_TRUE(row.Item.Icon.isNull()); // no provider asked
    }
}

TEST(BrowserFolders, SpellingsOfOneFolderDifferingInCaseMatchOnlyWhereTheyLeadToIt) {
    QTemporaryDir dir;
    const QString pics = dir.filePath(QStringLiteral("pics")) + u'/';
    const QString upper = dir.filePath(QStringLiteral("PICS")) + u'/';
    ASSERT_TRUE(QDir().mkpath(pics));
    EXPECT_TRUE(IsSameFolder(pics, pics));
    EXPECT_FALSE(IsSameFolder(pics, dir.filePath(QStringLiteral("other/"))));
    // A file system that keeps case: the capitals name a folder that is not there.
    EXPECT_FALSE(IsSameFolder(pics, upper));
    ASSERT_TRUE(QDir().mkpath(upper)); // and here another folder
    EXPECT_FALSE(IsSameFolder(upper, pics));
    // Where both spellings lead to one folder, as on a file system that ignores case, they match.
    const QString link = dir.filePath(QStringLiteral("Pics"));
    ASSERT_TRUE(QFile::link(pics, link));
    EXPECT_TRUE(IsSameFolder(link + u'/', pics));
}
