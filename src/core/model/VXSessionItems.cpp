// The session's operations on the items of the current frame: each makes one step of the
// history (VXSessionEdits.cpp) and pushes it.
//
// Operations that take items out of a frame or put them in at a row work on the frame's tail: the
// items from the first row concerned to the end are taken off (from the end, which costs nothing
// per item) and put back in their new order, so that deleting or moving thousands of rows is one
// walk over the frame rather than one per row.
#include "VXSession.h"

#include "VXConst.h"
#include "VXIniFile.h"
#include "VXSaturate.h"
#include "VXSessionEdits.h"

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

TVXRows TVXSession::ValidRows(const TVXRows& rows) const {
    TVXRows valid;
    if (FCurFrame == nullptr) return valid;
    const qsizetype count = FCurFrame->Count();
    valid.reserve(rows.size());
    for (int row : rows)
        if (row >= 0 && row < count) valid.push_back(row);
    if (!std::is_sorted(valid.begin(), valid.end())) std::sort(valid.begin(), valid.end());
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
    return valid;
}

std::vector<TVXItem*> TVXSession::RowItems(const TVXRows& rows) const {
    std::vector<TVXItem*> items;
    const TVXRows valid = ValidRows(rows);
    items.reserve(valid.size());
    for (int row : valid)
        items.push_back(FCurFrame->Items(row));
    return items;
}

// ---------------------------------------------------------------------------- clipboard

void TVXSession::DeleteItems(const TVXRows& rows) {
    TVXRows valid = ValidRows(rows);
    if (valid.empty()) return;
    Push(new TVXRowsEdit(*this, rsStepDelete, *FCurFrame, std::move(valid), {}));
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
    Push(new TVXRowsEdit(*this, rsStepCut, *FCurFrame, std::move(valid), {}));
}

void TVXSession::PasteItems(int currentRow) {
    if (FCurFrame == nullptr || FItemClipboard.Count() == 0) return;
    const qsizetype at = std::clamp<qsizetype>(qsizetype(currentRow) + 1, 0, FCurFrame->Count());
    TVXOwnedItems copies;
    copies.reserve(size_t(FItemClipboard.Count()));
    TVXRows rows;
    for (const TVXItem* item : FItemClipboard.List()) {
        rows.push_back(int(at) + int(copies.size()));
        copies.push_back(CopyOf(*item));
    }
    Push(new TVXRowsEdit(*this, rsStepPaste, *FCurFrame, std::move(rows), std::move(copies)));
}

// ---------------------------------------------------------------------------- order

TVXRows TVXSession::ShiftItems(const TVXRows& rows, int step) {
    const TVXRows valid = ValidRows(rows);
    if (valid.empty()) return valid;
    const int count = int(FCurFrame->Count());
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
    Push(new TVXOrderEdit(*this, step < 0 ? rsStepToBack : rsStepToFront, *FCurFrame, from,
                          std::move(order), valid, moved));
    return moved;
}

TVXRows TVXSession::MoveItemsBack(const TVXRows& rows) {
    return ShiftItems(rows, -1);
}

TVXRows TVXSession::MoveItemsFront(const TVXRows& rows) {
    return ShiftItems(rows, +1);
}

// ---------------------------------------------------------------------------- positions

bool TVXSession::ShiftPositions(const TVXRows& valid, qint64 dx, qint64 dy) {
    bool moved = false;
    const auto items = FCurFrame->List();
    for (int row : valid) {
        TVXItem* item = items[size_t(row)];
        // Positions have no bound, so sums are taken wide.
        const qint32 x = VXSaturate32(item->PosX + dx), y = VXSaturate32(item->PosY + dy);
        moved = moved || x != item->PosX || y != item->PosY;
        item->PosX = x;
        item->PosY = y;
    }
    return moved;
}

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

} // namespace

void TVXSession::BeginDrag(const TVXRows& rows) {
    if (InDrag()) EndDrag();
    if (FCurFrame == nullptr) return;
    TVXDragStart start;
    start.Frame = FCurFrame->Id;
    start.Rows = ValidRows(rows);
    start.Positions = PositionsOf(*FCurFrame, start.Rows);
    FDrag = std::move(start);
}

