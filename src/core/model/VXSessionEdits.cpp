/*
 * Carries out and takes back the steps of the undo history. A step's redo and undo both come down
 * to one Apply call with a direction, which changes the document and then reports a TVXChange
 * through Touched. Most steps remember frames and items by id and look them up again at each run,
 * because objects can leave the document and return; rows stay usable because the history replays
 * steps strictly in order. Steps that remove items or frames own them in FHeld until they go back
 * in, and can give up the decoded pictures meanwhile.
 */
#include "VXSessionEdits.h"

#include <algorithm>
#include <utility>

namespace {

// Pictures kept alive by items out of the document, as the history counts them.
qint64 PictureBytes(const TVXItem& item) {
    // Widening to qint64 comes before the multiplication, so large sizes don't overflow: 1000 x
    // 500 gives 2,000,000 bytes. The count is per item, so a picture shared by two items is
    // counted twice.
    return item.Picture.IsEmpty() ? 0 : qint64(item.Width) * item.Height * 4;
}

qint64 PictureBytes(const TVXOwnedItems& items) {
    qint64 sum = 0;
    for (const auto& item : items)
        sum += PictureBytes(*item);
    return sum;
}

// An item whose picture a step let go of reads it again when it comes back.
void Revive(TVXSession& session, TVXItem& item) {
    // A visible item with an empty picture is the mark that DropPicture leaves; hidden items and
    // those still holding a picture need no read. The state is saved first because the read can
    // replace the transparency.
    if (!item.Visible || !item.Picture.IsEmpty()) return;
    const TVXItemState state = TVXItemState::Of(item);
    session.ReadPictureNow(item);
    state.ApplyTo(item, session);
    item.Visible = state.Visible;
}

void DropPicture(TVXItem& item) {
    // The fields stay as they are: only the decoded picture goes.
    item.Picture.Release();
}

} // namespace

// ---------------------------------------------------------------------------- item state

