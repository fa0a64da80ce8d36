#include "TestSupport.h"

#include <QDir>

QString TestDataDir() {
    const QByteArray env = qgetenv("VX_TESTDATA_DIR");
    for (const QString& dir : {QString::fromLocal8Bit(env), QStringLiteral(VX_TESTDATA_DIR),
                               QStringLiteral("/work/shared/testdata")})
        if (!dir.isEmpty() && QDir(dir).exists(QStringLiteral("pngsuite")))
            return QDir(dir).absolutePath();
    return QString();
}
