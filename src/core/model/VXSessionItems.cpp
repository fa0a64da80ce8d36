// The session's operations on the items of the current frame: each makes one step of the
// history (VXSessionEdits.cpp) and pushes it.
//
// Operations that take items out of a frame or put them in at a row work on the frame's tail: the
// items from the first row concerned to the end are taken off (from the end, which costs nothing
// per item) and put back in their new order, so that deleting or moving thousands of rows is one
// walk over the frame rather than one per row.
#include "VXSession.h"

#include "VXConst.h"
#include "VXDocumentEdits.h"
#include "VXIniFile.h"
#include "VXSaturate.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>

namespace {

std::unique_ptr<TVXItem> CopyOf(const TVXItem& source) {
    auto item = std::make_unique<TVXItem>();
    item->Assign(source);
    return item;
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QString& MemoOf(TVXItem& item, TVXItemField field) {
    return field == TVXItemField::Memo1   ? item.Memo1
           : field == TVXItemField::Memo2 ? item.Memo2
                                          : item.Memo3;
}

// The value that a position prompt takes to mean "leave the positions as they are".
constexpr qint32 NoPosition = -99999;

} // namespace

bool VXReadTypedInt32(const QString& text, qint32& value) {
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i == text.size() || IsBlank(text.back())) return false;
    bool negative = false;
    if (text[i] == u'+' || text[i] == u'-') negative = text[i++] == u'-';
    if (i == text.size() || !(text[i].isDigit() || text[i] == u'$')) return false;
    const QString number = text.mid(i);
    const bool hex =
        number[0] == u'$' || (number.size() > 1 && (number[1] == u'x' || number[1] == u'X'));
    int v = 0;
    if (hex) {
        // The bit pattern, then the sign.
        if (!TryParseIniInt32(number, v)) return false;
        value = negative ? qint32(0u - quint32(v)) : v;
        return true;
    }
    if (!TryParseIniInt32(negative ? u'-' + number : number, v)) return false;
    value = v;
    return true;
}

// ---------------------------------------------------------------------------- rows

std::vector<TVXItem*> TVXSession::RowItems(const TVXRows& rows) const {
    std::vector<TVXItem*> items;
    const TVXRows valid = ValidRows(rows);
    items.reserve(valid.size());
    for (int row : valid)
        items.push_back(CurFrame()->Items(row));
    return items;
}

// ---------------------------------------------------------------------------- clipboard

void TVXSession::DeleteItems(const TVXRows& rows) {
    TVXRows valid = ValidRows(rows);
    if (valid.empty()) return;
    FDocument.Push(new TVXRowsEdit(FDocument, rsStepDelete, *CurFrame(), std::move(valid), {}));
}

void TVXSession::CopyItems(const TVXRows& rows) {
    const std::vector<TVXItem*> items = RowItems(rows);
    if (items.empty()) return;
    // The copies are made before the old ones go, so that a failure leaves the clipboard whole.
    TVXOwnedItems copies;
    copies.reserve(items.size());
    for (const TVXItem* item : items)
        copies.push_back(CopyOf(*item));
    FItemClipboard.ClearItems();
    for (auto& copy : copies)
        FItemClipboard.Add(std::move(copy));
}

void TVXSession::CutItems(const TVXRows& rows) {
    TVXRows valid = ValidRows(rows);
    if (valid.empty()) return;
    CopyItems(valid);
    FDocument.Push(new TVXRowsEdit(FDocument, rsStepCut, *CurFrame(), std::move(valid), {}));
}

void TVXSession::PasteItems(int currentRow) {
    TVXList* frame = CurFrame();
    if (frame == nullptr || FItemClipboard.Count() == 0) return;
    const qsizetype at = std::clamp<qsizetype>(qsizetype(currentRow) + 1, 0, frame->Count());
    TVXOwnedItems copies;
    copies.reserve(size_t(FItemClipboard.Count()));
    TVXRows rows;
    for (const TVXItem* item : FItemClipboard.List()) {
        rows.push_back(int(at) + int(copies.size()));
        copies.push_back(CopyOf(*item));
    }
    FDocument.Push(
        new TVXRowsEdit(FDocument, rsStepPaste, *frame, std::move(rows), std::move(copies)));
}

