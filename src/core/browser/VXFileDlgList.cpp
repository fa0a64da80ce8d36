/*
 * Fills the file browser's lists from the file system and answers questions about paths and masks.
 * Files and subfolders come from a folder reader; the folder list is then put together from the
 * parent's subfolders, the chain of ancestors and the current folder's own subfolders, where the
 * order of sorting and inserting decides the result. Drives are chosen by a rule that works on
 * plain data, apart from the code that asks the system for volumes, and each chosen root then gets
 * its text and icon.
 */
#include "VXFileDlgList.h"

#include "VXFileDlgText.h"
#include "VXFileNames.h"
#include "VXFolderReader.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr qsizetype MaxDisplayName = 260;

// A folder whose entries can be listed: it exists, and may be read (and on POSIX searched, or
// the entries could not be looked at).
bool FolderReadable(const QString& folder) {
    if (!DirectoryExistsW(folder)) return false;
#ifdef Q_OS_UNIX
    return VXAccessName(folder, R_OK | X_OK) == 0;
#else
    return QFileInfo(folder).isReadable();
#endif
}

bool SameFolded(QChar a, QChar b) {
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

} // namespace

// The trailing separator goes first, because with it the path would already count as the folder
// part: /a/b/ becomes /a/b and then /a/.
QString ParentDirOf(const QString& path, TVXPathStyle style) {
    return IncludeTrailingPathDelimiterW(
        ExtractFilePathW(ExcludeTrailingPathDelimiterW(path, style), style), style);
}

