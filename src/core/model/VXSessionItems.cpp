// The session's operations on the items of the current frame.
#include "VXSession.h"

#include <algorithm>
#include <limits>

namespace {

// Positions have no bound, so sums are taken wide and stop at the ends of the 32-bit range.
qint32 Saturate(qint64 value) {
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

} // namespace

std::vector<TVXItem*> TVXSession::RowItems(const TVXRows& rows) const {
    std::vector<TVXItem*> items;
    if (CurFrame == nullptr) return items;
    const auto& list = CurFrame->List();
    const auto count = qsizetype(list.size());
    items.reserve(rows.size());
    for (int row : rows)
        if (row >= 0 && row < count) items.push_back(list[row]);
    return items;
}

void TVXSession::SetItemsVisible(const TVXRows& rows, bool visible) {
    const std::vector<TVXItem*> items = RowItems(rows);
    if (items.empty()) return;
    for (TVXItem* item : items)
        item->SetVisible(visible); // loads or frees the picture
    DrawListDirty = true;
    RefreshItemList();
}

void TVXSession::SetItemsTrans(const TVXRows& rows, bool trans) {
    const std::vector<TVXItem*> items = RowItems(rows);
    if (items.empty()) return;
    for (TVXItem* item : items)
        item->SetTrans(trans);
    DrawListDirty = true;
    RefreshItemList();
}

void TVXSession::MoveItemsBy(const TVXRows& rows, qint64 dx, qint64 dy) {
    for (TVXItem* item : RowItems(rows)) {
        item->PosX = Saturate(item->PosX + dx);
        item->PosY = Saturate(item->PosY + dy);
    }
    ViewDirty = true;
}
