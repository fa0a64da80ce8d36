#pragma once
// The pictures of the export benchmark, shared with the decoding benchmark: 100 RGBA pictures of
// 512 x 512, smooth colour fields like an illustration's or the same with the grain of a
// photograph, each with a soft round alpha edge.
#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace vxbench {

constexpr int Pictures = 100;
constexpr int Side = 512;

inline QImage MakePicture(int index, bool grainy) {
    QImage img(Side, Side, QImage::Format_ARGB32);
    QRandomGenerator rng(quint32(1000 + index));
    const double phase = index * 0.7;
    for (int y = 0; y < Side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < Side; ++x) {
            const int grain = grainy ? int(rng.bounded(17)) - 8 : 0;
            const int r = 128 + int(100 * std::sin(x / 61.0 + phase)) + grain;
            const int g = 128 + int(100 * std::sin(y / 47.0 - phase)) + grain;
            const int b = 128 + int(100 * std::sin((x + y) / 83.0 + 2 * phase)) + grain;
            const double d = std::hypot(x - Side / 2.0, y - Side / 2.0) / (Side / 2.0);
            const int a = d < 0.8 ? 255 : d > 1.0 ? 0 : int(255 * (1.0 - d) / 0.2);
            line[x] = qRgba(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255), a);
        }
    }
    return img;
}

} // namespace vxbench