bool MatchesFileMask(const QString& name, const QString& mask) {
    if (mask == u"*.*") return true;
    // Wildcards with backtracking to the last star: linear for masks with one star.
    qsizetype n = 0, m = 0, starM = -1, starN = 0;
    while (n < name.size()) {
        // The star is tested before the plain comparison, so that a name which itself contains a
        // star cannot use up the wildcard as an ordinary character.
        if (m < mask.size() && mask[m] == u'*') {
            // The star first matches nothing; its place in the mask and the current place in the
            // name are kept for a retry.
            starM = m++;
            starN = n;
        } else if (m < mask.size() && (mask[m] == u'?' || SameFolded(mask[m], name[n]))) {
            ++m;
            ++n;
        } else if (starM >= 0) {
            // On a mismatch the last star takes one more character and the rest of the mask is
            // tried again. For "*.png" and "a.b.png" the first dot fits but "b" does not, so the
            // star grows until it covers "a.b".
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the mask may only be stars: "a*" matches "a", but
    // "a?" does not.
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

bool ListFiles(const QString& folder, const QString& mask, TFDFileItems& items) {
    items.Clear();
    TFDFolderReader reader(folder);
    if (!reader.IsOpen()) return false;
    while (reader.Next()) {
        const QString& name = reader.Name();
        // The mask is tried first because it needs only the name, while the folder test may have
        // to ask the file system.
        if (!MatchesFileMask(name, mask) || reader.IsDir()) continue;
        items.AddFile(ExtractFileExtW(name).toLower(), name, reader.Size(), reader.Time());
    }
    return true;
}

bool ListSubDirs(const QString& folder, TFDDirItems& items) {
    TFDFolderReader reader(folder);
    if (!reader.IsOpen()) return false;
    const QString base = IncludeTrailingPathDelimiterW(folder, items.Style);
    while (reader.Next())
        if (reader.IsDir() && !reader.IsSystem())
            items.AddSibling(base + reader.Name() + PathDelimW(items.Style));
    return true;
}

QString BuildDirList(const QString& cur, TFDDirItems& items, TFDDirItems& scratch,
                     const TFDSubDirLister& lister) {
    const TVXPathStyle style = items.Style;
    const auto listInto = [&](const QString& folder, TFDDirItems& into) {
        if (lister)
            lister(folder, into);
        else
            ListSubDirs(folder, into);
    };
    items.Clear();
    const QString parent = ParentDirOf(cur, style);
    listInto(parent, items);
    // Sorting moves every row, so it must come before the ancestors go in, or they would be mixed
    // with the siblings. Each ancestor is inserted at the top, so climbing from the parent leaves
    // the root in the first row: for /a/b/ first /a/, then / above it.
    items.SortByPath();
    items.InsertAncestor(parent);
    // Every step up is shorter until the root, which is its own parent.
    for (QString a = parent, b = ParentDirOf(parent, style); b != a;
         a = b, b = ParentDirOf(b, style))
        items.InsertAncestor(b);
    // Only a root equals its parent, and its subfolders are then already listed as the siblings.
    if (cur != parent) {
        scratch.Clear();
        listInto(cur, scratch);
        if (scratch.Count() > 0) {
            scratch.SortByPath();
            // Not found (letter case, a system folder): the children go to the top.
            const int i = items.IndexOfPath(cur);
            // Each child goes in right after row i and pushes down those inserted before it, so
            // walking backwards keeps the sorted order: of x, y and z, z goes in first and x last.
            for (int k = scratch.Count() - 1; k >= 0; --k)
                items.InsertChild(i, scratch.Items(k)->Path);
        }
    }
    return parent;
}

void ReadDriveInfo(const QString& root, TFDDriveItem& item,
                   const QAbstractFileIconProvider* icons) {
    const QStorageInfo storage(root);
    const QString folder = ExcludeTrailingPathDelimiterW(root);
    // A volume's own root shows its label; a folder inside one (the home folder) its path.
    QString label = IncludeTrailingPathDelimiterW(QDir::toNativeSeparators(storage.rootPath())) ==
                            IncludeTrailingPathDelimiterW(root)
                        ? storage.displayName()
                        : folder;
    if (label.isEmpty()) label = root;
    const QString type = QString::fromUtf8(storage.fileSystemType());
    // The limit applies to the finished text, so an overlong label cuts off the file system type
    // first.
    item.DisplayName =
        (type.isEmpty() ? label : QStringLiteral("%1 (%2)").arg(label, type)).left(MaxDisplayName);
    item.Icon = icons ? icons->icon(QFileInfo(root)) : QIcon();
}

QStringList PickDriveRoots(const std::vector<TFDVolume>& mounted, const TFDVolume& home) {
    // With the separator added, a volume mounted at /mnt itself passes the prefix test below,
    // while /mntx does not.
    const auto slash = [](const QString& s) {
        return IncludeTrailingPathDelimiterW(s, TVXPathStyle::Posix);
    };
    QStringList roots;
    for (const TFDVolume& v : mounted)
        if (v.Readable && v.Root == u"/") roots << QStringLiteral("/");
    if (home.Readable && !home.Root.isEmpty()) roots << slash(home.Root);
    QStringList mounts;
    for (const TFDVolume& v : mounted) {
        const QString r = slash(v.Root);
        if (v.Readable &&
            (r.startsWith(u"/media/") || r.startsWith(u"/mnt/") || r.startsWith(u"/run/media/")))
            mounts << r;
    }
    mounts.sort();
    roots << mounts;
    // The first of equal roots stays, so a home folder that is also a mounted volume keeps its
    // place before the volumes.
    roots.removeDuplicates();
    return roots;
}

std::vector<TFDDriveRow> ListDrives(const QAbstractFileIconProvider* icons) {
    QStringList roots;
#ifdef Q_OS_WIN
    for (const QFileInfo& drive : QDir::drives())
        roots << QDir::toNativeSeparators(drive.absoluteFilePath());
#else
    std::vector<TFDVolume> mounted;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
        if (s.isValid() && s.isReady())
            mounted.push_back({s.rootPath(), FolderReadable(s.rootPath())});
    const QString home = QDir::homePath();
    roots = PickDriveRoots(mounted, {home, FolderReadable(home)});
#endif
    std::vector<TFDDriveRow> rows;
    for (const QString& root : roots) {
        TFDDriveRow row;
        row.Root = root;
        ReadDriveInfo(root, row.Item, icons);
        rows.push_back(std::move(row));
    }
    return rows;
}

QString DriveOfPath(const QString& path, const QStringList& roots, TVXPathStyle style) {
    if (style == TVXPathStyle::Windows) {
        const QString drive = ExtractFileDriveW(path, style);
        return drive.isEmpty() ? QString() : IncludeTrailingPathDelimiterW(drive, style);
    }
    QString best;
    // With the roots / and /home/u/, the path /home/u/pics/ gets /home/u/, whatever their order.
    // The roots must end in a separator, or /mnt/a would also claim /mnt/ab/.
    for (const QString& root : roots)
        if (root.size() > best.size() && path.startsWith(root)) best = root;
    return best;
}

bool IsSameFolder(const QString& a, const QString& b) {
    // Equal texts are settled without the file system, so this holds for a folder that does not
    // exist too.
    if (a == b) return true;
    if (a.compare(b, Qt::CaseInsensitive) != 0) return false;
#ifdef Q_OS_UNIX
    // Device and inode together identify a folder. When either name cannot be looked up, the two
    // count as different.
    struct stat sa {
    }, sb{};
    return VXStatName(a, &sa) == 0 && VXStatName(b, &sb) == 0 && S_ISDIR(sa.st_mode) &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#else
    return true;
#endif
}
