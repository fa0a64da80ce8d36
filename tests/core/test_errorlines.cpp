// Error lines name the file, say what failed and, where the file system shows it, why.
#include "TestSupport.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXPicture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(ErrorLines, ReadingAndWritingSayWhyTheyFailed) {
    QTemporaryDir dir;
    const QString file = MakeTestFile(dir.path(), "kept.kvt", "[KVT]\r\n");
    const QString missing = QDir::toNativeSeparators(dir.filePath("none.kvt"));
    // Both the file and its folder are missing. The reason must then name the folder, since that
    // is what has to be created first.
    const QString noFolder = QDir::toNativeSeparators(dir.filePath("gone/x.kvt"));
    const QString folder = QDir::toNativeSeparators(dir.path());
    const QString gone = QDir::toNativeSeparators(dir.filePath("gone"));
    // The lines are built while the table is filled, with only kept.kvt on disk. A missing file is
    // a reason when reading but not when writing, where it would be created. The last row puts its
    // path before rsReadError.mid(2), which relies on that text beginning with the two-character
    // marker %1.
    struct {
        const char* Name;
        QString Line, Want;
    } cases[] = {
        {"readable file, no reason known", VXReadError(file), rsReadError.arg(file)},
        {"missing file", VXReadError(missing), rsReadError.arg(missing) + rsNoSuchFile},
        {"missing folder", VXReadError(noFolder),
         rsReadError.arg(noFolder) + rsNoSuchFolder.arg(gone)},
        {"folder read as a file", VXReadError(folder), rsReadError.arg(folder) + rsNotAFile},
        {"new file in a folder", VXWriteError(missing), rsWriteError.arg(missing)},
        {"write into a missing folder", VXWriteError(noFolder),
         rsWriteError.arg(noFolder) + rsNoSuchFolder.arg(gone)},
        {"write over a folder", VXWriteError(folder), rsWriteError.arg(folder) + rsNotAFile},
        {"listed folder", VXFolderReadError(folder), rsFolderReadError.arg(folder)},
        {"missing folder listed", VXFolderReadError(gone),
         rsFolderReadError.arg(gone) + rsNoSuchFolder.arg(gone)},
        // A path holding place markers stays as it is.
        {"markers in the path", VXReadError(folder + "/%2%1.kvt"),
         folder + "/%2%1.kvt" + rsReadError.mid(2) + rsNoSuchFile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Line, c.Want) << c.Name;
}

TEST(ErrorLines, FilesWithoutPermissionSaySoAsUser) {
    // Permission bits do not stop root, so the expected refusal would not occur.
    if (geteuid() == 0) GTEST_SKIP() << "root reads and writes every file; run as a user";
    QTemporaryDir dir;
    const QString file = MakeTestFile(dir.path(), "kept.kvt", "[KVT]\r\n");
    // setPermissions replaces the whole set: first the owner may write but not read, then read but
    // not write. The folder stays writable, so the file can still be removed at the end.
    QFile::setPermissions(file, QFileDevice::WriteOwner);
    EXPECT_EQ(VXReadError(file), rsReadError.arg(file) + rsAccessDenied);
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    EXPECT_EQ(VXWriteError(file), rsWriteError.arg(file) + rsAccessDenied);
}

TEST(ErrorLines, PictureLoadFailuresSayWhy) {
    QTemporaryDir dir;
    // The .WMF file holds only zero bytes, so its reason has to come from the extension, reported
    // in lower case. broken.png has a valid PNG signature but no valid chunks after it.
    struct {
        QString Path;
        QString Why;
    } cases[] = {
        {QDir::toNativeSeparators(dir.filePath("none.png")), rsNoSuchFile},
        {MakeTestFile(dir.path(), "drawing.WMF", QByteArray(40, 0)), rsMetafile.arg("wmf")},
        {MakeTestFile(dir.path(), "broken.png", "\x89PNG\r\n\x1a\n not a picture"), rsBadPicture},
        {MakeTestFile(dir.path(), "notes.txt", "text"), rsBadPicture},
    };
    for (const auto& c : cases) {
        TVXPicture picture;
        EXPECT_FALSE(picture.LoadFromFile(c.Path));
        // LoadError is static and gets only the path, so it finds the reason without the picture
        // object that failed.
        EXPECT_EQ(TVXPicture::LoadError(c.Path), rsPictureLoadError.arg(c.Path) + c.Why);
    }
}

} // namespace
