#pragma once
// The file browser's entries: the files of the current folder with their column sort, the rows of
// the folder list drawn as a small tree around the current folder, and the drives.
#include "FileUtilsW.h"

#include <QIcon>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class TFDFileItem {
public:
    QString FileName; // as listed, without folder
    QString Ext;      // lower-cased last extension with its dot, or empty
    qint64 Size = 0;
    qint32 Time = 0; // local last-write time in the packed DOS form (see VXFileDlgText.h)
    QIcon Icon;      // empty until the row is first drawn
};

// Order codes of SortBy: 2 x column + direction (0 ascending, 1 descending).
enum TFDSortColumn { fdcName = 0, fdcExt = 1, fdcSize = 2, fdcTime = 3 };

class TFDFileItems {
public:
    // Appends an entry with an empty icon; -1 when it could not be added.
    int AddFile(const QString& ext, const QString& name, qint64 size, qint32 time) noexcept;
    // Stable sort by the order code; codes outside 0..7 leave the order as it is. Names and
    // extensions compare by UTF-16 code unit, times as signed numbers.
    void SortBy(int code);
    void Clear() { FItems.clear(); }

    int Count() const { return int(FItems.size()); }
    TFDFileItem* Items(int index) const; // throws EVXError outside 0 .. Count() - 1

private:
    std::vector<std::unique_ptr<TFDFileItem>> FItems;
};

enum TFDDirKind : quint8 { dkSibling = 0, dkAncestor = 1, dkChild = 2 };

class TFDDirItem {
public:
    TFDDirKind DirKind = dkSibling;
    QString Path; // ends in a separator
};

class TFDDirItems {
public:
    explicit TFDDirItems(TVXPathStyle style = NativePathStyle) : Style(style) {}

    void AddSibling(const QString& path);
    void InsertAncestor(const QString& path);         // at the top; counts in AncestorCount
    void InsertChild(int index, const QString& path); // at index + 1
    // The first row whose path (with a trailing separator) equals path exactly; -1 when none.
    int IndexOfPath(const QString& path) const;
    // Indentation steps of a row: ancestors by their index, siblings one below the ancestors at
    // the top, children one below the siblings.
    int LevelOf(int index) const;
    // Sorts every row by path with the user's collation, letter case ignored.
    void SortByPath();
    void Clear();

    int Count() const { return int(FItems.size()); }
    TFDDirItem* Items(int index) const; // throws EVXError outside 0 .. Count() - 1

    const TVXPathStyle Style;
    qint32 AncestorCount = 0;

private:
    void Insert(int position, TFDDirKind kind, const QString& path);

    std::vector<std::unique_ptr<TFDDirItem>> FItems;
};

class TFDDriveItem {
public:
    QString DisplayName; // at most 260 characters
    QIcon Icon;
};
