#include "VXSettingDir.h"

#include "FileUtilsW.h"
#include "VXConst.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString VXSettingDir(const QString& exeDir, const QString& userDir) {
    const QFileInfo setting(exeDir + rsSettingDir);
    const QFileInfo program(exeDir);
    const bool writable = setting.exists() ? setting.isDir() && setting.isWritable()
                                           : program.isDir() && program.isWritable();
    if (writable || userDir.isEmpty()) return exeDir + rsSettingDir + PathDelimW();
    // A folder that cannot be made is reported by the first file that fails to be written.
    QDir().mkpath(userDir);
    return IncludeTrailingPathDelimiterW(QDir::toNativeSeparators(userDir));
}

QString VXSettingDir(const QString& exeDir) {
    return VXSettingDir(exeDir,
                        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}
