#pragma once
// The steps of the session's history: every change of the document is one of these objects,
// which carries it out (redo) and takes it back (undo). A step that takes items or frames out of
// the document keeps them, so nothing is freed while a step can bring it back; they are freed
// with the step. Only the session makes them (VXSession.cpp, VXSessionItems.cpp).
#include "VXSession.h"

#include <QUndoCommand>

#include <memory>
#include <utility>
#include <vector>

using TVXOwnedItems = std::vector<std::unique_ptr<TVXItem>>;

// What an item's fields are, as a step restores them: what the project file holds of it.
struct TVXItemState {
    QString Path;
    bool Visible = false;
    bool Trans = false;
    TVXColor TrColor = 0;
    qint32 PosX = 0;
    qint32 PosY = 0;
    QString Memo1, Memo2, Memo3;

    static TVXItemState Of(const TVXItem& item);
    bool operator==(const TVXItemState&) const = default;
    // Gives the item these fields; a picture is read again when the item becomes visible or a
    // visible item changes its file.
    void ApplyTo(TVXItem& item, TVXSession& session) const;
};

// Takes the items from row `from` to the end off the frame, in row order, without freeing them.
TVXOwnedItems VXTakeTail(TVXList& frame, qsizetype from);

class TVXEdit : public QUndoCommand {
public:
    TVXEdit(TVXSession& session, const QString& name);
    void redo() final;
    void undo() final;
    // Bytes of pictures that only this step keeps alive, and letting go of them (items that
    // come back read their pictures again).
    virtual qint64 HeldBytes() const { return 0; }
    virtual void DropPictures() {}

protected:
    // Carries the step out (forward) or takes it back.
    virtual void Apply(bool forward) = 0;
    TVXFrames& Frames() const { return S.FFrames; }
    TVXList* Frame(TVXFrameId id) const;
    TVXList*& CurFrame() const { return S.FCurFrame; }
    void Touched(const TVXChange& change) const { S.Touched(change); }
    void SelectFrame(TVXList* frame) const { S.SelectFrame(frame); }
    // The item with the id, found first on the row where the step left it.
    TVXItem* ItemAt(const TVXList* frame, int row, TVXItemId id) const;

    TVXSession& S;
    // The rows of the current frame that the step touched, before and after it: an undo or a
    // redo selects them again (item steps only).
    bool FShowsRows = false;
    TVXRows FRowsBefore, FRowsAfter;
    TVXFrameId FCurBefore = 0, FCurAfter = 0;

private:
    bool FDone = false;
};

// Items put into a frame at rows (paste, new files) or taken out of it (delete, cut).
class TVXRowsEdit : public TVXEdit {
public:
    // Insertion: the items go to the rows (ascending). Removal: items empty, the rows' items go.
    // quietPut: putting hidden items in leaves the draw list as it is (new files).
    TVXRowsEdit(TVXSession& session, const QString& name, TVXList& frame, TVXRows rows,
                TVXOwnedItems items, bool quietPut = false);
    qint64 HeldBytes() const override { return FHeldBytes; }
    void DropPictures() override;

protected:
    void Apply(bool forward) override;

private:
    void Take();
    void Put();

    const TVXFrameId FFrame;
    const bool FInsert, FQuietPut;
    const TVXRows FRows;
    std::vector<TVXItemId> FIds;
    TVXOwnedItems FHeld; // the items while they are out of the frame
    qint64 FHeldBytes = 0;
    bool FVisibleMoved = true; // a visible item went in at the last Put
};

// The frame's rows from `from` on put in another order.
class TVXOrderEdit : public TVXEdit {
public:
    // order[i]: the row whose item goes to row from + i.
    TVXOrderEdit(TVXSession& session, const QString& name, TVXList& frame, int from,
                 std::vector<int> order, TVXRows rowsBefore, TVXRows rowsAfter);

protected:
    void Apply(bool forward) override;

private:
    const TVXFrameId FFrame;
    const int FFrom;
    const std::vector<int> FOrder;
};

// Positions of items of one frame: a drag, nudges (repeated ones merge) or a typed position.
class TVXMoveEdit : public TVXEdit {
public:
    using TPositions = std::vector<std::pair<qint32, qint32>>;
    // The items already stand at `after`.
    TVXMoveEdit(TVXSession& session, const QString& name, TVXList& frame, TVXRows rows,
                TPositions before, bool nudge);
    int id() const override { return FNudge ? 1 : -1; }
    bool mergeWith(const QUndoCommand* other) override;

protected:
    void Apply(bool forward) override;

private:
    const TVXFrameId FFrame;
    const bool FNudge;
    bool FPending = true; // the items stand at FAfter already: the first redo only tells so
    std::vector<TVXItemId> FIds;
    TPositions FBefore, FAfter;
};

// Any fields of items of any frames; the items already have the new ones.
class TVXFieldsEdit : public TVXEdit {
public:
    struct TEntry {
        TVXItemId Item;
        TVXItemState Before, After;
    };
    // frame: the frame whose rows are selected again, or none.
    TVXFieldsEdit(TVXSession& session, const QString& name, const TVXList* frame, TVXRows rows,
                  std::vector<TEntry> entries, bool recompose, bool repaint = true);

protected:
    void Apply(bool forward) override;

private:
    const TVXFrameId FFrame;
    const bool FRecompose, FRepaint;
    std::vector<TEntry> FEntries;
};

// A frame put into the frame set (a new frame) or taken out of it (with its items).
class TVXFrameEdit : public TVXEdit {
public:
    // Insertion of `frame` at row, or removal of the frame at row when frame is null.
    TVXFrameEdit(TVXSession& session, const QString& name, int row, std::unique_ptr<TVXList> frame);
    qint64 HeldBytes() const override { return FHeldBytes; }
    void DropPictures() override;

protected:
    void Apply(bool forward) override;

private:
    void Take();
    void Put();

    const int FRow;
    const bool FInsert;
    std::unique_ptr<TVXList> FHeld;
    qint64 FHeldBytes = 0;
};

// A frame's name, visibility or place in the frame set.
class TVXFrameFieldEdit : public TVXEdit {
public:
    enum TWhat { Rename, Show, Move };
    // Rename: name; Show: visible; Move: the frame at row goes to row `to`.
    TVXFrameFieldEdit(TVXSession& session, const QString& name, TWhat what, int row, int to,
                      const QString& newName, bool visible);

protected:
    void Apply(bool forward) override;

private:
    const TWhat FWhat;
    const int FRow, FTo;
    const TVXFrameId FFrame;
    QString FNames[2];
    bool FVisible[2] = {false, false};
};
