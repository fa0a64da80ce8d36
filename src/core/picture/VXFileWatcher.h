#pragma once
// Files and folders watched for changes, as QFileSystemWatcher watches them, for any number of
// files: on Linux through inotify directly, each path added or removed at a constant cost (Qt's
// watcher looks through every watched path for each one it adds); elsewhere, and where inotify
// is not to be had, through QFileSystemWatcher.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;
class QSocketNotifier;

class TVXFileWatcher : public QObject {
    Q_OBJECT
public:
    explicit TVXFileWatcher(QObject* parent = nullptr);
    ~TVXFileWatcher() override;

    // False when the path cannot be watched (it does not exist, say) or is watched already.
    bool addPath(const QString& path);
    // A path known to name a file (not a folder): added without looking at it first.
    bool addFile(const QString& path);
    bool removePath(const QString& path);
    bool IsWatching(const QString& path) const;
    // Files and folders watched now.
    int WatchCount() const;

signals:
    // A watched file was written, changed its attributes, or was moved or removed (its watch
    // then ends).
    void fileChanged(const QString& path);
    // The watch of the path ended without removePath: its file or folder was removed, or moved
    // away (the watch would follow it under its new name, so it is dropped). Told before the
    // changes read along with it.
    void watchEnded(const QString& path);
    // An entry of a watched folder was made, removed, renamed or changed its attributes.
    void directoryChanged(const QString& path);

private:
    void ReadEvents();
    bool Add(const QString& path, bool dir);

    QFileSystemWatcher* FQt = nullptr; // where inotify is not to be had
    int FFd = -1;
    QSocketNotifier* FNotifier = nullptr;
    struct TWatch {
        QStringList Paths; // one inode may be watched under several names
        bool Dir = false;
    };
    QHash<int, TWatch> FByWd;
    QHash<QString, int> FByPath;
};
