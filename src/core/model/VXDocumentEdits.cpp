/*
 * Each kind of edit becomes a step that runs both ways through the document's primitives. The
 * steps name frames and items by id and keep just what reversal needs: rows, an order, or values
 * from before and after. Steps that add or remove own the items or the frame while these are out
 * of the document, and hand them back when they go in. The stored rows hold because the history
 * replays its steps strictly in order.
 */
#include "VXDocumentEdits.h"

#include <algorithm>
#include <utility>

namespace {

// Pictures kept alive by items out of the document, as the history counts them.
qint64 PictureBytes(const TVXItem& item) {
    // The cast comes first so that the whole product is computed in 64 bits. A picture of 1920 by
    // 1080 counts as 8294400 bytes.
    return item.Picture.IsEmpty() ? 0 : qint64(item.Width) * item.Height * 4;
}

void DropPicture(TVXItem& item) {
    // The fields stay as they are: only the decoded picture goes.
    item.Picture.Release();
}

} // namespace

// ---------------------------------------------------------------------------- rows

TVXRowsEdit::TVXRowsEdit(TVXDocument& document, const QString& name, const TVXList& frame,
                         TVXRows rows, TVXOwnedItems items, bool quietPut)
    : TVXStep(document, name), FFrame(frame.Id), FInsert(!items.empty()), FQuietPut(quietPut),
      FRows(std::move(rows)), FHeld(std::move(items)) {
    (FInsert ? FRowsAfter : FRowsBefore) = FRows;
    FShowsRows = true;
}

void TVXRowsEdit::Apply(bool forward) {
    // One class covers adding and removing: redoing an insertion and undoing a removal both put
    // the items in, the other two cases take them out. An empty FHeld means the document owns the
    // items, so a repeated call in the same direction does nothing.
    if (forward == FInsert) {
        if (FHeld.empty()) return;
        FHeldBytes = 0;
        D.PutItems(FFrame, FRows, std::exchange(FHeld, {}), FQuietPut);
    } else {
        if (!FHeld.empty()) return;
        FHeld = D.TakeItems(FFrame, FRows);
        FHeldBytes = 0;
        for (const auto& item : FHeld)
            FHeldBytes += PictureBytes(*item);
    }
}

void TVXRowsEdit::DropPictures() {
    for (auto& item : FHeld)
        DropPicture(*item);
    FHeldBytes = 0;
}

// ---------------------------------------------------------------------------- order

TVXOrderEdit::TVXOrderEdit(TVXDocument& document, const QString& name, const TVXList& frame,
                           int from, std::vector<int> order, TVXRows rowsBefore, TVXRows rowsAfter)
    : TVXStep(document, name), FFrame(frame.Id), FFrom(from), FOrder(std::move(order)) {
    FRowsBefore = std::move(rowsBefore);
    FRowsAfter = std::move(rowsAfter);
    FShowsRows = true;
}

void TVXOrderEdit::Apply(bool forward) {
    if (forward) {
        D.ReorderItems(FFrame, FFrom, FOrder);
        return;
    }
    // Made when needed: most steps are never undone.
    std::vector<int> inverse(FOrder.size());
    // FOrder must be a permutation of the rows from FFrom on, or the index leaves the vector. With
    // FFrom 2 and order 4, 2, 3 the inverse is 3, 4, 2: the item that came from row 4 now stands
    // at row 2 and goes back to row 4.
    for (size_t i = 0; i < FOrder.size(); ++i)
        inverse[size_t(FOrder[i] - FFrom)] = FFrom + int(i);
    D.ReorderItems(FFrame, FFrom, inverse);
}

// ---------------------------------------------------------------------------- positions

TVXMoveEdit::TVXMoveEdit(TVXDocument& document, const QString& name, const TVXList& frame,
                         TVXRows rows, TPositions before, TPositions after, bool nudge, bool done)
    : TVXStep(document, name, done), FFrame(frame.Id), FNudge(nudge), FBefore(std::move(before)),
      FAfter(std::move(after)) {
    FIds.reserve(rows.size());
    for (int row : rows)
        FIds.push_back(frame.Items(row)->Id);
    FRowsBefore = FRowsAfter = std::move(rows);
    FShowsRows = true;
}

