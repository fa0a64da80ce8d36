#pragma once
// The document: picture items, frames (stacks of items) and the frame set.
#include "VXOwnedList.h"
#include "VXPicture.h"

#include <QString>

#include <memory>
#include <vector>

// An item's or a frame's serial number: unique in the process and never reused, so that whatever
// remembers one (a search hit, an undo step) never takes a later item for it. 0 is none.
using TVXItemId = quint64;
using TVXFrameId = quint64;
TVXItemId VXNextItemId();

class TVXItem {
public:
    TVXItem() = default;
    TVXItem(const TVXItem&) = delete;
    TVXItem& operator=(const TVXItem&) = delete;

    void SetPath(const QString& path);
    void SetVisible(bool value);
    // Reads the picture now, on this thread (tests, the export); the session reads them on workers.
    void LoadPicture();
    // Takes a decoded picture of its file. Only the item's first load takes the picture's own
    // transparency (unless the project gave the item its own); later ones keep the item's. False
    // when memory ran out for the drawable, which leaves the item as a failed load does.
    bool ApplyPicture(TVXPicSourcePtr source);
    // A load that failed: no picture, hidden, the picture's values cleared.
    void FailPicture();
    void SetTrans(bool value);
    void SetTrColor(TVXColor color);
    void Assign(const TVXItem& source);
    void DrawTo(QPainter& canvas) const;

    const TVXItemId Id = VXNextItemId(); // a copy made by Assign keeps its own
    QString FileName;
    QString Path;
    QString Dir;
    QString NameAsRead; // a relative "Name" of the project, written back while Path is still there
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
    bool Pending = false;     // a read of the picture is under way; nothing new is drawn until then
    bool KeepTrans = false;   // set by the project: its first load keeps Trans
    bool KeepTrColor = false; // and TrColor
    QString Memo1;
    QString Memo2;
    QString Memo3;
};

// A frame: an ordered stack of owned items (index 0 at the bottom). Extract and TakeAll hand
// items over without freeing them; ClearItems, DeleteItem and the destructor free them.
class TVXList : public TVXOwnedList<TVXItem> {
public:
    // The item at index; throws EVXError outside 0 .. Count() - 1.
    TVXItem* Items(qsizetype index) const { return At(index); }
    // Removes every item without freeing it: the caller takes them over.
    [[nodiscard]] std::vector<std::unique_ptr<TVXItem>> TakeAll() { return ExtractAll(); }
    void ClearItems() { FreeAll(); }
    void DeleteItem(qsizetype index) { FreeAt(index); } // out of range: nothing

    const TVXFrameId Id = VXNextItemId();
    QString Name;
    bool Visible = false;
};

// The frame set: an ordered list of owned frames (index 0 at the bottom of the preview).
class TVXFrames : public TVXOwnedList<TVXList> {
public:
    // The frame at index; throws EVXError outside 0 .. Count() - 1.
    TVXList* Frames(qsizetype index) const { return At(index); }
    // A new named, visible frame: appended when the index is outside 0 .. Count() - 1, otherwise
    // inserted directly after the frame at the index.
    TVXList* AddFrame(qsizetype index);
    QString NewFrameName() const;
    qsizetype IndexOfName(const QString& name) const;
    void DeleteFrame(qsizetype index) { FreeAt(index); } // out of range: nothing
    void Clear() { FreeAll(); }
    // Removes every frame without freeing it: the caller takes them over.
    [[nodiscard]] std::vector<std::unique_ptr<TVXList>> TakeAll() { return ExtractAll(); }
};

// Appends a hidden, unloaded item for an existing file; -1 (and nothing added) otherwise, and for
// a path with escaped bytes (VXFileNames.h), which a project cannot store.
qsizetype AddPictureItem(TVXList* frame, const QString& path);
