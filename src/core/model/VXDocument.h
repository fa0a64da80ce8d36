#pragma once
// The document: the frames with their items, the current frame and the history of edits. It
// changes only through the primitives below, and each primitive tells what it changed in exactly
// one Changed event, which every view follows. The steps of the history (VXDocumentEdits.h) are
// made of these primitives too.
#include "VXPicItems.h"

#include <QHash>
#include <QObject>
#include <QUndoCommand>
#include <QUndoStack>

#include <memory>
#include <utility>
#include <vector>

// Rows of a frame's item list, ascending and distinct.
using TVXRows = std::vector<int>;
using TVXOwnedItems = std::vector<std::unique_ptr<TVXItem>>;

// What a change of the document touched.
enum class TVXChangeKind : quint8 {
    Frames,     // frames put in, taken out, moved, renamed, shown or hidden
    Items,      // items put into or taken out of one frame, or reordered there
    ItemFields, // fields of items (positions, memos, visibility, transparency, paths)
    Current,    // another frame became current (Frame: the new one, Previous: the one before)
    Pictures,   // pictures came in for items: no edit, the document reads differently
    Replaced,   // the whole document was replaced (New, Open)
    Shown,      // nothing changed: the views show the frames (Frame 0) or a frame's items again
};

struct TVXChange {
    TVXChangeKind Kind = TVXChangeKind::Items;
    TVXFrameId Frame = 0;         // the frame concerned; 0 for changes of the whole frame set
    TVXFrameId Previous = 0;      // Current: the frame current before
    std::vector<TVXItemId> Items; // the items put in, taken out, reordered or changed
    // The rows that moved: of Frame's items put in or taken out; of a reorder, the first and the
    // last row of the tail put in another order; of a frame put in, taken out (its row) or moved
    // (from, to).
    TVXRows Rows;
    bool Recompose = false; // the preview's draw list must be built again
    bool Repaint = false;   // the preview must be painted again (positions, colours)
    bool Live = false;      // a step of a drag: its step comes when the drag ends
    bool Read = false;      // Replaced by a project read from a file: its pictures come
    bool Edit() const {
        return Kind == TVXChangeKind::Frames || Kind == TVXChangeKind::Items ||
               Kind == TVXChangeKind::ItemFields;
    }
};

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
};

// Where the document's items get their pictures from: one road for every read.
class TVXPictureRoad {
public:
    virtual ~TVXPictureRoad() = default;
    // The item's picture, read before this returns (from the picture another holder of its file
    // keeps, when one does); a first load takes the picture's own transparency.
    virtual void ReadNow(TVXItem& item) = 0;
    // The visible items among these read their pictures again on workers, keeping their
    // transparency.
    virtual void ReadLater(const std::vector<TVXItem*>& items) = 0;
};

class TVXStep;

class TVXDocument : public QObject {
    Q_OBJECT
public:
    // The most steps the history keeps, and the bytes of pictures it keeps alive for items that
    // only a step holds (at most a quarter of the picture budget); past the second, the oldest
    // steps let go of their pictures first (they are read from their files again when such a
    // step is undone).
    static constexpr int HistoryLimit = 1000;
    static constexpr qint64 HistoryPictureBytes = qint64(512) << 20;

    explicit TVXDocument(QObject* parent = nullptr);
    ~TVXDocument() override;

    // ---- State, read only
    const TVXFrames& Frames() const { return FFrames; }
    TVXFrameId CurFrameId() const { return FCurFrame; }
    // None or a member of Frames.
    TVXList* CurFrame() const { return FCurPtr; }
    // The frame with this id, null when none; its row, -1 when none. Look-ups, not walks.
    TVXList* Frame(TVXFrameId frame) const;
    int FrameRow(TVXFrameId frame) const;
    // Where the item with this id stands now; false when no frame holds it (it was removed,
    // perhaps by a step that an undo brings back).
    bool FindItemOwner(TVXItemId item, int& frameIndex, int& itemIndex) const;
    TVXItem* FindItem(TVXItemId item) const;
    // The rows that name items of the frame, ascending and distinct.
    TVXRows ValidRows(const TVXList* frame, const TVXRows& rows) const;

    void SetPictureRoad(TVXPictureRoad* road) { FRoad = road; }
    TVXPictureRoad* PictureRoad() const { return FRoad; }

