#pragma once
// The document: picture items, frames (stacks of items) and the frame set.
#include "VXPicture.h"

#include <QString>

#include <vector>

class TVXItem {
public:
    TVXItem() = default;
    TVXItem(const TVXItem&) = delete;
    TVXItem& operator=(const TVXItem&) = delete;

    void SetPath(const QString& path);
    void SetVisible(bool value);
    void LoadPicture();
    void SetTrans(bool value);
    void SetTrColor(TVXColor color);
    void Assign(const TVXItem& source);
    void DrawTo(QPainter& canvas) const;

    QString FileName;
    QString Path;
    QString Dir;
    bool Visible = false;
    bool Trans = false;
    TVXColor TrColor = 0;
    TVXColor OrgTrColor = 0;
    qint32 PosX = 0;
    qint32 PosY = 0;
    qint32 Width = 0;
    qint32 Height = 0;
    TVXPicture Picture;
    TVXPicKind PicKind = pkNone;
    bool Loaded = false;
    QString Memo1;
    QString Memo2;
    QString Memo3;
};

// A frame: an ordered stack of owned items (index 0 at the bottom). The plain list operations
// (Add, Insert, Extract, Move, Clear) free nothing; ClearItems, DeleteItem and the destructor do.
class TVXList {
public:
    TVXList() = default;
    ~TVXList();
    TVXList(const TVXList&) = delete;
    TVXList& operator=(const TVXList&) = delete;

    qsizetype Count() const { return qsizetype(FItems.size()); }
    TVXItem* Items(qsizetype index) const; // throws EVXError outside 0 .. Count() - 1
    qsizetype IndexOf(const TVXItem* item) const;
    qsizetype Add(TVXItem* item);
    void Insert(qsizetype index, TVXItem* item);
    TVXItem* Extract(qsizetype index); // removes without freeing
    void Move(qsizetype from, qsizetype to);
    void Clear() { FItems.clear(); }   // frees nothing
    void ClearItems();
    void DeleteItem(qsizetype index);
    const std::vector<TVXItem*>& List() const { return FItems; }

    QString Name;
    bool Visible = false;

private:
    std::vector<TVXItem*> FItems;
};

// The frame set: an ordered list of owned frames (index 0 at the bottom of the preview).
class TVXFrames {
public:
    TVXFrames() = default;
    ~TVXFrames();
    TVXFrames(const TVXFrames&) = delete;
    TVXFrames& operator=(const TVXFrames&) = delete;

    qsizetype Count() const { return qsizetype(FFrames.size()); }
    TVXList* Frames(qsizetype index) const; // throws EVXError outside 0 .. Count() - 1
    qsizetype IndexOf(const TVXList* frame) const;
    TVXList* AddFrame(qsizetype index);
    QString NewFrameName() const;
    qsizetype IndexOfName(const QString& name) const;
    void DeleteFrame(qsizetype index);
    void Clear();
    qsizetype Add(TVXList* frame); // appends as it is (no name given)
    TVXList* Extract(qsizetype index); // removes without freeing
    void Move(qsizetype from, qsizetype to);
    const std::vector<TVXList*>& List() const { return FFrames; }

private:
    std::vector<TVXList*> FFrames;
};

// Appends a hidden, unloaded item for an existing file; -1 (and nothing added) otherwise.
qsizetype AddPictureItem(TVXList* frame, const QString& path);
