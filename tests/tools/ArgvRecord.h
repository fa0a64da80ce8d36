#pragma once
// Reading what vx_argv_recorder wrote (see there). The build passes its path as VX_ARGV_RECORDER.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// The recorded argv, program first; empty when there is no record.
inline QStringList ReadArgvRecord(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    QStringList argv;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\0') continue;
        argv.append(QString::fromUtf8(bytes.mid(start, i - start)));
        start = i + 1;
    }
    return argv;
}
