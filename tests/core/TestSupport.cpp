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

void SetTestLocale(QProcess& process, const QString& lang) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), lang);
    process.setProcessEnvironment(env);
}

QByteArray ReadTestFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteTestFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) return true;
    ADD_FAILURE() << "cannot write " << path.toStdString();
    return false;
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
    image.fill(colour);
    return SavePicture(dir, name, image);
}

TRawNames::~TRawNames() {
    for (auto it = FMade.rbegin(); it != FMade.rend(); ++it)
        std::remove(it->constData());
}

QString TRawNames::MoveTo(const QString& path, const QString& folder, const QByteArray& rawName) {
    const QByteArray to = VXEncodeName(IncludeTrailingPathDelimiterW(folder)) + rawName;
    if (std::rename(VXEncodeName(path).constData(), to.constData()) != 0) {
        ADD_FAILURE() << "cannot rename " << path.toStdString();
        return QString();
    }
    FMade.push_back(to);
    return VXDecodeName(to);
}

QString TRawNames::MakeDir(const QString& folder, const QByteArray& rawName) {
    const QByteArray dir = VXEncodeName(IncludeTrailingPathDelimiterW(folder)) + rawName;
#ifdef Q_OS_UNIX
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
    return env.isEmpty() ? QStringLiteral(VX_TESTDATA_DIR) : env;
}

} // namespace

QString TestDataDir() {
    const QString dir = TestDataCandidate();
    return !dir.isEmpty() && QDir(dir).exists() ? QDir(dir).absolutePath() : QString();
}

std::string NoTestDataMessage() {
    return "pictures made by others not found at \"" + TestDataCandidate().toStdString() +
           "\": put them in ../shared/testdata beside the repository, or name their folder "
           "with cmake -DVX_TESTDATA_DIR=DIR or the environment variable VX_TESTDATA_DIR";
}
