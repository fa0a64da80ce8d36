/*
 * Tells of changes to watched paths, through one inotify descriptor or, failing that, through Qt's
 * watcher. A set FQt marks the second case, and the public methods test it first. With inotify,
 * FByPath leads from a path to its watch number and FByWd from there back to its paths; both must
 * change together. The socket notifier calls ReadEvents, which empties the descriptor, updates
 * both tables and only then emits the signals.
 */
#include "VXFileWatcher.h"

#include "VXFileNames.h"

#include <QFileSystemWatcher>
#include <QSet>
#include <QSocketNotifier>

#if defined(__linux__)
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#endif

TVXFileWatcher::TVXFileWatcher(QObject* parent) : QObject(parent) {
#if defined(__linux__)
    // Non-blocking, because ReadEvents reads until nothing is left and would otherwise hang there;
    // close-on-exec keeps the descriptor out of started programs.
    FFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FFd >= 0) {
        FNotifier = new QSocketNotifier(FFd, QSocketNotifier::Read, this);
        connect(FNotifier, &QSocketNotifier::activated, this, [this] { ReadEvents(); });
        return;
    }
#endif
    FQt = new QFileSystemWatcher(this);
    connect(FQt, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // Qt's watcher drops a removed file from its list by itself, so a path that is no longer
        // listed has lost its watch.
        if (!FQt->files().contains(path)) emit watchEnded(path);
        emit fileChanged(path);
    });
    connect(FQt, &QFileSystemWatcher::directoryChanged, this, &TVXFileWatcher::directoryChanged);
}

TVXFileWatcher::~TVXFileWatcher() {
#if defined(__linux__)
    if (FFd >= 0) {
        // As a child the notifier would live on until the QObject destructor, after its descriptor
        // is closed.
        delete FNotifier;
        ::close(FFd);
    }
#endif
}

bool TVXFileWatcher::addPath(const QString& path) {
    if (FQt != nullptr) return FQt->addPath(path);
#if defined(__linux__)
    if (FByPath.contains(path)) return false;
    struct stat st {};
    // The look at the file tells a folder from a file, which decides the events asked for and the
    // signal sent later.
    if (VXStatName(path, &st) != 0) return false;
    return Add(path, S_ISDIR(st.st_mode));
#else
    return false;
#endif
}

bool TVXFileWatcher::addFile(const QString& path) {
    if (FQt != nullptr) return FQt->addPath(path);
#if defined(__linux__)
    if (FByPath.contains(path)) return false;
    return Add(path, false);
#else
    return false;
#endif
}

bool TVXFileWatcher::Add(const QString& path, bool dir) {
#if defined(__linux__)
    // The events QFileSystemWatcher asks for.
    const uint32_t mask = dir ? (IN_ATTRIB | IN_MOVE | IN_CREATE | IN_DELETE | IN_DELETE_SELF)
                              : (IN_ATTRIB | IN_MODIFY | IN_MOVE | IN_MOVE_SELF | IN_DELETE_SELF);
    // For an inode that is watched already the kernel returns the same number again. Two hard
    // links to one file thus share an entry in FByWd, with both names in Paths.
    const int wd = inotify_add_watch(FFd, VXEncodeName(path).constData(), mask);
    if (wd < 0) return false;
    TWatch& watch = FByWd[wd];
    watch.Paths << path;
    watch.Dir = dir;
    FByPath.insert(path, wd);
    return true;
#else
    return false;
#endif
}

bool TVXFileWatcher::removePath(const QString& path) {
    if (FQt != nullptr) return FQt->removePath(path);
#if defined(__linux__)
    const auto it = FByPath.constFind(path);
    if (it == FByPath.cend()) return false;
    // Copied out before the erase, which ends the iterator's life.
    const int wd = *it;
    FByPath.erase(it);
    const auto w = FByWd.find(wd);
    if (w != FByWd.end()) {
        w->Paths.removeOne(path);
        if (w->Paths.isEmpty()) {
            // The kernel's watch goes only with its last name. Its closing IN_IGNORED event then
            // finds no entry, so ReadEvents passes over it and no watchEnded is sent.
            FByWd.erase(w);
            inotify_rm_watch(FFd, wd);
        }
    }
    return true;
#else
    return false;
#endif
}

bool TVXFileWatcher::IsWatching(const QString& path) const {
    if (FQt != nullptr) return FQt->files().contains(path) || FQt->directories().contains(path);
    return FByPath.contains(path);
}

int TVXFileWatcher::WatchCount() const {
    if (FQt != nullptr) return int(FQt->files().size() + FQt->directories().size());
    return int(FByPath.size());
}

void TVXFileWatcher::ReadEvents() {
#if defined(__linux__)
    // Each path is told once for all its events of one read, as QFileSystemWatcher does.
    QStringList files, dirs, ended;
    QSet<QString> told;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(FFd, buffer, sizeof buffer);
        if (got <= 0) break; // EAGAIN: read them all
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            // The name that follows the event is skipped by its length; for a folder only the
            // folder's own path is told.
            at += ssize_t(sizeof event) + ssize_t(event.len);
            // This event belongs to no watch, so it has to be handled before the lookup by number.
            if (event.mask & IN_Q_OVERFLOW) {
                // Events were lost: every folder is told, and its files are looked at again.
                for (auto w = FByWd.cbegin(); w != FByWd.cend(); ++w)
                    if (w->Dir)
                        for (const QString& p : w->Paths)
                            if (!told.contains(p)) told.insert(p), dirs << p;
                continue;
            }
            const auto w = FByWd.find(event.wd);
            if (w == FByWd.end()) continue;
            for (const QString& p : w->Paths)
                if (!told.contains(p)) {
                    told.insert(p);
                    (w->Dir ? dirs : files) << p;
                }
            // IN_IGNORED: the watch ended with its file or folder. IN_MOVE_SELF: it would follow
            // the file under its new name, while the path is what is watched.
            if (event.mask & (IN_IGNORED | IN_MOVE_SELF)) {
                for (const QString& p : w->Paths) {
                    FByPath.remove(p);
                    ended << p;
                }
                FByWd.erase(w);
                // After IN_IGNORED the kernel has removed the watch itself; only a moved file
                // still has one to give up.
                if (!(event.mask & IN_IGNORED)) inotify_rm_watch(FFd, event.wd);
            }
        }
    }
    // The tables are settled and the lists are local by now, so a slot may add or remove paths,
    // for instance watch a replaced file again under its name.
    for (const QString& p : ended)
        emit watchEnded(p);
    for (const QString& p : files)
        emit fileChanged(p);
    for (const QString& p : dirs)
        emit directoryChanged(p);
#endif
}
