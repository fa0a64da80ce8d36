#pragma once
// Filling the file browser's entries from the file system: the files of a folder, its
// subfolders, the folder list around the current folder, and the drives. On POSIX systems the
// "drives" are the volumes a user would pick from: the root folder, the home folder and the
// readable file systems mounted under /media, /mnt and /run/media.
#include "VXFileDlgItems.h"

#include <QStringList>

#include <functional>
#include <vector>

class QAbstractFileIconProvider;

// The folder above a folder path (ending in a separator); a root is its own parent.
QString ParentDirOf(const QString& path, TVXPathStyle style = NativePathStyle);

// True when a file name matches a mask such as "*.png": "*" and "?" wildcards, letter case
// ignored; "*.*" matches every name, names without a dot too.
bool MatchesFileMask(const QString& name, const QString& mask);

// Empties the list and fills it with the files (not folders) of the folder that match the mask,
// hidden ones too, in the order the system delivers them. Returns false, leaving the list empty,
// when the folder is missing or cannot be read; an empty folder is no failure. A name that the
// file system's encoding cannot represent is listed with its bytes escaped (VXFileNames.h), so
// that it still names the file; VXDisplayName shows it.
bool ListFiles(const QString& folder, const QString& mask, TFDFileItems& items);
// Appends one sibling row per subfolder of the folder (hidden ones too, system ones not),
// unsorted. Returns false, adding nothing, when the folder is missing or cannot be read.
bool ListSubDirs(const QString& folder, TFDDirItems& items);

// How BuildDirList lists subfolders; empty means ListSubDirs. Tests put a fake file system here.
using TFDSubDirLister = std::function<void(const QString& folder, TFDDirItems& items)>;

// Rebuilds the folder list for the current folder `cur` (ending in a separator): the ancestors
// from the root down to the parent, then the parent's subfolders in collation order with the
// current folder's own subfolders, sorted, right after its row. `scratch` holds those children
// on the way. Returns the parent folder it used.
QString BuildDirList(const QString& cur, TFDDirItems& items, TFDDirItems& scratch,
                     const TFDSubDirLister& lister = {});

// Display name (label and file system type, at most 260 characters) and icon of a drive root.
// Without an icon provider the icon stays empty.
void ReadDriveInfo(const QString& root, TFDDriveItem& item,
                   const QAbstractFileIconProvider* icons = nullptr);

struct TFDDriveRow {
    QString Root; // the row's text: the root folder, ending in a separator
    TFDDriveItem Item;
};
std::vector<TFDDriveRow> ListDrives(const QAbstractFileIconProvider* icons = nullptr);

// The POSIX rule behind ListDrives: from the mounted volumes' roots (as the system names them)
// and the home folder, the roots a user would pick from, each ending in "/": the root folder,
// the home folder, then the volumes under /media, /mnt and /run/media in path order. Only
// readable ones count.
struct TFDVolume {
    QString Root;
    bool Readable = false;
};
QStringList PickDriveRoots(const std::vector<TFDVolume>& mounted, const TFDVolume& home);

// Whether two spellings of a folder name one folder: equal texts, or texts that differ only in
// letter case and lead to the same existing folder (a file system that ignores case). On a
// file system that keeps case, /x/PICS/ and /x/pics/ are two folders.
bool IsSameFolder(const QString& a, const QString& b);

// The drive row that holds a folder: on Windows its drive root ("C:\", or a UNC share that no
// row holds), elsewhere the longest of the roots that starts the path, empty when none does.
QString DriveOfPath(const QString& path, const QStringList& roots,
                    TVXPathStyle style = NativePathStyle);
