#pragma once
// The steps of the document's history: every edit is one of these objects, which carries it out
// in redo() and takes it back in undo(), through the document's primitives alone. A step that
// takes items or frames out of the document keeps them, so nothing is freed while a step can
// bring it back; they are freed with the step.
//
// One exception to "the work is done in redo()": a step made after the fact (a drag, whose
// items moved with the mouse; items shown, whose first read decides their transparency) is
// pushed with `done`, and its first redo() does nothing.
#include "VXDocument.h"

#include <QUndoCommand>

#include <memory>
#include <utility>
#include <vector>

// Items put into a frame at rows (paste, new files) or taken out of it (delete, cut).
class TVXRowsEdit : public TVXStep {
public:
    // Insertion: the items go to the rows (ascending). Removal: items empty, the rows' items go.
    // quietPut: putting hidden items in leaves the draw list as it is (new files).
    TVXRowsEdit(TVXDocument& document, const QString& name, const TVXList& frame, TVXRows rows,
                TVXOwnedItems items, bool quietPut = false);
    qint64 HeldBytes() const override { return FHeldBytes; }
    void DropPictures() override;

protected:
    void Apply(bool forward) override;

private:
    const TVXFrameId FFrame;
    const bool FInsert, FQuietPut;
    const TVXRows FRows;
    TVXOwnedItems FHeld; // the items while they are out of the frame
    qint64 FHeldBytes = 0;
};

// The frame's rows from `from` on put in another order.
class TVXOrderEdit : public TVXStep {
public:
    // order[i]: the row whose item goes to row from + i.
    TVXOrderEdit(TVXDocument& document, const QString& name, const TVXList& frame, int from,
                 std::vector<int> order, TVXRows rowsBefore, TVXRows rowsAfter);

protected:
    void Apply(bool forward) override;

private:
    const TVXFrameId FFrame;
    const int FFrom;
    const std::vector<int> FOrder;
};

// Positions of items of one frame: a drag (done), nudges (repeated ones merge) or a typed
// position.
class TVXMoveEdit : public TVXStep {
public:
    using TPositions = std::vector<std::pair<qint32, qint32>>;
    TVXMoveEdit(TVXDocument& document, const QString& name, const TVXList& frame, TVXRows rows,
                TPositions before, TPositions after, bool nudge, bool done = false);
    int id() const override { return FNudge ? 1 : -1; }
    bool mergeWith(const QUndoCommand* other) override;

protected:
    void Apply(bool forward) override;

private:
    const TVXFrameId FFrame;
    const bool FNudge;
    std::vector<TVXItemId> FIds;
    TPositions FBefore, FAfter;
};

// Any fields of items of any frames.
class TVXFieldsEdit : public TVXStep {
public:
    struct TEntry {
        TVXItemId Item;
        TVXItemState Before, After;
    };
    // frame: the frame whose rows are selected again, or none.
    TVXFieldsEdit(TVXDocument& document, const QString& name, const TVXList* frame, TVXRows rows,
                  std::vector<TEntry> entries, bool recompose, bool repaint, bool done = false);

protected:
    void Apply(bool forward) override;

private:
    const TVXFrameId FFrame;
    const bool FRecompose, FRepaint;
    std::vector<TEntry> FEntries;
};

// A frame put into the frame set (a new frame) or taken out of it (with its items).
class TVXFrameEdit : public TVXStep {
public:
    // Insertion of `frame` at row, or removal of the frame at row when frame is null.
    TVXFrameEdit(TVXDocument& document, const QString& name, int row,
                 std::unique_ptr<TVXList> frame);
    qint64 HeldBytes() const override { return FHeldBytes; }
    void DropPictures() override;

protected:
    void Apply(bool forward) override;

private:
    void Take();
    void Put();

    const int FRow;
    const bool FInsert;
    const TVXFrameId FFrame;
    std::unique_ptr<TVXList> FHeld;
    qint64 FHeldBytes = 0;
};

// A frame's name, visibility or place in the frame set.
class TVXFrameFieldEdit : public TVXStep {
public:
    enum TWhat { Rename, Show, Move };
    // Rename: name; Show: visible; Move: the frame at row goes to row `to`.
    TVXFrameFieldEdit(TVXDocument& document, const QString& name, TWhat what, int row, int to,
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