TVXItemState TVXItemState::Of(const TVXItem& item) {
    // The picture is not part of the state, so two equal states don't tell whether a picture was
    // read again in between.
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

void TVXItemState::ApplyTo(TVXItem& item, TVXSession& session) const {
    // The path goes first so that a read below uses the right file. Hiding the item also forces
    // that read: going from one visible file to another, both states say visible, and only the
    // hiding makes them differ.
    if (item.Path != Path) {
        item.SetPath(Path);
        // The old file's picture goes, also when the new file cannot be read.
        if (item.Visible) item.SetVisible(false);
    }
    // A picture read again brings its own transparency, which the saved one overrides below.
    const bool reload = item.Visible != Visible;
    if (reload) {
        if (Visible)
            session.ReadPictureNow(item); // shares a picture another item of the file shows
        else
            item.SetVisible(false);
    }
    item.PosX = PosX;
    item.PosY = PosY;
    item.Memo1 = Memo1;
    item.Memo2 = Memo2;
    item.Memo3 = Memo3;
    if (reload || item.Trans != Trans) item.SetTrans(Trans);
    if (reload || item.TrColor != TrColor) item.SetTrColor(TrColor);
    item.Visible = Visible; // also when the picture could not be read
}

// Needs from between 0 and Count; from equal to Count gives an empty tail. Extracting from the end
// shifts no other items, and the slot i - from restores row order: with 5 items and from 3, row 4
// goes to slot 1, then row 3 to slot 0.
TVXOwnedItems VXTakeTail(TVXList& frame, qsizetype from) {
    TVXOwnedItems tail(size_t(frame.Count() - from));
    for (qsizetype i = frame.Count() - 1; i >= from; --i)
        tail[size_t(i - from)] = frame.Extract(i);
    return tail;
}

// ---------------------------------------------------------------------------- TVXEdit

TVXEdit::TVXEdit(TVXSession& session, const QString& name)
    : QUndoCommand(name), S(session), FCurBefore(session.FCurFrame ? session.FCurFrame->Id : 0) {}

// The first redo comes from pushing the step. The current frame is recorded only after Apply,
// since Apply may select another one; later redos go back to that frame when the session is
// replaying.
void TVXEdit::redo() {
    Apply(true);
    if (!FDone) {
        FDone = true;
        FCurAfter = S.FCurFrame ? S.FCurFrame->Id : 0;
        return;
    }
    if (!S.FReplaying) return;
    S.SelectFrameById(FCurAfter);
    if (FShowsRows) emit S.RowsRestored(FRowsAfter);
}

void TVXEdit::undo() {
    Apply(false);
    if (!S.FReplaying) return;
    // The frame is selected before the rows are announced, because the rows are meant for the
    // current frame.
    S.SelectFrameById(FCurBefore);
    if (FShowsRows) emit S.RowsRestored(FRowsBefore);
}

TVXList* TVXEdit::Frame(TVXFrameId id) const {
    const int row = S.FrameRow(id);
    return row < 0 ? nullptr : S.FFrames.Frames(row);
}

// The row is only a hint that the id confirms. A stale row costs a search through the session but
// cannot return the wrong item.
TVXItem* TVXEdit::ItemAt(const TVXList* frame, int row, TVXItemId id) const {
    if (frame && row >= 0 && row < frame->Count()) {
        TVXItem* item = frame->Items(row);
        if (item->Id == id) return item;
    }
    return S.FindItem(id);
}

// ---------------------------------------------------------------------------- rows

TVXRowsEdit::TVXRowsEdit(TVXSession& session, const QString& name, TVXList& frame, TVXRows rows,
                         TVXOwnedItems items, bool quietPut)
    : TVXEdit(session, name), FFrame(frame.Id), FInsert(!items.empty()), FQuietPut(quietPut),
      FRows(std::move(rows)),
      FHeld(std::move(items)) {
    // The ids are copied now because FHeld is empty while the items are in the frame. An insertion
    // must read them from FHeld, as the constructor's argument has already been moved from.
    FIds.reserve(FRows.size());
    if (FInsert) {
        for (const auto& item : FHeld)
            FIds.push_back(item->Id);
        FRowsAfter = FRows;
    } else {
        for (int row : FRows)
            FIds.push_back(frame.Items(row)->Id);
        FRowsBefore = FRows;
    }
    FShowsRows = true;
}

void TVXRowsEdit::Apply(bool forward) {
    // Redoing an insertion and undoing a removal both put items in; the other two cases take them
    // out. Put must run before the change is filled in, since it sets FVisibleMoved.
    const bool put = forward == FInsert;
    if (put) {
        Put();
    } else {
        Take();
    }
    TVXChange change;
    change.Kind = TVXChangeKind::Items;
    change.Frame = FFrame;
    change.Items = FIds;
    // Hidden items going in are never drawn: the draw list stays right without them.
    change.Recompose = !put || FVisibleMoved || !FQuietPut;
    Touched(change);
}

void TVXRowsEdit::Take() {
    TVXList* frame = Frame(FFrame);
    // Items already held mean that the step has been taken out before; a second pass would mix two
    // sets.
    if (!frame || FRows.empty() || !FHeld.empty()) return;
    const int from = FRows.front();
    TVXOwnedItems tail = VXTakeTail(*frame, from);
    FHeld.reserve(FRows.size());
    size_t next = 0; // the next row to take
    for (size_t i = 0; i < tail.size(); ++i) {
        // With rows {2, 4} in a frame of 6, the tail is rows 2 to 5: rows 2 and 4 are held, 3 and
        // 5 go back. The rows must be ascending without duplicates: with {2, 2} the second entry
        // would never match and block those after it.
        if (next < FRows.size() && FRows[next] == from + int(i)) {
            FHeld.push_back(std::move(tail[i]));
            ++next;
        } else {
            frame->Add(std::move(tail[i]));
        }
    }
    FHeldBytes = PictureBytes(FHeld);
}

void TVXRowsEdit::Put() {
    TVXList* frame = Frame(FFrame);
    if (!frame || FHeld.empty()) return;
    const int from = FRows.front();
    // The bound keeps the tail empty, not negative in size, if the frame is shorter than the first
    // row.
    TVXOwnedItems tail = VXTakeTail(*frame, std::min<qsizetype>(from, frame->Count()));
    FVisibleMoved = std::any_of(FHeld.begin(), FHeld.end(),
                                [](const std::unique_ptr<TVXItem>& item) { return item->Visible; });
    size_t held = 0, kept = 0;
    while (held < FHeld.size() || kept < tail.size()) {
        // Count is the row about to be filled. With rows {2, 4} and a frame of 4, the order from
        // row 2 on is held, kept, held, kept. Once the tail runs out, the remaining held items are
        // appended.
        if (held < FHeld.size() && (FRows[held] == frame->Count() || kept == tail.size())) {
            Revive(S, *FHeld[held]);
            frame->Add(std::move(FHeld[held++]));
        } else {
            frame->Add(std::move(tail[kept++]));
        }
    }
    // The moves leave null pointers behind; without the clear, the next Take would see a non-empty
    // FHeld and do nothing.
    FHeld.clear();
    FHeldBytes = 0;
}

void TVXRowsEdit::DropPictures() {
    for (auto& item : FHeld)
        DropPicture(*item);
    // The items themselves stay held, so the step can still bring them back; Put has Revive read
    // the visible ones' pictures.
    FHeldBytes = 0;
}

// ---------------------------------------------------------------------------- order

TVXOrderEdit::TVXOrderEdit(TVXSession& session, const QString& name, TVXList& frame, int from,
                           std::vector<int> order, TVXRows rowsBefore, TVXRows rowsAfter)
    : TVXEdit(session, name), FFrame(frame.Id), FFrom(from), FOrder(std::move(order)) {
    FRowsBefore = std::move(rowsBefore);
    FRowsAfter = std::move(rowsAfter);
    FShowsRows = true;
}

void TVXOrderEdit::Apply(bool forward) {
    TVXList* frame = Frame(FFrame);
    // The order covers the whole tail, so a frame of any other length is left alone.
    if (!frame || frame->Count() != FFrom + qsizetype(FOrder.size())) return;
    TVXOwnedItems tail = VXTakeTail(*frame, FFrom);
    std::vector<int> order(FOrder.size());
    if (forward) {
        order = FOrder;
    } else {
        // Undo needs the inverse order. With FFrom 2 and FOrder {3, 4, 2}, it becomes {4, 2, 3},
        // which sends each item back to its old row.
        for (size_t i = 0; i < FOrder.size(); ++i)
            order[size_t(FOrder[i] - FFrom)] = FFrom + int(i);
    }
    TVXChange change;
    change.Kind = TVXChangeKind::Items;
    change.Frame = FFrame;
    change.Items.reserve(order.size());
    for (int row : order) {
        // The id is read before the move empties the slot.
        change.Items.push_back(tail[size_t(row - FFrom)]->Id);
        frame->Add(std::move(tail[size_t(row - FFrom)]));
    }
    change.Recompose = true;
    Touched(change);
}

// ---------------------------------------------------------------------------- positions

TVXMoveEdit::TVXMoveEdit(TVXSession& session, const QString& name, TVXList& frame, TVXRows rows,
                         TPositions before, bool nudge)
    : TVXEdit(session, name), FFrame(frame.Id), FNudge(nudge), FBefore(std::move(before)) {
    // FIds, FAfter, FBefore and the rows run in parallel: index i means the same item in each.
    FIds.reserve(rows.size());
    FAfter.reserve(rows.size());
    for (int row : rows) {
        const TVXItem* item = frame.Items(row);
        FIds.push_back(item->Id);
        FAfter.emplace_back(item->PosX, item->PosY);
    }
    FRowsBefore = FRowsAfter = std::move(rows);
    FShowsRows = true;
}

bool TVXMoveEdit::mergeWith(const QUndoCommand* other) {
    const auto* next = dynamic_cast<const TVXMoveEdit*>(other);
    if (!next || !FNudge || !next->FNudge || next->FFrame != FFrame || next->FIds != FIds)
        return false;
    // FBefore stays that of the first nudge, so x going 0 to 1 and then 1 to 2 becomes one step
    // from 0 to 2.
    FAfter = next->FAfter;
    return true;
}

void TVXMoveEdit::Apply(bool forward) {
    const TVXList* frame = Frame(FFrame);
    const TPositions& to = forward ? FAfter : FBefore;
    // Only the first Apply skips writing positions; the change is reported either way.
    const bool placed = std::exchange(FPending, false); // the edit itself placed them
    for (size_t i = 0; i < FIds.size() && !placed; ++i) {
        if (TVXItem* item = ItemAt(frame, FRowsAfter[i], FIds[i])) {
            item->PosX = to[i].first;
            item->PosY = to[i].second;
        }
    }
    TVXChange change;
    change.Kind = TVXChangeKind::ItemFields;
    change.Frame = FFrame;
    change.Items = FIds;
    change.Repaint = true;
    Touched(change);
}

// ---------------------------------------------------------------------------- fields

TVXFieldsEdit::TVXFieldsEdit(TVXSession& session, const QString& name, const TVXList* frame,
                             TVXRows rows, std::vector<TEntry> entries, bool recompose,
                             bool repaint)
    : TVXEdit(session, name), FFrame(frame ? frame->Id : 0), FRecompose(recompose),
      FRepaint(repaint), FEntries(std::move(entries)) {
    // Without a frame, an undo or redo announces no rows.
    FShowsRows = frame != nullptr;
    FRowsBefore = FRowsAfter = std::move(rows);
}

void TVXFieldsEdit::Apply(bool forward) {
    TVXChange change;
    change.Kind = TVXChangeKind::ItemFields;
    change.Frame = FFrame;
    change.Items.reserve(FEntries.size());
    for (const TEntry& entry : FEntries) {
        // An item that can't be found is skipped and left out of the report. On the first redo the
        // items already match After, so ApplyTo has no picture to read.
        if (TVXItem* item = S.FindItem(entry.Item)) {
            (forward ? entry.After : entry.Before).ApplyTo(*item, S);
            change.Items.push_back(entry.Item);
        }
    }
    change.Recompose = FRecompose;
    change.Repaint = FRepaint;
    Touched(change);
}

// ---------------------------------------------------------------------------- frames

TVXFrameEdit::TVXFrameEdit(TVXSession& session, const QString& name, int row,
                           std::unique_ptr<TVXList> frame)
    : TVXEdit(session, name), FRow(row), FInsert(frame != nullptr), FHeld(std::move(frame)) {}

void TVXFrameEdit::Apply(bool forward) {
    if (forward == FInsert)
        Put();
    else
        Take();
}

void TVXFrameEdit::Take() {
    if (FHeld || FRow < 0 || FRow >= Frames().Count()) return;
    TVXList* frame = Frames().Frames(FRow);
    // Nothing may reach the frame once it is out: the current frame lets go of it first.
    if (CurFrame() == frame) CurFrame() = nullptr;
    FHeld = Frames().Extract(FRow);
    FHeldBytes = 0;
    for (const TVXItem* item : FHeld->List())
        FHeldBytes += PictureBytes(*item);
    TVXChange change;
    change.Kind = TVXChangeKind::Frames;
    change.Frame = FHeld->Id;
    change.Recompose = true;
    Touched(change);
    // The frame that moved up into the row, else the new last one.
    const qsizetype count = Frames().Count();
    SelectFrame(count == 0 ? nullptr : Frames().Frames(FRow < count ? FRow : count - 1));
}

void TVXFrameEdit::Put() {
    // FRow equal to Count is allowed and appends the frame.
    if (!FHeld || FRow < 0 || FRow > Frames().Count()) return;
    // FHeld is null after the insertion, so the plain pointer is kept for the report and the
    // selection.
    TVXList* frame = FHeld.get();
    for (TVXItem* item : frame->List())
        Revive(S, *item);
    Frames().Insert(FRow, std::move(FHeld));
    FHeldBytes = 0;
    TVXChange change;
    change.Kind = TVXChangeKind::Frames;
    change.Frame = frame->Id;
    change.Recompose = frame->Count() > 0;
    Touched(change);
    SelectFrame(frame);
}

void TVXFrameEdit::DropPictures() {
    if (!FHeld) return;
    for (TVXItem* item : FHeld->List())
        DropPicture(*item);
    FHeldBytes = 0;
}

TVXFrameFieldEdit::TVXFrameFieldEdit(TVXSession& session, const QString& name, TWhat what, int row,
                                     int to, const QString& newName, bool visible)
    : TVXEdit(session, name), FWhat(what), FRow(row), FTo(to),
      FFrame(session.Frames().Frames(row)->Id) {
    const TVXList* frame = session.Frames().Frames(row);
    // Index 0 holds the old value and index 1 the new one, so Apply can index with its forward
    // flag.
    FNames[0] = frame->Name;
    FNames[1] = newName;
    FVisible[0] = frame->Visible;
    FVisible[1] = visible;
}

void TVXFrameFieldEdit::Apply(bool forward) {
    TVXChange change;
    change.Kind = TVXChangeKind::Frames;
    change.Frame = FFrame;
    if (FWhat == Move) {
        // A move goes by row, not id: from 1 to 3, undo moves row 3 back to 1.
        Frames().Move(forward ? FRow : FTo, forward ? FTo : FRow);
        change.Recompose = true;
    } else if (TVXList* frame = Frame(FFrame)) {
        if (FWhat == Rename)
            frame->Name = FNames[forward];
        else
            frame->Visible = FVisible[forward];
        // A new name leaves the drawing as it is; visibility does not.
        change.Recompose = FWhat == Show;
    }
    Touched(change);
}
