#pragma once
// Watches the project file on disk: another program that writes it after it was opened or saved
// here is told once, so that a Save over that file is no surprise.
#include <QObject>
#include <QString>
#include <QTimer>

class TVXFileWatcher;

class TVXProjectWatch : public QObject {
    Q_OBJECT
public:
    explicit TVXProjectWatch(QObject* parent = nullptr);
    ~TVXProjectWatch() override;

    // The file as it stands now is the project's own (just opened, saved or named): later
    // changes of it are another program's. An empty path watches nothing.
    void Take(const QString& path);
    const QString& Path() const { return FPath; }
    // A change is told once a change has settled for this long.
    void SetSettleTime(int ms) { FSettle.setInterval(ms); }

signals:
    // The file was written, replaced or removed by another program; told once until Take.
    void ChangedOnDisk(const QString& path);

private:
    struct TStamp {
        qint64 Size = -1, MTime = 0, Inode = 0;
        bool operator==(const TStamp&) const = default;
    };
    static TStamp StampOf(const QString& path);
    void Rearm();
    void Check();

    TVXFileWatcher* FWatcher = nullptr;
    QString FPath, FDir;
    TStamp FStamp;
    bool FTold = false;
    QTimer FSettle;
};
