#include "VXRecentFiles.h"

#include "FileUtilsW.h"
#include "VXFileNames.h"
#include "VXHistoryFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A history of a few short lines: a larger file is no list of ours.
constexpr qint64 kMaxRecentFileBytes = 1 << 20;

} // namespace

TVXRecentFiles::TVXRecentFiles(const QString& writePath, const QString& readPath)
    : FWritePath(writePath), FReadPath(readPath.isEmpty() ? writePath : readPath) {}

void TVXRecentFiles::Load() {
    FLoaded = true;
    if (FReadPath.isEmpty() || !QFileInfo::exists(FReadPath)) return;
    QStringList lines;
    if (!ReadHistoryFile(FReadPath, lines, kMaxRecentFileBytes, VXMaxHistoryEntries)) {
        FUnread = true;
        return;
    }
    for (const QString& line : lines) {
        if (line.isEmpty() || FEntries.contains(line)) continue;
        FEntries << line;
        if (FEntries.size() == VXMaxRecentFiles) break;
    }
}

const QStringList& TVXRecentFiles::Entries() {
    if (!FLoaded) Load();
    return FEntries;
}

TVXRecentFiles::TAdded TVXRecentFiles::Add(const QString& path) {
    if (!FLoaded) Load();
    // A name with bytes that are no text is never stored in a settings file.
    if (path.isEmpty() || VXHasEscapedBytes(path)) return TAdded::Unchanged;
    const QString entry = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!FEntries.isEmpty() && FEntries.first() == entry) return TAdded::Unchanged;
    FEntries.removeAll(entry);
    FEntries.prepend(entry);
    while (FEntries.size() > VXMaxRecentFiles)
        FEntries.removeLast();
    if (FUnread || FWritePath.isEmpty() || !DirectoryExistsW(ExtractFilePathW(FWritePath)))
        return TAdded::NotWritten;
    return WriteUtf16Lines(FWritePath, FEntries) ? TAdded::Written : TAdded::WriteFailed;
}
