#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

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
