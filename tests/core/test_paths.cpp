/*
 * Runs path strings through helpers that split, complete and classify file names, and compares the
 * results with fixed expectations. The two style tests are table driven: a row pairs a function
 * pointer with an input and its expected output, and one loop calls it with the style under test.
 * That lets Windows and POSIX rules be checked in the same build. The later tests touch the real
 * file system or the current folder, or call the extension predicates directly.
 */
#include "FileUtilsW.h"
#include "TestSupport.h"
#include "VXPicFormats.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using F = QString (*)(const QString&, TVXPathStyle);
// One row of a table. The name appears in the failure message alone, so a wrong name would not
// fail a test but would mislead whoever reads the output.
struct PathCase {
    const char* name;
    F fn;
    const char16_t* in;
    const char16_t* out;
};

constexpr auto W = TVXPathStyle::Windows;
constexpr auto P = TVXPathStyle::Posix;

// Both strings are read up to their terminator, so a row cannot carry an embedded NUL; that case
// has a test of its own below.
void Check(const PathCase* cases, size_t n, TVXPathStyle style) {
    for (size_t i = 0; i < n; ++i) {
        const PathCase& c = cases[i];
        EXPECT_EQ(c.fn(QString::fromUtf16(c.in), style), QString::fromUtf16(c.out))
            << c.name << "(" << QString::fromUtf16(c.in).toStdString() << ")";
    }
}

} // namespace

TEST(Paths, WindowsStyle) {
    // Exclude takes off a single delimiter, so two trailing ones leave one. An extension keeps its
    // case and its dot, and a dot in a folder name does not start one.
    const PathCase cases[] = {
        {"Include", IncludeTrailingPathDelimiterW, u"", u"\\"},
        {"Include", IncludeTrailingPathDelimiterW, u"C:\\a", u"C:\\a\\"},
        {"Include", IncludeTrailingPathDelimiterW, u"C:\\a\\", u"C:\\a\\"},
        {"Exclude", ExcludeTrailingPathDelimiterW, u"C:\\a\\\\", u"C:\\a\\"},
        {"Exclude", ExcludeTrailingPathDelimiterW, u"C:\\a", u"C:\\a"},
        {"Exclude", ExcludeTrailingPathDelimiterW, u"", u""},
        {"Ext", ExtractFileExtW, u"C:\\dir.old\\file", u""},
        {"Ext", ExtractFileExtW, u"a.B.PNG", u".PNG"},
        {"Ext", ExtractFileExtW, u"name.", u"."},
        {"Ext", ExtractFileExtW, u"C:x", u""},
        {"Name", ExtractFileNameW, u"C:pic.bmp", u"pic.bmp"},
        {"Path", ExtractFilePathW, u"C:pic.bmp", u"C:"},
        {"Name", ExtractFileNameW, u"C:\\d\\pic.bmp", u"pic.bmp"},
        {"Path", ExtractFilePathW, u"C:\\d\\pic.bmp", u"C:\\d\\"},
        {"Name", ExtractFileNameW, u"plain", u"plain"},
        {"Path", ExtractFilePathW, u"plain", u""},
        {"Path", ExtractFilePathW, u"a/b", u""}, // "/" means nothing here
        {"Drive", ExtractFileDriveW, u"C:\\d\\pic.bmp", u"C:"},
        {"Drive", ExtractFileDriveW, u"\\\\srv\\share\\d1\\d2", u"\\\\srv\\share"},
        {"Drive", ExtractFileDriveW, u"\\\\srv\\share", u"\\\\srv\\share"},
        {"Drive", ExtractFileDriveW, u"\\\\srv", u"\\\\srv"},
        {"Drive", ExtractFileDriveW, u"\\\\", u"\\\\"},
        {"Drive", ExtractFileDriveW, u"rel\\path", u""},
        {"Drive", ExtractFileDriveW, u"", u""},
    };
    Check(cases, std::size(cases), W);
}

