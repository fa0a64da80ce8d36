/*
 * Holds a document's frames and their items, finds both by id, and reports changes to them through
 * one Changed signal. The primitives alter the frames first and call Emit last; Emit marks the id
 * maps stale before any slot runs, and the next look-up rebuilds them. The primitives record no
 * history themselves: Push puts a TVXStep on the undo stack, and the stack then drives the step's
 * redo and undo. Pictures are not part of an item's saved state, so an item that comes back
 * without one has it read again from its path.
 */
#include "VXDocument.h"

#include "VXPicBudget.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Extracts from the last row backwards, so each extraction takes the frame's last item and moves
// no others, while the result keeps the frame's order. With 5 items and from = 3, row 4 goes to
// tail[1], then row 3 to tail[0]. Here from must not exceed the count, or the vector's size would
// wrap to a huge number.
TVXOwnedItems TakeTail(TVXList& frame, qsizetype from) {
    TVXOwnedItems tail(size_t(frame.Count() - from));
    for (qsizetype i = frame.Count() - 1; i >= from; --i)
        tail[size_t(i - from)] = frame.Extract(i);
    return tail;
}

} // namespace

// The picture itself is not copied, only the path and the settings, so going back to a state in
// which the item is visible can mean reading the file again (see ApplyState).
TVXItemState TVXItemState::Of(const TVXItem& item) {
    TVXItemState s;
    s.Path = item.Path;
    s.Visible = item.Visible;
    s.Trans = item.Trans;
    s.TrColor = item.TrColor;
    s.PosX = item.PosX;
    s.PosY = item.PosY;
    s.Memo1 = item.Memo1;
    s.Memo2 = item.Memo2;
    s.Memo3 = item.Memo3;
    return s;
}

TVXDocument::TVXDocument(QObject* parent) : QObject(parent) {
    // QUndoStack accepts a limit only while it is empty, so this comes before any step can be
    // pushed.
    FHistory.setUndoLimit(HistoryLimit);
    connect(&FHistory, &QUndoStack::indexChanged, this, [this] { emit HistoryChanged(); });
    connect(&FHistory, &QUndoStack::cleanChanged, this, [this](bool clean) {
        emit HistoryChanged();
        emit ModifiedChanged(!clean);
    });
}

TVXDocument::~TVXDocument() {
    // The steps free what they hold; nothing may be told about it.
    FHistory.blockSignals(true);
    // Cleared in the destructor's body, while all the members are still alive: a step holds a
    // reference to this document.
    FHistory.clear();
}

// ---------------------------------------------------------------------------- look-ups

