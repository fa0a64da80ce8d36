/*
 * Writes the files that tests feed to the program, compares images, and finds the folder of
 * outside pictures. The writers record a test failure themselves: those that make ordinary files
 * return the path even then, while TRawNames returns an empty one. TRawNames works on encoded
 * bytes through the C library and remembers what it made, for its destructor to remove. The two
 * test data functions share one lookup, so the skip message names the very place that was
 * searched.
 */
#include "TestSupport.h"

#include "FileUtilsW.h"
#include "VXFileNames.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Call it before the process starts, as a running one keeps its environment. The three variables
// removed would outrank LANG.
void SetTestLocale(QProcess& process, const QString& lang) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), lang);
    process.setProcessEnvironment(env);
}

QByteArray ReadTestFile(const QString& path) {
    QFile f(path);
    // An empty file and an unreadable one give the same result here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteTestFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) return true;
    ADD_FAILURE() << "cannot write " << path.toStdString();
    return false;
}

std::string PixelDifference(const QImage& a, const QImage& b) {
    // Checked first, so that the loops below stay inside both images.
    if (a.size() != b.size()) return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("at %1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16)
                    .toStdString();
    return {};
}

QString WriteTestProject(const QString& path, const std::vector<TVXTestFrame>& frames,
                         const std::vector<TVXTestItem>& items) {
    QString text = QStringLiteral("[KVT]\r\nFrameCount=%1\r\nItemCount=%2\r\n")
                       .arg(frames.size())
                       .arg(items.size());
    for (size_t n = 0; n < frames.size(); ++n) {
        // Sections count from 1, so frames[0] becomes [Frame_1]; an item's Frame number is written
        // as given, without such a shift.
        text += QStringLiteral("[Frame_%1]\r\n").arg(n + 1);
        if (frames[n].Name) text += QStringLiteral("Name=\"%1\"\r\n").arg(*frames[n].Name);
        text += QStringLiteral("Visible=%1\r\n").arg(int(frames[n].Visible));
    }
    for (size_t m = 0; m < items.size(); ++m) {
        const TVXTestItem& it = items[m];
        text += QStringLiteral("[Item_%1]\r\nName=\"%2\"\r\nVisible=%3\r\nFrame=%4\r\nPosX=%5\r\n"
                               "PosY=%6\r\n")
                    .arg(m + 1)
                    .arg(it.File)
                    .arg(int(it.Visible))
                    .arg(it.Frame)
                    .arg(it.X)
                    .arg(it.Y);
        if (!it.Memo1.isEmpty()) text += QStringLiteral("Memo1=\"%1\"\r\n").arg(it.Memo1);
        // Tests whether a value was given, not what it is: false writes Trans=0, and only an unset
        // one leaves the line out.
        if (it.Trans) text += QStringLiteral("Trans=%1\r\n").arg(int(*it.Trans));
        if (it.TrColor) text += QStringLiteral("TrColor=%1\r\n").arg(*it.TrColor);
    }
    WriteTestFile(path, text.toUtf8());
    return path;
}

QString MakeTestFile(const QString& dir, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dir).filePath(name);
    WriteTestFile(path, bytes);
    return QDir::toNativeSeparators(path);
}

QString SavePicture(const QString& dir, const QString& name, const QImage& image) {
    const QString path = QDir(dir).filePath(name);
    if (!image.save(path)) ADD_FAILURE() << "cannot save the picture " << path.toStdString();
    return QDir::toNativeSeparators(path);
}

QString MakePicture(const QString& dir, const QString& name, int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    // The format has no alpha channel, so the alpha of colour is lost.
    image.fill(colour);
    return SavePicture(dir, name, image);
}

TRawNames::~TRawNames() {
    // std::remove takes a folder only when it is empty, hence the reverse order. Its result is
    // ignored, so an entry that has already gone does no harm.
    for (auto it = FMade.rbegin(); it != FMade.rend(); ++it)
        std::remove(it->constData());
}

QString TRawNames::MoveTo(const QString& path, const QString& folder, const QByteArray& rawName) {
    // The raw name is joined on after the folder is encoded, so its bytes reach the file system
    // without a detour through QString.
    const QByteArray to = VXEncodeName(IncludeTrailingPathDelimiterW(folder)) + rawName;
    if (std::rename(VXEncodeName(path).constData(), to.constData()) != 0) {
        ADD_FAILURE() << "cannot rename " << path.toStdString();
        return QString();
    }
    // Recorded only once the rename has succeeded, so the destructor does not go after a name that
    // was never made.
    FMade.push_back(to);
    return VXDecodeName(to);
}

QString TRawNames::MakeDir(const QString& folder, const QByteArray& rawName) {
    const QByteArray dir = VXEncodeName(IncludeTrailingPathDelimiterW(folder)) + rawName;
#ifdef Q_OS_UNIX
    // Fails on a name that already exists; the folder is then not recorded, and the destructor
    // leaves it alone.
    if (::mkdir(dir.constData(), 0755) != 0) {
        ADD_FAILURE() << "cannot make the folder " << dir.toStdString();
        return QString();
    }
#endif
    FMade.push_back(dir);
    return VXDecodeName(dir) + u'/';
}

namespace {

QString TestDataCandidate() {
    const QString env = qEnvironmentVariable("VX_TESTDATA_DIR");
    // A variable that is set but empty counts as unset and falls back to the build's folder.
    return env.isEmpty() ? QStringLiteral(VX_TESTDATA_DIR) : env;
}

} // namespace

QString TestDataDir() {
    const QString dir = TestDataCandidate();
    // The empty path is ruled out first because QDir takes it for the current folder, which exists
    // and would pass for the test data.
    return !dir.isEmpty() && QDir(dir).exists() ? QDir(dir).absolutePath() : QString();
}

std::string NoTestDataMessage() {
    // Quotes the candidate, since TestDataDir() is empty in just the case this message is for.
    return "pictures made by others not found at \"" + TestDataCandidate().toStdString() +
           "\": put them in ../shared/testdata beside the repository, or name their folder "
           "with cmake -DVX_TESTDATA_DIR=DIR or the environment variable VX_TESTDATA_DIR";
}
