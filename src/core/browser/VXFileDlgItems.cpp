/*
 * Keeps two owning lists, one of files and one of directories; sorting and inserting move the
 * pointers, so an entry stays at its address. Files are appended, then ordered by a code that
 * holds both column and direction. Directories are placed by kind, ancestors in front, and an
 * entry's level follows from its kind and the ancestors before it. Access through Items is checked
 * and raises an error for an index out of range.
 */
#include "VXFileDlgItems.h"

#include "VXError.h"

#include <QCollator>

#include <algorithm>

// ---------------------------------------------------------------------------- TFDFileItems

int TFDFileItems::AddFile(const QString& ext, const QString& name, qint64 size,
                          qint32 time) noexcept {
    try {
        auto item = std::make_unique<TFDFileItem>();
        item->FileName = name;
        item->Ext = ext;
        item->Size = size;
        item->Time = time;
        FItems.push_back(std::move(item));
        return Count() - 1;
    } catch (...) {
        // The method is noexcept, so an exception that got out would end the program; -1 reports
        // the failure instead.
        return -1;
    }
}

// The low bit of code is the direction and the rest the column: 5 is column 2, descending. Other
// codes leave the order alone.
void TFDFileItems::SortBy(int code) {
    if (code < 0 || code > 7 || FItems.size() < 2) return;
    using TPtr = std::unique_ptr<TFDFileItem>;
    // "Comes first" is strictly before in the requested direction; equal keys keep their order,
    // which is what taking the first best entry again and again would give.
    const bool descending = code & 1;
    const auto sortBy = [&](auto key) {
        if (descending)
            std::stable_sort(FItems.begin(), FItems.end(),
                             [&](const TPtr& a, const TPtr& b) { return key(*b) < key(*a); });
        else
            std::stable_sort(FItems.begin(), FItems.end(),
                             [&](const TPtr& a, const TPtr& b) { return key(*a) < key(*b); });
    };
    switch (code / 2) {
    case fdcName:
        // Views compare by code unit without copying the strings, so "Z" comes before "a".
        sortBy([](const TFDFileItem& e) { return QStringView(e.FileName); });
        break;
    case fdcExt:
        sortBy([](const TFDFileItem& e) { return QStringView(e.Ext); });
        break;
    case fdcSize:
        sortBy([](const TFDFileItem& e) { return e.Size; });
        break;
    default:
        sortBy([](const TFDFileItem& e) { return e.Time; });
        break;
    }
}

TFDFileItem* TFDFileItems::Items(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return FItems[size_t(index)].get();
}

// ---------------------------------------------------------------------------- TFDDirItems

void TFDDirItems::Insert(int position, TFDDirKind kind, const QString& path) {
    if (position < 0 || position > Count()) RaiseListIndexError(position);
    auto item = std::make_unique<TFDDirItem>();
    item->DirKind = kind;
    item->Path = path;
    FItems.insert(FItems.begin() + position, std::move(item));
}

void TFDDirItems::AddSibling(const QString& path) {
    Insert(Count(), dkSibling, path);
}

void TFDDirItems::InsertAncestor(const QString& path) {
    // Each new ancestor goes above the earlier ones, so they are added from the nearest up to the
    // root.
    Insert(0, dkAncestor, path);
    ++AncestorCount;
}

void TFDDirItems::InsertChild(int index, const QString& path) {
    Insert(index + 1, dkChild, path);
}

// Only the stored path is given its trailing delimiter here; the argument must already end in one
// to match.
int TFDDirItems::IndexOfPath(const QString& path) const {
    for (int i = 0; i < Count(); ++i)
        if (IncludeTrailingPathDelimiterW(FItems[size_t(i)]->Path, Style) == path) return i;
    return -1;
}

// With two ancestors in front, they are at levels 0 and 1, siblings at 2 and children at 3.
int TFDDirItems::LevelOf(int index) const {
    switch (Items(index)->DirKind) {
    case dkAncestor:
        return index;
    case dkChild:
        return (AncestorCount & 0xFF) + 1;
    default:
        break;
    }
    int n = 0;
    while (n < Count() - 1 && FItems[size_t(n)]->DirKind == dkAncestor)
        ++n;
    return n;
}

// Compares paths and ignores kinds, so it belongs before ancestors or children are inserted:
// LevelOf needs the ancestors in front.
void TFDDirItems::SortByPath() {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(FItems.begin(), FItems.end(),
              [&](const auto& a, const auto& b) { return collator.compare(a->Path, b->Path) < 0; });
}

void TFDDirItems::Clear() {
    AncestorCount = 0;
    FItems.clear();
}

TFDDirItem* TFDDirItems::Items(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return FItems[size_t(index)].get();
}