void TVXDocument::UpdateFrameRows() const {
    // Comparing the sizes also notices frames added or removed without a call to Emit. A change
    // that keeps the count is caught by the id check in FrameRow.
    if (!FFrameRowsStale && FFrameRows.size() == FFrames.Count()) return;
    FFrameRows.clear();
    const auto frames = FFrames.List();
    FFrameRows.reserve(qsizetype(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i)
        FFrameRows.insert(frames[i]->Id, int(i));
    FFrameRowsStale = false;
}

int TVXDocument::FrameRow(TVXFrameId frame) const {
    if (frame == 0) return -1;
    // The first pass may use an old map. If the row it gives holds another frame, the map is
    // marked stale and the second pass looks again in a rebuilt one. Two passes are enough, since
    // nothing changes between the rebuild and the check.
    for (int pass = 0; pass < 2; ++pass) {
        UpdateFrameRows();
        const auto it = FFrameRows.constFind(frame);
        if (it == FFrameRows.cend()) return -1;
        if (*it < FFrames.Count() && FFrames.Frames(*it)->Id == frame) return *it;
        FFrameRowsStale = true;
    }
    return -1;
}

TVXList* TVXDocument::Frame(TVXFrameId frame) const {
    const int row = FrameRow(frame);
    return row < 0 ? nullptr : FFrames.Frames(row);
}

// The items are counted on each call, at the cost of one step per frame, and the total is compared
// with the one the map was built for. A full walk over the items follows only when the totals
// differ or Emit has marked the map stale.
void TVXDocument::UpdateWhere() const {
    qsizetype items = 0;
    for (const TVXList* frame : FFrames.List())
        items += frame->Count();
    if (!FWhereStale && items == FWhereItems) return;
    FWhere.clear();
    FWhere.reserve(items);
    const auto frames = FFrames.List();
    for (size_t f = 0; f < frames.size(); ++f) {
        const auto list = frames[f]->List();
        for (size_t i = 0; i < list.size(); ++i)
            FWhere.insert(list[i]->Id, TVXWhere{int(f), int(i)});
    }
    FWhereItems = items;
    FWhereStale = false;
}

// Sets frameIndex and itemIndex only when it returns true. Id 0 stands for no item and is never
// looked up.
bool TVXDocument::FindItemOwner(TVXItemId item, int& frameIndex, int& itemIndex) const {
    if (item == 0) return false;
    for (int pass = 0; pass < 2; ++pass) {
        UpdateWhere();
        const auto it = FWhere.constFind(item);
        if (it == FWhere.cend()) return false;
        // The place is checked: frames changed in place past the primitives make it stale.
        if (it->Frame < FFrames.Count()) {
            const TVXList* frame = FFrames.Frames(it->Frame);
            if (it->Row < frame->Count() && frame->Items(it->Row)->Id == item) {
                frameIndex = it->Frame;
                itemIndex = it->Row;
                return true;
            }
        }
        FWhereStale = true;
    }
    return false;
}

TVXItem* TVXDocument::FindItem(TVXItemId item) const {
    int f = 0, i = 0;
    if (!FindItemOwner(item, f, i)) return nullptr;
    return FFrames.Frames(f)->Items(i);
}

// The row is only a hint that saves the map look-up. It counts only if the item there has the
// wanted id; otherwise, or with a null frame or row -1, the item is searched for by id in all
// frames.
TVXItem* TVXDocument::ItemAt(const TVXList* frame, int row, TVXItemId id) const {
    if (frame && row >= 0 && row < frame->Count()) {
        TVXItem* item = frame->Items(row);
        if (item->Id == id) return item;
    }
    return FindItem(id);
}

// Gives the ascending rows without repeats that TakeItems needs. In a frame of 5 items, {4, 1, 4,
// 7, -1} becomes {1, 4}. The sort must come before std::unique, which removes only neighbouring
// duplicates.
TVXRows TVXDocument::ValidRows(const TVXList* frame, const TVXRows& rows) const {
    TVXRows valid;
    if (frame == nullptr) return valid;
    const qsizetype count = frame->Count();
    valid.reserve(rows.size());
    for (int row : rows)
        if (row >= 0 && row < count) valid.push_back(row);
    if (!std::is_sorted(valid.begin(), valid.end())) std::sort(valid.begin(), valid.end());
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
    return valid;
}

// ---------------------------------------------------------------------------- primitives

void TVXDocument::Emit(TVXChange change) {
    if (change.Kind == TVXChangeKind::Frames || change.Kind == TVXChangeKind::Items ||
        change.Kind == TVXChangeKind::Replaced) {
        // Marked before the signal goes out, so that a slot looking up an id already gets the new
        // places. A change within a frame moves no frame, so the frame map stays valid for Items.
        FWhereStale = true;
        if (change.Kind != TVXChangeKind::Items) FFrameRowsStale = true;
    }
    emit Changed(change);
}

void TVXDocument::Revive(TVXItem& item) {
    // An item whose picture a step let go of reads it again when it comes back.
    if (!item.Visible || !item.Picture.IsEmpty()) return;
    // The state is saved while Visible is still true. Setting the item to hidden then makes
    // ApplyState see a difference, which is what sends it down the path that reads the picture.
    const TVXItemState state = TVXItemState::Of(item);
    item.Visible = false;
    ApplyState(item, state);
}

void TVXDocument::ApplyState(TVXItem& item, const TVXItemState& state) {
    if (item.Path != state.Path) {
        item.SetPath(state.Path);
        // The old file's picture goes, also when the new file cannot be read.
        if (item.Visible) item.SetVisible(false);
    }
    // A picture read again brings its own transparency, which the state's overrides below.
    const bool reload = item.Visible != state.Visible;
    // Decided only after the path has been handled, because hiding the item there is what makes a
    // visible item with a new path count as one to read again.
    if (reload) {
        if (state.Visible) {
            item.Visible = true;
            if (FRoad) FRoad->ReadNow(item);
        } else {
            item.SetVisible(false);
        }
    }
    item.PosX = state.PosX;
    item.PosY = state.PosY;
    item.Memo1 = state.Memo1;
    item.Memo2 = state.Memo2;
    item.Memo3 = state.Memo3;
    // After a reload the setters run even if the fields already match, since the values must reach
    // the newly read picture. Otherwise an unchanged value costs no call.
    if (reload || item.Trans != state.Trans) item.SetTrans(state.Trans);
    if (reload || item.TrColor != state.TrColor) item.SetTrColor(state.TrColor);
    item.Visible = state.Visible; // also when the picture could not be read
}

// The rows must be ascending, without repeats and inside the frame. For {1, 3} in a frame of 5,
// the tail is old rows 1 to 4; 1 and 3 are taken, 2 and 4 go back, and the frame keeps 0, 2, 4.
// The items come back in the order of the rows, so PutItems with the same rows undoes this. The
// change names the rows as they were before the removal.
TVXOwnedItems TVXDocument::TakeItems(TVXFrameId frameId, const TVXRows& rows) {
    TVXOwnedItems taken;
    TVXList* frame = Frame(frameId);
    if (!frame || rows.empty()) return taken;
    // The tail from the first row is taken off and put back without the rows: one walk over
    // the frame however many rows go.
    const int from = rows.front();
    TVXOwnedItems tail = TakeTail(*frame, from);
    taken.reserve(rows.size());
    TVXChange change;
    change.Kind = TVXChangeKind::Items;
    change.Frame = frameId;
    change.Rows = rows;
    change.Recompose = true;
    size_t next = 0;
    for (size_t i = 0; i < tail.size(); ++i) {
        if (next < rows.size() && rows[next] == from + int(i)) {
            change.Items.push_back(tail[i]->Id);
            taken.push_back(std::move(tail[i]));
            ++next;
        } else {
            frame->Add(std::move(tail[i]));
        }
    }
    Emit(std::move(change));
    return taken;
}

void TVXDocument::PutItems(TVXFrameId frameId, const TVXRows& rows, TVXOwnedItems items,
                           bool quiet) {
    TVXList* frame = Frame(frameId);
    if (!frame || items.empty() || rows.size() != items.size()) return;
    const int from = rows.front();
    // Limited to the count, so that a first row past the end gives an empty tail and not a
    // negative size.
    TVXOwnedItems tail = TakeTail(*frame, std::min<qsizetype>(from, frame->Count()));
    TVXChange change;
    change.Kind = TVXChangeKind::Items;
    change.Frame = frameId;
    change.Rows = rows;
    bool visible = false;
    size_t held = 0, kept = 0;
    while (held < items.size() || kept < tail.size()) {
        // The rows are final places, so a held item goes in when the frame has grown to exactly
        // its row. Putting {1, 3} into A, C, E leaves A; at count 1 the first item goes in, then
        // C, at count 3 the second, then E. Once the tail is used up, the remaining items are
        // appended.
        if (held < items.size() && (rows[held] == frame->Count() || kept == tail.size())) {
            TVXItem& item = *items[held];
            visible = visible || item.Visible;
            Revive(item);
            change.Items.push_back(item.Id);
            frame->Add(std::move(items[held++]));
        } else {
            frame->Add(std::move(tail[kept++]));
        }
    }
    // Hidden items going in are never drawn: the draw list stays right without them.
    change.Recompose = visible || !quiet;
    Emit(std::move(change));
}

// The order lists old rows of the frame, not offsets, and must name each row from `from` to the
// end exactly once, as every item is moved out of the tail. With from = 2, {4, 2, 3} puts back
// tail[2], tail[0], tail[1].
void TVXDocument::ReorderItems(TVXFrameId frameId, int from, const std::vector<int>& order) {
    TVXList* frame = Frame(frameId);
    if (!frame || from < 0 || frame->Count() != from + qsizetype(order.size())) return;
    TVXOwnedItems tail = TakeTail(*frame, from);
    TVXChange change;
    change.Kind = TVXChangeKind::Items;
    change.Frame = frameId;
    change.Items.reserve(order.size());
    for (const int row : order) {
        change.Items.push_back(tail[size_t(row - from)]->Id);
        frame->Add(std::move(tail[size_t(row - from)]));
    }
    // Only the first and last row of the reordered range, not a list of all: from = 2 with three
    // items gives {2, 4}.
    if (!order.empty()) change.Rows = {from, from + int(order.size()) - 1};
    change.Recompose = true;
    Emit(std::move(change));
}

void TVXDocument::SetItemStates(TVXFrameId frame,
                                const std::vector<std::pair<TVXItemId, TVXItemState>>& states,
                                bool recompose, bool repaint) {
    TVXChange change;
    change.Kind = TVXChangeKind::ItemFields;
    change.Frame = frame;
    change.Items.reserve(states.size());
    for (const auto& [id, state] : states) {
        // An id that no longer exists is skipped and left out of the change, so Items names only
        // what was really set.
        if (TVXItem* item = FindItem(id)) {
            ApplyState(*item, state);
            change.Items.push_back(id);
        }
    }
    change.Recompose = recompose;
    change.Repaint = repaint;
    Emit(std::move(change));
}

void TVXDocument::PlaceItems(TVXFrameId frameId, const std::vector<TVXItemId>& items,
                             const TVXRows& rows,
                             const std::vector<std::pair<qint32, qint32>>& positions, bool live) {
    const TVXList* frame = Frame(frameId);
    TVXChange change;
    change.Kind = TVXChangeKind::ItemFields;
    change.Frame = frameId;
    // Repaint without Recompose is enough for a move: drawing reads each item's position at paint
    // time, so the draw list stays as it is.
    change.Repaint = true;
    change.Live = live;
    // A drag's steps name no items: nothing but the preview follows them.
    if (!live) change.Items = items;
    // The three lists run in parallel. Rows may be shorter or empty; the items beyond it get -1
    // and are found by id.
    for (size_t i = 0; i < items.size() && i < positions.size(); ++i) {
        if (TVXItem* item = ItemAt(frame, i < rows.size() ? rows[i] : -1, items[i])) {
            item->PosX = positions[i].first;
            item->PosY = positions[i].second;
        }
    }
    Emit(std::move(change));
}

void TVXDocument::ShowItems(TVXFrameId frameId, const TVXRows& rows, bool visible) {
    TVXList* frame = Frame(frameId);
    const TVXRows valid = ValidRows(frame, rows);
    if (valid.empty()) return;
    TVXChange change;
    change.Kind = TVXChangeKind::ItemFields;
    change.Frame = frameId;
    change.Recompose = true;
    std::vector<TVXItem*> again; // read again on the workers; their transparency stays
    for (int row : valid) {
        TVXItem* item = frame->Items(row);
        change.Items.push_back(item->Id);
        if (!visible) {
            item->SetVisible(false); // frees the picture
        } else if (item->Loaded || item->KeepTrans) {
            item->Visible = true;
            again.push_back(item);
        } else {
            // A first read takes the picture's own transparency.
            item->Visible = true;
            if (FRoad) FRoad->ReadNow(*item);
        }
    }
    // Handed over as one batch after the loop and before the change is sent, so these items
    // already count as visible when the slots run.
    if (!again.empty() && FRoad) FRoad->ReadLater(again);
    Emit(std::move(change));
}

// The ids may belong to different frames, so the change names no frame.
void TVXDocument::SetItemPaths(const std::vector<std::pair<TVXItemId, QString>>& paths) {
    TVXChange change;
    change.Kind = TVXChangeKind::ItemFields;
    change.Recompose = true;
    for (const auto& [id, path] : paths) {
        TVXItem* item = FindItem(id);
        if (!item) continue;
        change.Items.push_back(id);
        item->SetPath(path);
        // A hidden item only gets the new path; its file is read when it is shown.
        if (!item->Visible) continue;
        // The old file's picture goes, also when the new file cannot be read; the transparency
        // stays, except that an item never read before takes the new picture's own.
        item->Picture.Release();
        if (FRoad) FRoad->ReadNow(*item);
    }
    Emit(std::move(change));
}

// A row equal to the count appends. If the row is out of range, the frame is destroyed with the
// parameter that owns it.
void TVXDocument::PutFrame(int row, std::unique_ptr<TVXList> frame) {
    if (!frame || row < 0 || row > FFrames.Count()) return;
    // Kept because the owning pointer is empty after the move into FFrames, while the id and count
    // are still needed for the change.
    TVXList* put = frame.get();
    for (TVXItem* item : put->List())
        Revive(*item);
    FFrames.Insert(row, std::move(frame));
    TVXChange change;
    change.Kind = TVXChangeKind::Frames;
    change.Frame = put->Id;
    change.Rows = {row};
    change.Recompose = put->Count() > 0;
    Emit(std::move(change));
}

// The caller owns the frame that is returned; an unknown id gives null and sends no change.
std::unique_ptr<TVXList> TVXDocument::TakeFrame(TVXFrameId frameId) {
    const int row = FrameRow(frameId);
    if (row < 0) return nullptr;
    // Nothing may reach the frame once it is out: the current frame lets go of it first.
    if (FCurFrame == frameId) SetCurFrame(0);
    std::unique_ptr<TVXList> frame = FFrames.Extract(row);
    TVXChange change;
    change.Kind = TVXChangeKind::Frames;
    change.Frame = frameId;
    change.Rows = {row};
    change.Recompose = true;
    Emit(std::move(change));
    return frame;
}

void TVXDocument::MoveFrame(TVXFrameId frameId, int to) {
    const int row = FrameRow(frameId);
    if (row < 0 || to < 0 || to >= FFrames.Count() || row == to) return;
    FFrames.Move(row, to);
    TVXChange change;
    change.Kind = TVXChangeKind::Frames;
    change.Frame = frameId;
    // Old row first, then the new one, so the pair is not always ascending: moving row 3 to 1
    // gives {3, 1}.
    change.Rows = {row, to};
    change.Recompose = true;
    Emit(std::move(change));
}

void TVXDocument::SetFrameFields(TVXFrameId frameId, const QString& name, bool visible) {
    TVXList* frame = Frame(frameId);
    if (!frame) return;
    TVXChange change;
    change.Kind = TVXChangeKind::Frames;
    change.Frame = frameId;
    // Compared before the assignment below overwrites the old value. A new name alone does not
    // affect what is drawn.
    change.Recompose = frame->Visible != visible;
    frame->Name = name;
    frame->Visible = visible;
    Emit(std::move(change));
}

// FCurPtr and FCurFrame must change together, and an unknown id sets both to none. The change is
// sent even when the frame stays the same, so callers that want to avoid that compare first, as
// TVXStep does.
void TVXDocument::SetCurFrame(TVXFrameId frame) {
    FCurPtr = Frame(frame);
    if (!FCurPtr) frame = 0;
    TVXChange change;
    change.Kind = TVXChangeKind::Current;
    change.Previous = std::exchange(FCurFrame, frame);
    change.Frame = frame;
    Emit(std::move(change));
}

void TVXDocument::Replace(std::vector<std::unique_ptr<TVXList>> frames, bool read) {
    // Sent while the old frames still exist, so that listeners can let go of them. The history
    // goes next, as its steps belong to the old frames, and the current frame is reset before
    // Clear so that FCurPtr never points to a deleted one.
    emit AboutToReplace();
    ClearHistory();
    FCurFrame = 0;
    FCurPtr = nullptr;
    FFrames.Clear();
    for (auto& frame : frames)
        FFrames.Add(std::move(frame));
    // The first frame becomes current without a Current change of its own; the Replaced change
    // carries its id.
    FCurPtr = FFrames.Count() > 0 ? FFrames.Frames(0) : nullptr;
    FCurFrame = FCurPtr ? FCurPtr->Id : 0;
    TVXChange change;
    change.Kind = TVXChangeKind::Replaced;
    change.Frame = FCurFrame;
    change.Recompose = true;
    change.Repaint = true;
    change.Read = read;
    Emit(std::move(change));
}

void TVXDocument::PicturesChanged(bool recompose, bool repaint) {
    TVXChange change;
    change.Kind = TVXChangeKind::Pictures;
    change.Frame = FCurFrame;
    change.Recompose = recompose;
    change.Repaint = repaint;
    Emit(std::move(change));
}

// Only sends the signal: the current frame stays what it was.
void TVXDocument::Show(TVXFrameId frame, bool repaint, bool recompose) {
    TVXChange change;
    change.Kind = TVXChangeKind::Shown;
    change.Frame = frame;
    change.Repaint = repaint;
    change.Recompose = recompose;
    Emit(std::move(change));
}

// ---------------------------------------------------------------------------- history

void TVXDocument::Push(TVXStep* step) {
    // The stack calls redo() on the step at once and owns it from here on. It may delete the step
    // or older ones, so the loops below ask the stack for its steps and do not use the pointer
    // passed in.
    FHistory.push(step);
    // Pictures of items that only steps hold: the oldest steps let go of theirs first, past
    // their share of the one picture budget the decoded pictures are counted against.
    const qint64 limit = std::min(HistoryPictureBytes, VXPictureBudget() / 4);
    qint64 held = 0;
    const int count = FHistory.count();
    for (int i = 0; i < count; ++i)
        held += static_cast<const TVXStep*>(FHistory.command(i))->HeldBytes();
    // Index 0 is the oldest step. With a limit of 100 and steps holding 60, 50 and 30, the total
    // of 140 falls to 80 after the first, and the other two keep their pictures. The size is
    // subtracted before DropPictures, while it is still the amount that was counted.
    for (int i = 0; i < count && held > limit; ++i) {
        // QUndoStack hands out its commands as const only. The cast down relies on every command
        // in this stack being a TVXStep.
        auto* step = const_cast<TVXStep*>(static_cast<const TVXStep*>(FHistory.command(i)));
        held -= step->HeldBytes();
        step->DropPictures();
    }
}

void TVXDocument::Undo() {
    if (!FHistory.canUndo()) return;
    // Lets a step tell an undo or redo from its first run in Push; the old value returns on
    // leaving the scope, also after an exception.
    const QScopedValueRollback<bool> replaying(FReplaying, true);
    FHistory.undo();
}

void TVXDocument::Redo() {
    if (!FHistory.canRedo()) return;
    const QScopedValueRollback<bool> replaying(FReplaying, true);
    FHistory.redo();
}

void TVXDocument::ClearHistory() {
    // Items that only the steps hold go with them.
    FHistory.clear();
    // clear() keeps a mark of "modified" on a history without steps: the document as it
    // stands is the unmodified one all the same.
    FHistory.setClean();
}

// ---------------------------------------------------------------------------- TVXStep

TVXStep::TVXStep(TVXDocument& document, const QString& name, bool done)
    : QUndoCommand(name), D(document), FCurBefore(document.CurFrameId()), FSkipRedo(done) {}

// The first call comes from the push itself. A step whose work was already done skips Apply then,
// but still notes the current frame, which has to be read after Apply because that may change it.
// Later calls always apply.
void TVXStep::redo() {
    if (!FDone) {
        FDone = true;
        if (!FSkipRedo) Apply(true);
        FCurAfter = D.CurFrameId();
        return;
    }
    Apply(true);
    if (!D.Replaying()) return;
    // Compared first, since SetCurFrame sends a change even for the same frame. The rows follow
    // only once the right frame is current.
    if (D.CurFrameId() != FCurAfter) D.SetCurFrame(FCurAfter);
    if (FShowsRows) emit D.RowsRestored(FRowsAfter);
}

void TVXStep::undo() {
    // Applied before the current frame is restored, because that frame may exist again only after
    // the step has been undone.
    Apply(false);
    if (!D.Replaying()) return;
    if (D.CurFrameId() != FCurBefore) D.SetCurFrame(FCurBefore);
    if (FShowsRows) emit D.RowsRestored(FRowsBefore);
}
