#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

QString TestDataDir() {
    const QByteArray env = qgetenv("VX_TESTDATA_DIR");
    for (const QString& dir : {QString::fromLocal8Bit(env), QStringLiteral(VX_TESTDATA_DIR),
                               QStringLiteral("/work/shared/testdata")})
        if (!dir.isEmpty() && QDir(dir).exists(QStringLiteral("pngsuite")))
            return QDir(dir).absolutePath();
    return QString();
}

QByteArray GetFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void PutFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}