TEST(Paths, NulNeverMatchesADelimiter) {
    // With the NUL at index 3 of the string, a search that took the terminator for one of the
    // delimiters would cut there and return "c" instead of everything after the backslash.
    const QString s = QStringLiteral("a\\b") + QChar(0) + QStringLiteral("c");
    EXPECT_EQ(ExtractFileNameW(s, W), QStringLiteral("b") + QChar(0) + QStringLiteral("c"));
}

TEST(Paths, PosixStyle) {
    // A colon and a backslash belong to the name here, so "C:/a" has no drive, yet the
    // "//srv/share" form still counts as one.
    const PathCase cases[] = {
        {"Include", IncludeTrailingPathDelimiterW, u"", u"/"},
        {"Include", IncludeTrailingPathDelimiterW, u"/home/u", u"/home/u/"},
        {"Exclude", ExcludeTrailingPathDelimiterW, u"/a//", u"/a/"},
        {"Ext", ExtractFileExtW, u"/dir.old/file", u""},
        {"Ext", ExtractFileExtW, u"/x/a.B.PNG", u".PNG"},
        {"Ext", ExtractFileExtW, u"C:pic.bmp", u".bmp"},
        {"Name", ExtractFileNameW, u"/x/C:pic.bmp", u"C:pic.bmp"}, // ":" is an ordinary character
        {"Path", ExtractFilePathW, u"/x/y.png", u"/x/"},
        {"Name", ExtractFileNameW, u"a\\b.png", u"a\\b.png"},
        {"Drive", ExtractFileDriveW, u"/home/u/a.png", u""},
        {"Drive", ExtractFileDriveW, u"C:/a", u""},
        {"Drive", ExtractFileDriveW, u"//srv/share/a/b", u"//srv/share"},
    };
    Check(cases, std::size(cases), P);
}

TEST(Paths, ExistenceTests) {
    QTemporaryDir dir;
    const QString file = MakeTestFile(dir.path(), "a.png");
    const QString folder = QDir::toNativeSeparators(dir.path());
    EXPECT_TRUE(FileExistsW(file));
    EXPECT_FALSE(DirectoryExistsW(file));
    EXPECT_TRUE(DirectoryExistsW(folder));
    EXPECT_FALSE(FileExistsW(folder));
    EXPECT_FALSE(FileExistsW(dir.filePath("missing")));
    EXPECT_FALSE(FileExistsW(QString()));
    // Handed on as a C string, this path would end at the NUL and name the existing a.png, so the
    // answer has to come from the whole string.
    EXPECT_FALSE(FileExistsW(file + QChar(0) + "x"));
}

TEST(Paths, ExpandFileName) {
    const QString cwd = QDir::toNativeSeparators(QDir::currentPath());
    EXPECT_EQ(ExpandFileNameW("x.png"), IncludeTrailingPathDelimiterW(cwd) + "x.png");
    // The ".." is resolved on the text, with no need for the folders to exist.
    EXPECT_EQ(ExpandFileNameW("/a/b/../c"), QDir::toNativeSeparators("/a/c"));
}

TEST(Paths, PictureExtensionsAndProjectPaths) {
    for (const char* e : {".bmp", ".jpg", ".jpeg", ".gif", ".png"})
        EXPECT_TRUE(IsPictureExt(e)) << e;
    // The match is exact: the dot is required and ".JPEG" is refused although ".jpeg" passes, so a
    // caller has to lower the case first. IsProjectPath below accepts mixed case itself.
    for (const char* e : {".JPEG", ".ico", "", ".pn", "png", ".tiff"})
        EXPECT_FALSE(IsPictureExt(e)) << e;

    EXPECT_TRUE(IsProjectPath("/a/B.KVT"));
    EXPECT_FALSE(IsProjectPath("/a.kvt/b"));
    EXPECT_FALSE(IsProjectPath("/a/p.kvt.bak"));
    EXPECT_TRUE(IsProjectPath(u"C:\\d\\p.Kvt"_qs, W));
    EXPECT_FALSE(IsProjectPath(u"C:\\d.kvt\\p"_qs, W));
}
