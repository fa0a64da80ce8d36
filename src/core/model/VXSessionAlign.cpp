// Aligning and distributing the selected items of the current frame, each one step of the
// history.
#include "VXAlign.h"
#include "VXDocumentEdits.h"
#include "VXSaturate.h"
#include "VXSession.h"
#include "VXZoom.h"

#include <algorithm>
#include <limits>
#include <numeric>

// Turns the chosen rows of the current frame into boxes, computes a new position for each box and
// stores the result as one history step. The box arithmetic works on plain values and knows
// nothing of frames or items; AlignItems and DistributeItems feed it from RowItems and hand its
// answer to PlaceItems. Positions travel as 64-bit pairs in the order of the rows, and PlaceItems
// alone narrows them to 32 bits and touches the document.
QString VXAlignName(TVXAlign how) {
    switch (how) {
    case TVXAlign::Left:
        return rsStepAlignLeft;
    case TVXAlign::CenterH:
        return rsStepAlignCenterH;
    case TVXAlign::Right:
        return rsStepAlignRight;
    case TVXAlign::Top:
        return rsStepAlignTop;
    case TVXAlign::CenterV:
        return rsStepAlignCenterV;
    case TVXAlign::Bottom:
        return rsStepAlignBottom;
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

// Returns one position per box in the order given, which PlaceItems relies on to pair positions
// with rows. Only the coordinate of the chosen axis changes; the other is passed through.
std::vector<std::pair<qint64, qint64>> VXAlignBoxes(const std::vector<TVXPlaceBox>& boxes,
                                                    TVXAlign how) {
    std::vector<std::pair<qint64, qint64>> result;
    if (boxes.empty()) return result;
    // One box is aligned to the origin.
    std::optional<TVXPlaceBox> bounds = TVXPlaceBox{};
    if (boxes.size() > 1) {
        bounds.reset();
        for (const TVXPlaceBox& b : boxes)
            bounds = VXBoundsOf(bounds, b);
    }
    const qint64 left = bounds->X, top = bounds->Y, right = bounds->Right(),
                 bottom = bounds->Bottom();
    // The centre of the bounds, rounded down as a box's own centre is.
    const qint64 middleX = left + (right - left) / 2, middleY = top + (bottom - top) / 2;
    result.reserve(boxes.size());
    for (const TVXPlaceBox& b : boxes) {
        qint64 x = b.X, y = b.Y;
        switch (how) {
        case TVXAlign::Left:
            x = left;
            break;
        case TVXAlign::CenterH:
            // With bounds from 0 to 101 the middle is 50, so a box 31 wide goes to 50 - 15 = 35.
            x = middleX - b.Width / 2;
            break;
        case TVXAlign::Right:
            x = right - b.Width;
            break;
        case TVXAlign::Top:
            y = top;
            break;
        case TVXAlign::CenterV:
            y = middleY - b.Height / 2;
            break;
        case TVXAlign::Bottom:
            y = bottom - b.Height;
            break;
        }
        result.emplace_back(x, y);
    }
    return result;
}

std::vector<std::pair<qint64, qint64>> VXDistributeBoxes(const std::vector<TVXPlaceBox>& boxes,
                                                         bool horizontal) {
    std::vector<std::pair<qint64, qint64>> result;
    result.reserve(boxes.size());
    for (const TVXPlaceBox& b : boxes)
        result.emplace_back(b.X, b.Y);
    const qsizetype n = qsizetype(boxes.size());
    // Fewer than three boxes keep their positions, which PlaceItems then sees as no change, so no
    // step is made.
    if (n < 3) return result;
    const auto low = [&](qsizetype i) { return horizontal ? boxes[i].X : boxes[i].Y; };
    const auto size = [&](qsizetype i) { return horizontal ? boxes[i].Width : boxes[i].Height; };
    std::vector<qsizetype> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Boxes are spread in order of their left or top edge; stable, so those with equal edges keep
    // their row order.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return low(a) < low(b); });
    const qsizetype first = order.front(), last = order.back();
    qint64 sizes = 0;
    for (qsizetype i : order)
        sizes += size(i);
    // The k-th box starts after the boxes before it and k shares of the room, rounded down, so
    // that the last box stays where it is and the gaps differ by a pixel at most.
    const qint64 room = low(last) + size(last) - low(first) - sizes;
    qint64 before = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype i = order[k];
        // Boxes 10 wide at 0, 20 and 50 leave room 60 - 0 - 30 = 30: the middle one goes to 0 + 10
        // + 15 = 25, the last to 0 + 20 + 30 = 50, where it was. Overlapping boxes can make the
        // room negative; with -5 the gaps become -3 and -2.
        const qint64 pos = low(first) + before + VXFloorDiv(room * k, n - 1);
        (horizontal ? result[i].first : result[i].second) = pos;
        before += size(i);
    }
    return result;
}

namespace {

std::vector<TVXPlaceBox> BoxesOf(const std::vector<TVXItem*>& items) {
    std::vector<TVXPlaceBox> boxes;
    boxes.reserve(items.size());
    for (const TVXItem* item : items)
        boxes.push_back({item->PosX, item->PosY, item->Width, item->Height});
    return boxes;
}

} // namespace

void TVXSession::PlaceItems(const TVXRows& rows, const QString& stepName,
                            const std::vector<std::pair<qint64, qint64>>& positions) {
    TVXRows valid = ValidRows(rows);
    TVXList* frame = CurFrame();
    // One position per valid row is required, since both lists are walked by the same index; a
    // mismatch changes nothing.
    if (valid.empty() || frame == nullptr || positions.size() != valid.size()) return;
    TVXMoveEdit::TPositions before, after;
    before.reserve(valid.size());
    after.reserve(valid.size());
    for (size_t k = 0; k < valid.size(); ++k) {
        const TVXItem* item = frame->Items(valid[k]);
        before.emplace_back(item->PosX, item->PosY);
        after.emplace_back(VXSaturate32(positions[k].first), VXSaturate32(positions[k].second));
    }
    // Compared after the clamping to 32 bits, so an item already held at the limit counts as
    // unmoved. Without this test an undo step that does nothing would enter the history.
    if (before == after) {
        FDocument.Show(frame->Id, true);
        return;
    }
    FDocument.Push(new TVXMoveEdit(FDocument, stepName, *frame, std::move(valid), std::move(before),
                                   std::move(after), false));
}

void TVXSession::AlignItems(const TVXRows& rows, TVXAlign how) {
    PlaceItems(rows, VXAlignName(how), VXAlignBoxes(BoxesOf(RowItems(rows)), how));
}

void TVXSession::DistributeItems(const TVXRows& rows, bool horizontal) {
    PlaceItems(rows, horizontal ? rsStepDistributeH : rsStepDistributeV,
               VXDistributeBoxes(BoxesOf(RowItems(rows)), horizontal));
}
