/*
 * Finds picture files again after their folders have moved. One way takes each item whose file is
 * gone, cuts its old path into elements and tries ever shorter tails of it under the project's
 * folder and the folders above, writing a hit back into the item and into a report. The other
 * walks a given folder tree once and picks for each old path the file of the same name whose
 * folders agree best. Both compare paths as element lists, so old paths with either kind of
 * separator work.
 */
#include "VXRelocate.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXPicItems.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// Longer tails than this are not tried: they would only be the whole of an unrelated old path.
constexpr int MaxTail = 16;
constexpr int ParentLevels = 3;

// The separator is added only where missing, so that the root as base gives "/a" and not "//a".
QString Joined(const QString& base, const QStringList& elements, qsizetype from) {
    QString path = base;
    for (qsizetype i = from; i < elements.size(); ++i) {
        if (!path.endsWith(u'/')) path += u'/';
        path += elements[i];
    }
    return path;
}

} // namespace

QStringList VXPathElements(const QString& path) {
    QString p = path;
    p.replace(u'\\', u'/');
    QStringList elements = p.split(u'/', Qt::SkipEmptyParts);
    // Only the first element can be a drive: "C:\pics\a.jpg" becomes "pics", "a.jpg".
    if (!elements.isEmpty() && elements.front().size() == 2 && elements.front()[1] == u':')
        elements.removeFirst(); // a drive
    elements.removeAll(QStringLiteral("."));
    return elements;
}

// Bases run from the project's folder upwards, and Find relies on index 0 being that folder:
// "/home/u/a/b" gives itself, "/home/u/a", "/home/u" and "/home".
TVXRelocator::TVXRelocator(const QString& projectDir) {
    QDir dir(projectDir);
    for (int level = 0; level <= ParentLevels; ++level) {
        FBases << dir.absolutePath();
        if (!dir.cdUp()) break;
    }
}

// Answers are kept as long as the finder lives, so a folder made after its first query stays
// unseen.
bool TVXRelocator::IsDir(const QString& path) {
    auto it = FDirs.constFind(path);
    if (it == FDirs.constEnd()) it = FDirs.insert(path, QFileInfo(path).isDir());
    return *it;
}

// The longest tail wins over the nearest base: for "D:\pics\trip\a.jpg" every base is tried with
// "pics/trip/a.jpg", then with "trip/a.jpg", and last the project's folder alone with "a.jpg". A
// path with ".." gives an empty result.
QString TVXRelocator::Find(const QString& oldPath) {
    const QStringList elements = VXPathElements(oldPath);
    if (elements.isEmpty() || elements.contains(QStringLiteral(".."))) return QString();
    for (qsizetype from = std::max<qsizetype>(0, elements.size() - MaxTail); from < elements.size();
         ++from) {
        for (qsizetype b = 0; b < FBases.size(); ++b) {
            const QString& base = FBases[b];
            // Above the project's folder a file name alone is no evidence.
            if (b > 0 && from + 1 >= elements.size()) continue;
            // The tail's first folder must be there before the file is asked for.
            if (from + 1 < elements.size() && !IsDir(Joined(base, {elements[from]}, 0))) continue;
            const QString candidate = Joined(base, elements, from);
            if (QFileInfo(candidate).isFile()) return QDir::toNativeSeparators(candidate);
        }
    }
    return QString();
}

QString TVXMoveReport::FoundList() const {
    QStringList shown = FoundNames.mid(0, NamesShown);
    return shown.join(QStringLiteral(", ")) +
           (FoundNames.size() > NamesShown ? rsMissingMore : QString());
}

// The frame set is const but its items are changed through SetPath. Items with an empty path or an
// existing file are not counted.
TVXMoveReport VXFindMovedItems(const TVXFrames& frames, const QString& projectPath) {
    TVXMoveReport report;
    const QDir projectDir(QFileInfo(projectPath).absolutePath());
    TVXRelocator finder(projectDir.absolutePath());
    for (const TVXList* frame : frames.List()) {
        for (TVXItem* item : frame->List()) {
            if (item->Path.isEmpty() || FileExistsW(item->Path)) continue;
            const QString now = finder.Find(item->Path);
            if (!now.isEmpty()) {
                item->SetPath(now);
                ++report.Found;
                // One name more than NamesShown is kept, which is how FoundList knows that there
                // are more.
                if (report.FoundNames.size() <= TVXMoveReport::NamesShown) {
                    QString where = projectDir.relativeFilePath(QFileInfo(now).absolutePath());
                    if (where.isEmpty()) where = QStringLiteral(".");
                    if (where.startsWith(QStringLiteral("../../"))) where = item->Dir;
                    report.FoundNames
                        << rsFoundAt.arg(item->FileName, QDir::toNativeSeparators(where));
                }
                continue;
            }
            ++report.Missing;
            if (report.Names.size() <= TVXMoveReport::NamesShown &&
                !report.Names.contains(item->FileName))
                report.Names << item->FileName;
        }
    }
    return report;
}

// The result has one entry for each old path, in the same order, empty where no file has that
// name. Names are compared case-sensitively, and two old paths may get the same file.
QStringList VXRelinkSearch(const QStringList& oldPaths, const QString& folder) {
    QSet<QString> names;
    for (const QString& old : oldPaths) {
        const QStringList e = VXPathElements(old);
        if (!e.isEmpty()) names.insert(e.back());
    }
    QHash<QString, QStringList> byName;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (names.contains(name)) byName[name] << it.filePath();
    }
    QStringList result;
    for (const QString& old : oldPaths) {
        const QStringList e = VXPathElements(old);
        QString best;
        int bestTail = -1, bestShared = -1;
        QStringList candidates = e.isEmpty() ? QStringList() : byName.value(e.back());
        // Sorting makes full ties go to the first path in order, whatever order the folder walk
        // gave.
        candidates.sort();
        // With no elements nothing is subtracted, as end() - 1 would lie before the list.
        const QSet<QString> oldDirs(e.begin(), e.end() - (e.isEmpty() ? 0 : 1));
        for (const QString& c : candidates) {
            const QStringList ce = VXPathElements(c);
            int tail = 0;
            while (tail < ce.size() && tail < e.size() &&
                   ce[ce.size() - 1 - tail] == e[e.size() - 1 - tail])
                ++tail;
            int shared = 0;
            for (qsizetype i = 0; i + 1 < ce.size(); ++i)
                shared += oldDirs.contains(ce[i]) ? 1 : 0;
            // For "/old/2019/trip/a.jpg", "/new/trip/a.jpg" has tail 2 and beats
            // "/new/2019/x/a.jpg" with tail 1; the latter beats "/new/misc/a.jpg" by its shared
            // "2019".
            if (tail > bestTail || (tail == bestTail && shared > bestShared)) {
                best = c;
                bestTail = tail;
                bestShared = shared;
            }
        }
        result << QDir::toNativeSeparators(best);
    }
    return result;
}
