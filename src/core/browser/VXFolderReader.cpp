/*
 * Walks one folder, with readdir on Unix and QDirIterator elsewhere, behind the same class. The
 * constructor opens the folder, Next moves to an entry and takes its name, and the getters fill a
 * per-entry cache through Stat when first asked. They need a preceding Next that returned true,
 * because Stat looks at the entry Next stopped at.
 */
#include "VXFolderReader.h"

#include "VXFileDlgText.h"
#include "VXFileNames.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#else
#include <QDirIterator>
#include <QFileInfo>
#endif

#ifdef Q_OS_UNIX

struct TFDFolderReader::TImpl {
    DIR* Dir = nullptr;
    // Points into the buffer of readdir and is good only until the next readdir or closedir on
    // this stream.
    const char* Entry = nullptr; // the current entry's name as the system gave it
    unsigned char Type = DT_UNKNOWN;
};

TFDFolderReader::TFDFolderReader(const QString& folder) : FImpl(std::make_unique<TImpl>()) {
    // An embedded null would end the C string early and open another folder, so such a path leaves
    // the reader closed.
    if (!folder.isEmpty() && !folder.contains(QChar(0)))
        FImpl->Dir = ::opendir(VXEncodeName(folder).constData());
}

TFDFolderReader::~TFDFolderReader() {
    if (FImpl->Dir) ::closedir(FImpl->Dir);
}

bool TFDFolderReader::IsOpen() const {
    return FImpl->Dir != nullptr;
}

bool TFDFolderReader::Next() {
    if (!FImpl->Dir) return false;
    while (const dirent* e = ::readdir(FImpl->Dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        FImpl->Entry = n;
        FImpl->Type = e->d_type;
        FName = VXDecodeName(n);
        // Without this the new entry would report the attributes of the previous one.
        FStated = false;
        return true;
    }
    return false;
}

void TFDFolderReader::Stat() {
    if (FStated) return;
    // Set before the calls, so an entry that fails is not tried again.
    FStated = true;
    // Looking up the raw name relative to the open folder avoids building a path and decoding and
    // encoding the name again.
    const int dirFd = ::dirfd(FImpl->Dir);
    struct stat st {};
    bool followed = ::fstatat(dirFd, FImpl->Entry, &st, 0) == 0;
    // If the link itself cannot be read either, the zeroed record gives size 0 and a 1970 time,
    // which packs as the start of 1980.
    if (!followed && ::fstatat(dirFd, FImpl->Entry, &st, AT_SYMLINK_NOFOLLOW) != 0) st = {};
    FIsDir = followed && S_ISDIR(st.st_mode);
    FIsSystem = !(followed && (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)));
    FSize = qint64(st.st_size);
    FTime = PackDosTime(QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 +
                                                       st.st_mtim.tv_nsec / 1000000));
}

bool TFDFolderReader::IsDir() {
    // Most file systems tell folders and plain files apart without a look at the entry.
    if (!FStated && FImpl->Type == DT_DIR) return true;
    if (!FStated && FImpl->Type == DT_REG) return false;
    // Reached for links, whose target decides, and for file systems that report no type.
    Stat();
    return FIsDir;
}

#else

struct TFDFolderReader::TImpl {
    explicit TImpl(const QString& folder)
        : It(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) {}
    QDirIterator It;
    bool Open = false;
};

TFDFolderReader::TFDFolderReader(const QString& folder) : FImpl(std::make_unique<TImpl>(folder)) {
    const QFileInfo fi(folder);
    // The iterator reports no failure to open, so the folder is tested separately.
    FImpl->Open = fi.isDir() && fi.isReadable();
}

TFDFolderReader::~TFDFolderReader() = default;

bool TFDFolderReader::IsOpen() const {
    return FImpl->Open;
}

bool TFDFolderReader::Next() {
    if (!FImpl->Open || !FImpl->It.hasNext()) return false;
    FImpl->It.next();
    FName = FImpl->It.fileName();
    FStated = false;
    return true;
}

bool TFDFolderReader::IsDir() {
    Stat();
    return FIsDir;
}

void TFDFolderReader::Stat() {
    if (FStated) return;
    FStated = true;
    const QFileInfo fi = FImpl->It.fileInfo();
    FIsDir = fi.isDir();
    FIsSystem = !fi.isDir() && !fi.isFile();
    FSize = fi.size();
    FTime = PackDosTime(fi.lastModified());
}

#endif

bool TFDFolderReader::IsSystem() {
    Stat();
    return FIsSystem;
}

qint64 TFDFolderReader::Size() {
    Stat();
    return FSize;
}

qint32 TFDFolderReader::Time() {
    Stat();
    return FTime;
}