// ---------------------------------------------------------------------------- order

TVXRows TVXSession::ShiftItems(const TVXRows& rows, int step) {
    const TVXRows valid = ValidRows(rows);
    if (valid.empty()) return valid;
    const int count = int(CurFrame()->Count());
    if (step < 0 ? valid.front() == 0 : valid.back() == count - 1) return valid;
    // Each item changes place with its neighbour on that side, the nearest to the edge first, and
    // its selection mark goes with it: a block of rows moves as one.
    const int from = step < 0 ? valid.front() - 1 : valid.front();
    std::vector<int> order(size_t(count - from));
    std::iota(order.begin(), order.end(), from);
    std::vector<char> marked(order.size(), 0);
    for (int row : valid)
        marked[size_t(row - from)] = 1;
    const auto shift = [&](int row) {
        const size_t r = size_t(row - from), to = size_t(row + step - from);
        std::swap(order[to], order[r]);
        marked[r] = marked[to];
        marked[to] = 1;
    };
    if (step < 0)
        std::for_each(valid.begin(), valid.end(), shift);
    else
        std::for_each(valid.rbegin(), valid.rend(), shift);
    TVXRows moved;
    for (size_t i = 0; i < marked.size(); ++i)
        if (marked[i]) moved.push_back(from + int(i));
    FDocument.Push(new TVXOrderEdit(FDocument, step < 0 ? rsStepToBack : rsStepToFront, *CurFrame(),
                                    from, std::move(order), valid, moved));
    return moved;
}

TVXRows TVXSession::MoveItemsBack(const TVXRows& rows) {
    return ShiftItems(rows, -1);
}

TVXRows TVXSession::MoveItemsFront(const TVXRows& rows) {
    return ShiftItems(rows, +1);
}

// ---------------------------------------------------------------------------- positions

namespace {

TVXMoveEdit::TPositions PositionsOf(const TVXList& frame, const TVXRows& valid) {
    TVXMoveEdit::TPositions positions;
    positions.reserve(valid.size());
    for (int row : valid) {
        const TVXItem* item = frame.Items(row);
        positions.emplace_back(item->PosX, item->PosY);
    }
    return positions;
}

std::vector<TVXItemId> IdsOf(const TVXList& frame, const TVXRows& valid) {
    std::vector<TVXItemId> ids;
    ids.reserve(valid.size());
    for (int row : valid)
        ids.push_back(frame.Items(row)->Id);
    return ids;
}

} // namespace

std::vector<std::pair<qint32, qint32>> TVXSession::Shifted(const TVXRows& valid, qint64 dx,
                                                           qint64 dy) const {
    std::vector<std::pair<qint32, qint32>> positions = PositionsOf(*CurFrame(), valid);
    for (auto& [x, y] : positions) {
        x = VXSaturate32(x + dx);
        y = VXSaturate32(y + dy);
    }
    return positions;
}

void TVXSession::BeginDrag(const TVXRows& rows) {
    if (InDrag()) EndDrag();
    TVXList* frame = CurFrame();
    if (frame == nullptr) return;
    TVXDragStart start;
    start.Frame = frame->Id;
    start.Rows = ValidRows(rows);
    start.Positions = PositionsOf(*frame, start.Rows);
    FDrag = std::move(start);
}

void TVXSession::MoveItemsBy(const TVXRows& rows, qint64 dx, qint64 dy) {
    TVXRows valid = ValidRows(rows);
    TVXList* frame = CurFrame();
    if (FDrag && frame && frame->Id == FDrag->Frame && valid == FDrag->Rows) {
        // One step of a drag: the step is made when it ends.
        FDocument.PlaceItems(frame->Id, IdsOf(*frame, valid), valid, Shifted(valid, dx, dy), true);
        return;
    }
    if (valid.empty()) {
        FDocument.Show(FDocument.CurFrameId(), true);
        return;
    }
    TVXMoveEdit::TPositions before = PositionsOf(*frame, valid), after = Shifted(valid, dx, dy);
    if (before == after) {
        FDocument.Show(frame->Id, true);
        return;
    }
    FDocument.Push(new TVXMoveEdit(FDocument, rsStepMove, *frame, std::move(valid),
                                   std::move(before), std::move(after), false));
}