bool TVXMoveEdit::mergeWith(const QUndoCommand* other) {
    const auto* next = dynamic_cast<const TVXMoveEdit*>(other);
    if (!next || !FNudge || !next->FNudge || next->FFrame != FFrame || next->FIds != FIds)
        return false;
    // FBefore stays that of the first nudge, so one undo takes back the whole run: x from 10 to 11
    // and then to 12 becomes a single step from 10 to 12. Equal id lists also guarantee that the
    // new positions match FIds one to one.
    FAfter = next->FAfter;
    return true;
}

void TVXMoveEdit::Apply(bool forward) {
    D.PlaceItems(FFrame, FIds, FRowsAfter, forward ? FAfter : FBefore);
}

// ---------------------------------------------------------------------------- fields

TVXFieldsEdit::TVXFieldsEdit(TVXDocument& document, const QString& name, const TVXList* frame,
                             TVXRows rows, std::vector<TEntry> entries, bool recompose,
                             bool repaint, bool done)
    : TVXStep(document, name, done), FFrame(frame ? frame->Id : 0), FRecompose(recompose),
      FRepaint(repaint), FEntries(std::move(entries)) {
    // Rows mean something only within one frame, so a step made without a frame restores no
    // selection.
    FShowsRows = frame != nullptr;
    FRowsBefore = FRowsAfter = std::move(rows);
}

void TVXFieldsEdit::Apply(bool forward) {
    std::vector<std::pair<TVXItemId, TVXItemState>> states;
    states.reserve(FEntries.size());
    for (const TEntry& entry : FEntries)
        states.emplace_back(entry.Item, forward ? entry.After : entry.Before);
    D.SetItemStates(FFrame, states, FRecompose, FRepaint);
}

// ---------------------------------------------------------------------------- frames

TVXFrameEdit::TVXFrameEdit(TVXDocument& document, const QString& name, int row,
                           std::unique_ptr<TVXList> frame)
    : TVXStep(document, name), FRow(row), FInsert(frame != nullptr),
      FFrame(frame ? frame->Id : document.Frames().Frames(row)->Id), FHeld(std::move(frame)) {}

void TVXFrameEdit::Apply(bool forward) {
    if (forward == FInsert)
        Put();
    else
        Take();
}

void TVXFrameEdit::Take() {
    if (FHeld) return;
    FHeld = D.TakeFrame(FFrame);
    if (!FHeld) return;
    FHeldBytes = 0;
    for (const TVXItem* item : FHeld->List())
        FHeldBytes += PictureBytes(*item);
    // The frame that moved up into the row, else the new last one.
    const qsizetype count = D.Frames().Count();
    // Removing row 2 of three frames leaves a count of 2, so row 1 becomes current; removing row 0
    // selects the frame that was at row 1. Id 0 leaves no frame current.
    D.SetCurFrame(count == 0 ? 0 : D.Frames().Frames(FRow < count ? FRow : count - 1)->Id);
}

void TVXFrameEdit::Put() {
    // A row equal to the count is valid and appends the frame. On an early return the step still
    // owns the frame.
    if (!FHeld || FRow < 0 || FRow > D.Frames().Count()) return;
    FHeldBytes = 0;
    D.PutFrame(FRow, std::move(FHeld));
    // Only a member of the document's frames can become current, so this has to follow PutFrame.
    D.SetCurFrame(FFrame);
}

void TVXFrameEdit::DropPictures() {
    if (!FHeld) return;
    for (TVXItem* item : FHeld->List())
        DropPicture(*item);
    FHeldBytes = 0;
}

TVXFrameFieldEdit::TVXFrameFieldEdit(TVXDocument& document, const QString& name, TWhat what,
                                     int row, int to, const QString& newName, bool visible)
    : TVXStep(document, name), FWhat(what), FRow(row), FTo(to),
      FFrame(document.Frames().Frames(row)->Id) {
    // Index 0 is the state before and 1 the state after, which lets Apply index with forward. Both
    // fields are filled on both sides because SetFrameFields takes the two together: a rename must
    // pass the visibility unchanged.
    const TVXList* frame = document.Frames().Frames(row);
    FNames[0] = frame->Name;
    FNames[1] = FWhat == Rename ? newName : frame->Name;
    FVisible[0] = frame->Visible;
    FVisible[1] = FWhat == Show ? visible : frame->Visible;
}

void TVXFrameFieldEdit::Apply(bool forward) {
    if (FWhat == Move)
        D.MoveFrame(FFrame, forward ? FTo : FRow);
    else
        D.SetFrameFields(FFrame, FNames[forward], FVisible[forward]);
}
