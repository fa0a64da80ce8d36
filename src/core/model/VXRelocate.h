#pragma once
// Finding pictures again whose files are no longer where the project says: from the project's
// folder after the project moved, and below a folder the user picks (relinking).
#include <QHash>
#include <QString>
#include <QStringList>

// The elements of a path, either separator taken (projects written on Windows travel too), the
// drive and empty elements left out.
QStringList VXPathElements(const QString& path);

// Looks for moved files from a project's folder: a tail of the old path ("assets/sub/pic.png",
// "sub/pic.png", "pic.png") joined to the folder, or a tail that keeps at least one folder of the
// old path ("sub/pic.png") joined to one of its parents up to three levels up: a file name alone
// far from the project says too little to be the same picture. The longest tail that exists
// wins, the nearest folder breaks ties.
class TVXRelocator {
public:
    explicit TVXRelocator(const QString& projectDir);
    // The file's new path, empty when none is found.
    QString Find(const QString& oldPath);

private:
    bool IsDir(const QString& path);
    QStringList FBases; // the project's folder, then its parents
    QHash<QString, bool> FDirs;
};

class TVXFrames;

// What VXFindMovedItems did: items given their new paths, items still missing and the first few
// names of those.
struct TVXMoveReport {
    int Found = 0;
    int Missing = 0;
    QStringList Names; // distinct file names, at most NamesShown + 1 (more than shown)
    // The first pictures found, each "name (where)": the folder relative to the project's, or
    // whole outside it; at most NamesShown + 1 (more than shown).
    QStringList FoundNames;
    static constexpr int NamesShown = 3;
    // "a.png (assets), b.png (../art) ほか" for a message line.
    QString FoundList() const;
};

// Every item of the frames whose file is missing at its path is looked for from the project's
// folder (TVXRelocator) and given the path where it was found.
TVXMoveReport VXFindMovedItems(const TVXFrames& frames, const QString& projectPath);

// For each old path, the file below the folder (links to folders are not followed) that best
// stands for it: a file of the same name whose path ends in the longest tail of the old path;
// among several, the one whose folder shares most elements with the old path's, then the first
// by path. Empty where no file of that name is there.
QStringList VXRelinkSearch(const QStringList& oldPaths, const QString& folder);