void TVXSession::MoveItemsBy(const TVXRows& rows, qint64 dx, qint64 dy) {
    TVXRows valid = ValidRows(rows);
    if (FDrag && FCurFrame && FCurFrame->Id == FDrag->Frame && valid == FDrag->Rows) {
        // One step of a drag: the step is made when it ends.
        DropFirstLook();
        ShiftPositions(valid, dx, dy);
        FViewDirty = true;
        return;
    }
    FViewDirty = true;
    if (valid.empty()) return;
    TVXMoveEdit::TPositions before = PositionsOf(*FCurFrame, valid);
    if (!ShiftPositions(valid, dx, dy)) return;
    Push(new TVXMoveEdit(*this, rsStepMove, *FCurFrame, std::move(valid), std::move(before),
                         false));
}

void TVXSession::EndDrag() {
    if (!FDrag) return;
    TVXDragStart start = std::move(*FDrag);
    FDrag.reset();
    FViewDirty = true;
    if (FCurFrame == nullptr || FCurFrame->Id != start.Frame || start.Rows.empty() ||
        ValidRows(start.Rows) != start.Rows ||
        PositionsOf(*FCurFrame, start.Rows) == start.Positions) {
        // Nothing moved: the item list shows the positions all the same.
        RefreshItemList();
        return;
    }
    Push(new TVXMoveEdit(*this, rsStepMove, *FCurFrame, std::move(start.Rows),
                         std::move(start.Positions), false));
}

void TVXSession::NudgeItems(const TVXRows& rows, int dx, int dy) {
    TVXRows valid = ValidRows(rows);
    if (valid.empty()) return;
    TVXMoveEdit::TPositions before = PositionsOf(*FCurFrame, valid);
    FViewDirty = true;
    if (!ShiftPositions(valid, dx, dy)) {
        RefreshItemList();
        return;
    }
    Push(new TVXMoveEdit(*this, rsStepMove, *FCurFrame, std::move(valid), std::move(before), true));
}

// ---------------------------------------------------------------------------- fields

