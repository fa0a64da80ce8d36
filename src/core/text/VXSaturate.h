#pragma once
// Wide values (sums of positions, counts, sizes) narrowed to 32 bits stop at the ends of the
// range instead of wrapping around.
#include <QtGlobal>

#include <algorithm>
#include <limits>

constexpr qint32 VXSaturate32(qint64 value) {
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}
