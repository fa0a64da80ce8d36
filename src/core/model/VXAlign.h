#pragma once
// Aligning and distributing items: the ways, their step names, and the positions they give.
#include "VXPicItems.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

enum class TVXAlign { Left, CenterH, Right, Top, CenterV, Bottom };

inline const QString rsStepAlignLeft = QStringLiteral("左揃え");
inline const QString rsStepAlignCenterH = QStringLiteral("左右中央揃え");
inline const QString rsStepAlignRight = QStringLiteral("右揃え");
inline const QString rsStepAlignTop = QStringLiteral("上揃え");
inline const QString rsStepAlignCenterV = QStringLiteral("上下中央揃え");
inline const QString rsStepAlignBottom = QStringLiteral("下揃え");
inline const QString rsStepDistributeH = QStringLiteral("左右に等間隔");
inline const QString rsStepDistributeV = QStringLiteral("上下に等間隔");

// The caption of the entry and the name of its step.
QString VXAlignName(TVXAlign how);

// A box to place: its position and size in picture pixels.
struct TVXPlaceBox {
    qint64 X = 0, Y = 0, Width = 0, Height = 0;
    qint64 Right() const { return X + Width; }
    qint64 Bottom() const { return Y + Height; }
};

inline TVXPlaceBox VXBoxOf(const TVXItem& item) {
    return {item.PosX, item.PosY, item.Width, item.Height};
}

// The common bounds of the boxes; none without one.
inline std::optional<TVXPlaceBox> VXBoundsOf(std::optional<TVXPlaceBox> bounds,
                                             const TVXPlaceBox& box) {
    if (!bounds) return box;
    const qint64 left = std::min(bounds->X, box.X), top = std::min(bounds->Y, box.Y);
    const qint64 right = std::max(bounds->Right(), box.Right());
    const qint64 bottom = std::max(bounds->Bottom(), box.Bottom());
    return TVXPlaceBox{left, top, right - left, bottom - top};
}

// The common bounds of the items' pictures (item pointers; null ones are passed over, and with
// `sized` those without a size); none without an item.
template <class Items>
std::optional<TVXPlaceBox> VXItemBounds(const Items& items, bool sized = false) {
    std::optional<TVXPlaceBox> bounds;
    for (const TVXItem* item : items)
        if (item && (!sized || (item->Width > 0 && item->Height > 0)))
            bounds = VXBoundsOf(bounds, VXBoxOf(*item));
    return bounds;
}

// The positions the boxes take, in their order. Aligned to the boxes' common bounds, or for a
// single box to the picture's origin (its left edge, centre or right edge on 0).
std::vector<std::pair<qint64, qint64>> VXAlignBoxes(const std::vector<TVXPlaceBox>& boxes,
                                                    TVXAlign how);
// Equal gaps between neighbours along one axis: the first and the last box (by their left or
// top edge, then by order) stay, the others are placed between them. Fewer than three boxes
// stay as they are.
std::vector<std::pair<qint64, qint64>> VXDistributeBoxes(const std::vector<TVXPlaceBox>& boxes,
                                                         bool horizontal);
