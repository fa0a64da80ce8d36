// The session's operations on the items of the current frame.
//
// Operations that take items out of a frame or put them in at a row work on the frame's tail: the
// items from the first row concerned to the end are taken off (from the end, which costs nothing
// per item) and put back in their new order, so that deleting or moving thousands of rows is one
// walk over the frame rather than one per row.
#include "VXSession.h"

#include "VXIniFile.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>

namespace {

using TVXOwnedItems = std::vector<std::unique_ptr<TVXItem>>;

// Positions have no bound, so sums are taken wide and stop at the ends of the 32-bit range.
qint32 Saturate(qint64 value) {
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

// Takes the items from row `from` to the end off the frame, in row order, without freeing them.
TVXOwnedItems TakeTail(TVXList& frame, qsizetype from) {
    TVXOwnedItems tail(size_t(frame.Count() - from));
    for (qsizetype i = frame.Count() - 1; i >= from; --i)
        tail[size_t(i - from)] = std::unique_ptr<TVXItem>(frame.Extract(i));
    return tail;
}

// Appends an item the frame takes over. After TakeTail the frame has room for the items taken
// off, so putting them back allocates nothing.
void PutBack(TVXList& frame, std::unique_ptr<TVXItem> item) {
    frame.Add(item.release());
}

std::unique_ptr<TVXItem> CopyOf(const TVXItem& source) {
    auto item = std::make_unique<TVXItem>();
    item->Assign(source);
    return item;
}

// Puts the frame's rows from `from` on in the given order (order[i]: the row whose item goes to
// row from + i) and returns the rows whose mark is set.
TVXRows Reorder(TVXList& frame, int from, const std::vector<int>& order,
                const std::vector<char>& marked) {
    TVXOwnedItems tail = TakeTail(frame, from);
    TVXRows rows;
    for (size_t i = 0; i < order.size(); ++i) {
        PutBack(frame, std::move(tail[size_t(order[i] - from)]));
        if (marked[i]) rows.push_back(from + int(i));
    }
    return rows;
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
    if (CurFrame == nullptr) return valid;
    const qsizetype count = CurFrame->Count();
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
        items.push_back(CurFrame->Items(row));
    return items;
}

void TVXSession::FreeRows(const TVXRows& rows) {
    const TVXRows valid = ValidRows(rows);
    if (valid.empty()) return;
    const std::vector<TVXItem*> items = RowItems(valid);
    ForgetItems({items.begin(), items.end()});
    // Nothing may point at the items once they are freed: the draw list is built afresh.
    DrawList.clear();
    DrawListDirty = true;
    const int from = valid.front();
    TVXOwnedItems tail = TakeTail(*CurFrame, from);
    size_t next = 0; // the next row to free
    for (size_t i = 0; i < tail.size(); ++i) {
        if (next < valid.size() && valid[next] == from + int(i))
            ++next; // freed with the tail
        else
            PutBack(*CurFrame, std::move(tail[i]));
    }
}

// ---------------------------------------------------------------------------- clipboard

void TVXSession::DeleteItems(const TVXRows& rows) {
    if (RowItems(rows).empty()) return;
    FreeRows(rows);
    RefreshItemList();
}

void TVXSession::CopyItems(const TVXRows& rows) {
    const std::vector<TVXItem*> items = RowItems(rows);
    if (items.empty()) return;
    // The copies are made before the old ones go, so that a failure leaves the clipboard whole.
    TVXOwnedItems copies;
    copies.reserve(items.size());
    for (const TVXItem* item : items)
        copies.push_back(CopyOf(*item));
    ItemClipboard.ClearItems();
    for (auto& copy : copies)
        ItemClipboard.Add(copy.release());
}

void TVXSession::CutItems(const TVXRows& rows) {
    if (RowItems(rows).empty()) return;
    CopyItems(rows);
    FreeRows(rows);
    RefreshItemList();
}

void TVXSession::PasteItems(int currentRow) {
    if (CurFrame == nullptr || ItemClipboard.Count() == 0) return;
    const qsizetype count = CurFrame->Count();
    const qsizetype at = std::clamp<qsizetype>(qsizetype(currentRow) + 1, 0, count);
    // The copies go to the end first, then the rows after `at` follow them.
    for (const TVXItem* item : ItemClipboard.List())
        PutBack(*CurFrame, CopyOf(*item));
    TVXOwnedItems tail = TakeTail(*CurFrame, at);
    const size_t after = size_t(count - at); // rows that follow the copies
    for (size_t i = 0; i < tail.size(); ++i)
        PutBack(*CurFrame, std::move(tail[(i + after) % tail.size()]));
    DrawListDirty = true;
    RefreshItemList();
}

// ---------------------------------------------------------------------------- order

TVXRows TVXSession::ShiftItems(const TVXRows& rows, int step) {
    const TVXRows valid = ValidRows(rows);
    if (valid.empty()) return valid;
    const int count = int(CurFrame->Count());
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
    const TVXRows moved = Reorder(*CurFrame, from, order, marked);
    DrawListDirty = true;
    RefreshItemList();
    return moved;
}

TVXRows TVXSession::MoveItemsBack(const TVXRows& rows) {
    return ShiftItems(rows, -1);
}

TVXRows TVXSession::MoveItemsFront(const TVXRows& rows) {
    return ShiftItems(rows, +1);
}

// ---------------------------------------------------------------------------- fields

void TVXSession::MoveItemsBy(const TVXRows& rows, qint64 dx, qint64 dy) {
    for (TVXItem* item : RowItems(rows)) {
        item->PosX = Saturate(item->PosX + dx);
        item->PosY = Saturate(item->PosY + dy);
    }
    ViewDirty = true;
}

void TVXSession::NudgeItems(const TVXRows& rows, int dx, int dy) {
    if (RowItems(rows).empty()) return;
    MoveItemsBy(rows, dx, dy);
    RefreshItemList();
}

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
    const std::vector<TVXItem*> items = RowItems(rows);
    if (items.empty()) return;
    const bool position = field == TVXItemField::PosX || field == TVXItemField::PosY;
    if (position) {
        qint32 value = 0;
        if (answer && VXReadTypedInt32(*answer, value) && value != NoPosition)
            for (TVXItem* item : items)
                (field == TVXItemField::PosX ? item->PosX : item->PosY) = value;
        ViewDirty = true;
    } else if (answer) {
        for (TVXItem* item : items)
            MemoOf(*item, field) = *answer;
    }
    RefreshItemList();
}

void TVXSession::SetItemsVisible(const TVXRows& rows, bool visible) {
    const std::vector<TVXItem*> items = RowItems(rows);
    if (items.empty()) return;
    for (TVXItem* item : items) {
        if (visible)
            item->Visible = true;
        else
            item->SetVisible(false); // frees the picture
    }
    if (visible) Pictures.Load(items, true); // read from the file again, on the workers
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

TVXColor TVXSession::ItemTrColor(int row) const {
    const std::vector<TVXItem*> items = RowItems({row});
    return items.empty() ? 0 : items.front()->TrColor;
}

void TVXSession::SetItemsTrColor(const TVXRows& rows, TVXColor color) {
    const std::vector<TVXItem*> items = RowItems(rows);
    if (items.empty()) return;
    for (TVXItem* item : items)
        item->SetTrColor(color);
    ViewDirty = true;
    RefreshItemList();
}

// ---------------------------------------------------------------------------- file names

QStringList TVXSession::AllFileNames() const {
    QStringList lines;
    for (const TVXList* frame : Frames.List()) {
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