void TVXSession::EndDrag() {
    if (!FDrag) return;
    TVXDragStart start = std::move(*FDrag);
    FDrag.reset();
    TVXList* frame = CurFrame();
    if (frame == nullptr || frame->Id != start.Frame || start.Rows.empty() ||
        ValidRows(start.Rows) != start.Rows || PositionsOf(*frame, start.Rows) == start.Positions) {
        // Nothing moved: the item list shows the positions all the same.
        FDocument.Show(FDocument.CurFrameId(), true);
        return;
    }
    TVXMoveEdit::TPositions after = PositionsOf(*frame, start.Rows);
    // The items stand where the drag left them: the step is made after the fact.
    FDocument.Push(new TVXMoveEdit(FDocument, rsStepMove, *frame, std::move(start.Rows),
                                   std::move(start.Positions), std::move(after), false, true));
}

void TVXSession::NudgeItems(const TVXRows& rows, int dx, int dy) {
    TVXRows valid = ValidRows(rows);
    if (valid.empty()) return;
    TVXList* frame = CurFrame();
    TVXMoveEdit::TPositions before = PositionsOf(*frame, valid), after = Shifted(valid, dx, dy);
    if (before == after) {
        FDocument.Show(frame->Id, true);
        return;
    }
    FDocument.Push(new TVXMoveEdit(FDocument, rsStepMove, *frame, std::move(valid),
                                   std::move(before), std::move(after), true));
}

// ---------------------------------------------------------------------------- fields

namespace {

// The entries of a fields step: the items as they are now, before a change.
std::vector<TVXFieldsEdit::TEntry> Entries(const std::vector<TVXItem*>& items) {
    std::vector<TVXFieldsEdit::TEntry> entries;
    entries.reserve(items.size());
    for (const TVXItem* item : items) {
        const TVXItemState state = TVXItemState::Of(*item);
        entries.push_back({item->Id, state, state});
    }
    return entries;
}

// The entries whose state would change; the others are left out.
bool Changing(std::vector<TVXFieldsEdit::TEntry>& entries) {
    std::erase_if(entries, [](const TVXFieldsEdit::TEntry& e) { return e.Before == e.After; });
    return !entries.empty();
}

// The items' states as they stand now, after a change made in place; false when none changed.
bool Finish(std::vector<TVXFieldsEdit::TEntry>& entries, const std::vector<TVXItem*>& items) {
    bool changed = false;
    for (size_t i = 0; i < items.size(); ++i) {
        entries[i].After = TVXItemState::Of(*items[i]);
        changed = changed || !(entries[i].After == entries[i].Before);
    }
    return changed;
}

QString& MemoOf(TVXItemState& state, TVXItemField field) {
    return field == TVXItemField::Memo1   ? state.Memo1
           : field == TVXItemField::Memo2 ? state.Memo2
                                          : state.Memo3;
}

} // namespace

QString TVXSession::ItemFieldText(int row, TVXItemField field) const {
    const std::vector<TVXItem*> items = RowItems({row});
    if (items.empty())
        return field == TVXItemField::PosX || field == TVXItemField::PosY ? QStringLiteral("0")
                                                                          : QString();
    TVXItem& item = *items.front();
    switch (field) {
    case TVXItemField::PosX:
        return QString::number(item.PosX);
    case TVXItemField::PosY:
        return QString::number(item.PosY);
    default:
        return MemoOf(item, field);
    }
}

void TVXSession::InputItems(const TVXRows& rows, TVXItemField field,
                            const std::optional<QString>& answer) {
    TVXRows valid = ValidRows(rows);
    if (valid.empty()) return;
    TVXList* frame = CurFrame();
    const bool position = field == TVXItemField::PosX || field == TVXItemField::PosY;
    if (position) {
        qint32 value = 0;
        if (answer && VXReadTypedInt32(*answer, value) && value != NoPosition) {
            TVXMoveEdit::TPositions before = PositionsOf(*frame, valid), after = before;
            for (auto& [x, y] : after)
                (field == TVXItemField::PosX ? x : y) = value;
            if (before != after) {
                FDocument.Push(new TVXMoveEdit(FDocument, rsStepPosition, *frame, std::move(valid),
                                               std::move(before), std::move(after), false));
                return;
            }
        }
        FDocument.Show(frame->Id, true);
        return;
    }
    if (answer) {
        std::vector<TVXFieldsEdit::TEntry> entries = Entries(RowItems(valid));
        for (auto& entry : entries)
            MemoOf(entry.After, field) = *answer;
        if (Changing(entries)) {
            FDocument.Push(new TVXFieldsEdit(FDocument, rsStepMemo, frame, std::move(valid),
                                             std::move(entries), false, false));
            return;
        }
    }
    RefreshItemList();
}