namespace {

// The entries of a fields step: the items as they are now, before a change.
std::vector<TVXFieldsEdit::TEntry> Entries(const std::vector<TVXItem*>& items) {
    std::vector<TVXFieldsEdit::TEntry> entries;
    entries.reserve(items.size());
    for (const TVXItem* item : items)
        entries.push_back({item->Id, TVXItemState::Of(*item), {}});
    return entries;
}

// The items' new states; false when none changed.
bool Finish(std::vector<TVXFieldsEdit::TEntry>& entries, const std::vector<TVXItem*>& items) {
    bool changed = false;
    for (size_t i = 0; i < items.size(); ++i) {
        entries[i].After = TVXItemState::Of(*items[i]);
        changed = changed || !(entries[i].After == entries[i].Before);
    }
    return changed;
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
    const std::vector<TVXItem*> items = RowItems(valid);
    const bool position = field == TVXItemField::PosX || field == TVXItemField::PosY;
    if (position) {
        FViewDirty = true;
        qint32 value = 0;
        if (answer && VXReadTypedInt32(*answer, value) && value != NoPosition) {
            TVXMoveEdit::TPositions before = PositionsOf(*FCurFrame, valid);
            for (TVXItem* item : items)
                (field == TVXItemField::PosX ? item->PosX : item->PosY) = value;
            if (before != PositionsOf(*FCurFrame, valid)) {
                Push(new TVXMoveEdit(*this, rsStepPosition, *FCurFrame, std::move(valid),
                                     std::move(before), false));
                return;
            }
        }
    } else if (answer) {
        std::vector<TVXFieldsEdit::TEntry> entries = Entries(items);
        for (TVXItem* item : items)
            MemoOf(*item, field) = *answer;
        if (Finish(entries, items)) {
            Push(new TVXFieldsEdit(*this, rsStepMemo, FCurFrame, std::move(valid),
                                   std::move(entries), false, false));
            return;
        }
    }
    RefreshItemList();
}

void TVXSession::SetItemsVisible(const TVXRows& rows, bool visible) {
    TVXRows valid = ValidRows(rows);
    if (valid.empty()) return;
    const std::vector<TVXItem*> items = RowItems(valid);
    std::vector<TVXFieldsEdit::TEntry> entries = Entries(items);
    std::vector<TVXItem*> again; // read again on the workers; their transparency stays
    for (TVXItem* item : items) {
        if (!visible) {
            item->SetVisible(false); // frees the picture
        } else if (item->Loaded || item->KeepTrans) {
            item->Visible = true;
            again.push_back(item);
        } else {
            // A first read takes the picture's own transparency, which the step must record.
            ReadPictureNow(*item);
        }
    }
    if (!again.empty()) FPictures.Load(again, true);
    if (!Finish(entries, items)) {
        // A picture read again changes the preview, though no field changed: no step.
        InvalidateDrawList();
        RefreshItemList();
        return;
    }
    Push(new TVXFieldsEdit(*this, visible ? rsStepShow : rsStepHide, FCurFrame, std::move(valid),
                           std::move(entries), true, false));
}

void TVXSession::SetItemsTrans(const TVXRows& rows, bool trans) {
    TVXRows valid = ValidRows(rows);
    if (valid.empty()) return;
    const std::vector<TVXItem*> items = RowItems(valid);
    std::vector<TVXFieldsEdit::TEntry> entries = Entries(items);
    for (TVXItem* item : items)
        item->SetTrans(trans);
    if (!Finish(entries, items)) {
        InvalidateDrawList();
        RefreshItemList();
        return;
    }
    Push(new TVXFieldsEdit(*this, trans ? rsStepTransOn : rsStepTransOff, FCurFrame,
                           std::move(valid), std::move(entries), true, false));
}

TVXColor TVXSession::ItemTrColor(int row) const {
    const std::vector<TVXItem*> items = RowItems({row});
    return items.empty() ? 0 : items.front()->TrColor;
}

void TVXSession::SetItemsTrColor(const TVXRows& rows, TVXColor color) {
    TVXRows valid = ValidRows(rows);
    if (valid.empty()) return;
    const std::vector<TVXItem*> items = RowItems(valid);
    std::vector<TVXFieldsEdit::TEntry> entries = Entries(items);
    for (TVXItem* item : items)
        item->SetTrColor(color);
    if (!Finish(entries, items)) {
        FViewDirty = true;
        RefreshItemList();
        return;
    }
    Push(new TVXFieldsEdit(*this, rsStepTrColor, FCurFrame, std::move(valid), std::move(entries),
                           false));
}

void TVXSession::SetItemPaths(const std::vector<TVXPathChange>& changes, const QString& stepName) {
    std::vector<TVXItem*> items;
    items.reserve(changes.size());
    for (const TVXPathChange& change : changes)
        if (TVXItem* item = FindItem(change.Item)) items.push_back(item);
    if (items.empty()) return;
    std::vector<TVXFieldsEdit::TEntry> entries = Entries(items);
    size_t i = 0;
    for (const TVXPathChange& change : changes) {
        if (i == items.size() || items[i]->Id != change.Item) continue;
        TVXItem& item = *items[i++];
        item.SetPath(change.Path);
        if (!item.Visible) continue;
        // The old file's picture goes, also when the new file cannot be read; the transparency
        // stays, except that an item never read before takes the new picture's own.
        item.Picture.Release();
        ReadPictureNow(item);
    }
    if (!Finish(entries, items)) return;
    Push(new TVXFieldsEdit(*this, stepName, nullptr, {}, std::move(entries), true, false));
}

// ---------------------------------------------------------------------------- file names

QStringList TVXSession::AllFileNames() const {
    QStringList lines;
    for (const TVXList* frame : FFrames.List()) {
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
