#include "VXProjectWatch.h"

#include "VXFileNames.h"
#include "VXFileWatcher.h"

#include <QFileInfo>

#include <sys/stat.h>

TVXProjectWatch::TVXProjectWatch(QObject* parent) : QObject(parent) {
    FSettle.setSingleShot(true);
    FSettle.setInterval(300);
    connect(&FSettle, &QTimer::timeout, this, &TVXProjectWatch::Check);
}

TVXProjectWatch::~TVXProjectWatch() = default;

TVXProjectWatch::TStamp TVXProjectWatch::StampOf(const QString& path) {
    struct stat st {};
    if (VXStatName(path, &st) != 0) return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ino)};
}

void TVXProjectWatch::Take(const QString& path) {
    FSettle.stop();
    delete FWatcher; // the old file's and folder's watches go with it
    FWatcher = nullptr;
    FPath = path;
    FTold = false;
    if (path.isEmpty()) return;
    FDir = QFileInfo(path).absolutePath();
    FStamp = StampOf(path);
    FWatcher = new TVXFileWatcher(this);
    // A file saved through a temporary one and renamed shows only as a change of its folder.
    connect(FWatcher, &TVXFileWatcher::fileChanged, this, [this] { FSettle.start(); });
    connect(FWatcher, &TVXFileWatcher::directoryChanged, this, [this] { FSettle.start(); });
    FWatcher->addPath(FDir);
    Rearm();
}

void TVXProjectWatch::Rearm() {
    // A file replaced by another has a watch no more: the new one is watched.
    if (FWatcher && !FWatcher->IsWatching(FPath)) FWatcher->addPath(FPath);
}

void TVXProjectWatch::Check() {
    Rearm();
    const TStamp now = StampOf(FPath);
    if (now == FStamp || FTold) return;
    FTold = true;
    emit ChangedOnDisk(FPath);
}