void TVXSession::SetItemsVisible(const TVXRows& rows, bool visible) {
    TVXRows valid = ValidRows(rows);
    if (valid.empty()) return;
    TVXList* frame = CurFrame();
    const std::vector<TVXItem*> items = RowItems(valid);
    std::vector<TVXFieldsEdit::TEntry> entries = Entries(items);
    // A first read takes the picture's own transparency, which the step must record: the step
    // is made after the fact. A picture read again changes the preview, though no field did.
    FDocument.ShowItems(frame->Id, valid, visible);
    if (!Finish(entries, items)) return;
    FDocument.Push(new TVXFieldsEdit(FDocument, visible ? rsStepShow : rsStepHide, frame,
                                     std::move(valid), std::move(entries), true, false, true));
}

void TVXSession::SetItemsTrans(const TVXRows& rows, bool trans) {
    TVXRows valid = ValidRows(rows);
    if (valid.empty()) return;
    std::vector<TVXFieldsEdit::TEntry> entries = Entries(RowItems(valid));
    for (auto& entry : entries)
        entry.After.Trans = trans;
    if (!Changing(entries)) {
        FDocument.Show(FDocument.CurFrameId(), false, true);
        return;
    }
    FDocument.Push(new TVXFieldsEdit(FDocument, trans ? rsStepTransOn : rsStepTransOff, CurFrame(),
                                     std::move(valid), std::move(entries), true, false));
}

TVXColor TVXSession::ItemTrColor(int row) const {
    const std::vector<TVXItem*> items = RowItems({row});
    return items.empty() ? 0 : items.front()->TrColor;
}

void TVXSession::SetItemsTrColor(const TVXRows& rows, TVXColor color) {
    TVXRows valid = ValidRows(rows);
    if (valid.empty()) return;
    std::vector<TVXFieldsEdit::TEntry> entries = Entries(RowItems(valid));
    for (auto& entry : entries)
        entry.After.TrColor = color;
    if (!Changing(entries)) {
        FDocument.Show(FDocument.CurFrameId(), true);
        return;
    }
    FDocument.Push(new TVXFieldsEdit(FDocument, rsStepTrColor, CurFrame(), std::move(valid),
                                     std::move(entries), false, true));
}

void TVXSession::SetItemPaths(const std::vector<TVXPathChange>& changes, const QString& stepName) {
    std::vector<TVXItem*> items;
    std::vector<std::pair<TVXItemId, QString>> paths;
    items.reserve(changes.size());
    for (const TVXPathChange& change : changes)
        if (TVXItem* item = FindItem(change.Item)) {
            items.push_back(item);
            paths.emplace_back(change.Item, change.Path);
        }
    if (items.empty()) return;
    std::vector<TVXFieldsEdit::TEntry> entries = Entries(items);
    // A visible item never read before takes the new picture's own transparency: the step is
    // made after the fact.
    FDocument.SetItemPaths(paths);
    if (!Finish(entries, items)) return;
    FDocument.Push(
        new TVXFieldsEdit(FDocument, stepName, nullptr, {}, std::move(entries), true, false, true));
}

// ---------------------------------------------------------------------------- file names

QStringList TVXSession::AllFileNames() const {
    QStringList lines;
    for (const TVXList* frame : Frames().List()) {
        lines << frame->Name;
        for (const TVXItem* item : frame->List())
            lines << item->Path;
        lines << QString();
    }
    return lines;
}

QStringList TVXSession::FileNames(const TVXRows& rows) const {
    QStringList lines;
    for (const TVXItem* item : RowItems(rows))
        lines << item->Path;
    return lines;
}