    // ---- Primitives: each emits one Changed. Frames are named by id; a frame no longer there
    // changes nothing.
    // Takes the items of the rows (valid, ascending) out of the frame, in row order.
    TVXOwnedItems TakeItems(TVXFrameId frame, const TVXRows& rows);
    // Puts the items in at the rows (ascending; each a row of the frame as it is after). Items
    // that come back without their picture read it again. quiet: hidden items going in leave
    // the draw list as it is.
    void PutItems(TVXFrameId frame, const TVXRows& rows, TVXOwnedItems items, bool quiet = false);
    // order[i]: the row whose item goes to row from + i.
    void ReorderItems(TVXFrameId frame, int from, const std::vector<int>& order);
    // Gives the items these fields; a picture is read when an item becomes visible or a
    // visible item changes its file, with the state's transparency over the picture's own.
    void SetItemStates(TVXFrameId frame,
                       const std::vector<std::pair<TVXItemId, TVXItemState>>& states,
                       bool recompose, bool repaint);
    // Positions of items of the frame by id (rows: where each stood last, a hint).
    void PlaceItems(TVXFrameId frame, const std::vector<TVXItemId>& items, const TVXRows& rows,
                    const std::vector<std::pair<qint32, qint32>>& positions, bool live = false);
    // Shows or hides the items of the rows: a first load reads the picture now (taking its own
    // transparency), items read before read their files again on workers.
    void ShowItems(TVXFrameId frame, const TVXRows& rows, bool visible);
    // New files for items of any frames; visible ones read their new pictures now.
    void SetItemPaths(const std::vector<std::pair<TVXItemId, QString>>& paths);
    void PutFrame(int row, std::unique_ptr<TVXList> frame);
    std::unique_ptr<TVXList> TakeFrame(TVXFrameId frame);
    void MoveFrame(TVXFrameId frame, int to);
    void SetFrameFields(TVXFrameId frame, const QString& name, bool visible);
    // The frame (a member of Frames) or none becomes current; Changed even when it already was.
    void SetCurFrame(TVXFrameId frame);
    // The frames replace the document's; the history starts empty and clean, the first frame
    // is current. AboutToReplace comes first, while the old document can still be read.
    void Replace(std::vector<std::unique_ptr<TVXList>> frames, bool read);
    // Pictures came in (recompose: some items hid, failing; repaint: the preview shows them).
    void PicturesChanged(bool recompose, bool repaint);
    // The views show the frame list (frame 0) or a frame's items again; the preview is painted
    // again (repaint) or composed again (recompose) too.
    void Show(TVXFrameId frame, bool repaint = false, bool recompose = false);

    // ---- History
    const QUndoStack& History() const { return FHistory; }
    bool CanUndo() const { return FHistory.canUndo(); }
    bool CanRedo() const { return FHistory.canRedo(); }
    QString UndoText() const { return FHistory.undoText(); }
    QString RedoText() const { return FHistory.redoText(); }
    // Pushes a step and carries it out (unless it was made after the fact), then holds the
    // pictures that only steps keep within their budget.
    void Push(TVXStep* step);
    // Takes back the last step (or does it again), makes its frame current and tells the rows
    // it touched (RowsRestored).
    void Undo();
    void Redo();
    bool Replaying() const { return FReplaying; }
    // Forgets every step: the document as it stands is the unmodified one.
    void ClearHistory();
    // True when the document differs from the one last opened, saved or cleared.
    bool IsModified() const { return !FHistory.isClean(); }
    // The document counts as modified until it is saved (a recovery copy put back, pictures
    // found again at open).
    void MarkModified() { FHistory.resetClean(); }
    void MarkSaved() { FHistory.setClean(); }

signals:
    void Changed(const TVXChange& change);
    // After an undo or a redo: the rows of the current frame that the step touched.
    void RowsRestored(const TVXRows& rows);
    void HistoryChanged();
    void ModifiedChanged(bool modified);
    void AboutToReplace();

private:
    void Emit(TVXChange change);
    void Revive(TVXItem& item);
    void ApplyState(TVXItem& item, const TVXItemState& state);
    TVXItem* ItemAt(const TVXList* frame, int row, TVXItemId id) const;
    void UpdateWhere() const;
    void UpdateFrameRows() const;

    TVXFrames FFrames;
    TVXFrameId FCurFrame = 0;
    TVXList* FCurPtr = nullptr; // the frame of FCurFrame: it stays in Frames while current
    TVXPictureRoad* FRoad = nullptr;
    QUndoStack FHistory;
    bool FReplaying = false;

    // Where each frame and item stands, built again after the structure changed (or when the
    // number of items shows that frames were filled from outside, as a project being read).
    struct TVXWhere {
        int Frame;
        int Row;
    };
    mutable QHash<TVXItemId, TVXWhere> FWhere;
    mutable bool FWhereStale = true;
    mutable qsizetype FWhereItems = -1;
    // The row of each frame: a walk over the frames, never over their items.
    mutable QHash<TVXFrameId, int> FFrameRows;
    mutable bool FFrameRowsStale = true;
};

// A step of the document's history: it does its work in redo() and takes it back in undo(),
// through the document's primitives alone (the steps are in VXDocumentEdits.h). A step made
// after the fact (`done`: the document already stands as the step leaves it) does nothing at its
// first redo().
class TVXStep : public QUndoCommand {
public:
    // done: the document already stands as the step leaves it.
    TVXStep(TVXDocument& document, const QString& name, bool done = false);
    void redo() final;
    void undo() final;
    // Bytes of pictures that only this step keeps alive, and letting go of them (items that
    // come back read their pictures again).
    virtual qint64 HeldBytes() const { return 0; }
    virtual void DropPictures() {}

protected:
    // Carries the step out (forward) or takes it back.
    virtual void Apply(bool forward) = 0;

    TVXDocument& D;
    // The rows of the current frame that the step touched, before and after it: an undo or a
    // redo selects them again (item steps only).
    bool FShowsRows = false;
    TVXRows FRowsBefore, FRowsAfter;
    TVXFrameId FCurBefore = 0, FCurAfter = 0;

private:
    bool FSkipRedo;
    bool FDone = false;
};
