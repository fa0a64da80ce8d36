#pragma once
// Helpers shared by the core and the widget tests: whole files, small pictures, and the folder of
// the pictures made by others.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

class QProcess;

// Runs the process under the messages locale given as LANG ("C", "ja_JP.UTF-8"), whatever the
// test's own environment says.
void SetTestLocale(QProcess& process, const QString& lang);

// The whole file; empty when it cannot be read.
QByteArray ReadTestFile(const QString& path);
// Writes the bytes as the whole file. False, and a test failure, when it cannot be written.
bool WriteTestFile(const QString& path, const QByteArray& bytes);
// Writes the bytes as the file dir/name; returns its path (native separators).
QString MakeTestFile(const QString& dir, const QString& name, const QByteArray& bytes = {});
// Saves the image as dir/name, the format chosen by the extension; returns its path (native
// separators). A test failure when it cannot be saved.
QString SavePicture(const QString& dir, const QString& name, const QImage& image);
// A picture of one colour (format by extension) as dir/name; returns its path.
QString MakePicture(const QString& dir, const QString& name, int width = 4, int height = 3,
                    QRgb colour = qRgb(255, 0, 0));

// Where two images first differ ("at x,y: AARRGGBB against AARRGGBB", or that their sizes
// differ); empty when they are equal. For readable failures.
std::string PixelDifference(const QImage& a, const QImage& b);

// A project file written by hand, so that keys can be left out: a frame's Name line only where
// it has a name, an item's TrColor and Memo1 lines only where given (TrColor as the text written).
struct TVXTestFrame {
    std::optional<QString> Name;
    bool Visible = true;
};
struct TVXTestItem {
    QString File;
    int X = 0, Y = 0;
    int Frame = 0;
    bool Visible = true;
    std::optional<bool> Trans;
    std::optional<QString> TrColor;
    QString Memo1;
};
// Writes the project and returns its path.
QString WriteTestProject(const QString& path, const std::vector<TVXTestFrame>& frames,
                         const std::vector<TVXTestItem>& items);

// Files and folders whose names are raw bytes (UTF-8 or not, as old archives unpack them). Qt's
// own removal cannot name them, so they go by their bytes when this goes, the latest first (a
// file before the folder that holds it).
class TRawNames {
public:
    TRawNames() = default;
    TRawNames(const TRawNames&) = delete;
    TRawNames& operator=(const TRawNames&) = delete;
    ~TRawNames();
    // Moves the file at path into the folder under the raw name; returns its new path as the
    // program names it (the bytes that are no UTF-8 escaped). A test failure when it cannot.
    QString MoveTo(const QString& path, const QString& folder, const QByteArray& rawName);
    // Makes the folder folder/rawName; returns its path as the program names it, ending in "/".
    QString MakeDir(const QString& folder, const QByteArray& rawName);

private:
    std::vector<QByteArray> FMade;
};

// The folder of the pictures made by others (picture suites, sample photographs), or an empty
// string when it is not there: the environment variable VX_TESTDATA_DIR when it is set, else the
// folder the build was given (-DVX_TESTDATA_DIR=, by default ../shared/testdata beside the
// repository).
QString TestDataDir();
// The skip message of a test that needs those pictures: where they were looked for, and how to
// provide them.
std::string NoTestDataMessage();

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
