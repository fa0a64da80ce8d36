#pragma once
// Aligning and distributing items: the ways, their step names, and the positions they give.
#include <QString>
#include <QtGlobal>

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
};

// The positions the boxes take, in their order. Aligned to the boxes' common bounds, or for a
// single box to the picture's origin (its left edge, centre or right edge on 0).
std::vector<std::pair<qint64, qint64>> VXAlignBoxes(const std::vector<TVXPlaceBox>& boxes,
                                                    TVXAlign how);
// Equal gaps between neighbours along one axis: the first and the last box (by their left or
// top edge, then by order) stay, the others are placed between them. Fewer than three boxes
// stay as they are.
std::vector<std::pair<qint64, qint64>> VXDistributeBoxes(const std::vector<TVXPlaceBox>& boxes,
                                                         bool horizontal);
