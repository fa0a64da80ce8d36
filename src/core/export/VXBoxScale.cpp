/*
 * Shrinks an image by averaging areas: an output pixel is the mean of the source pixels it covers,
 * those covered in part counting by their share. The spans and weights of both axes are worked out
 * once; each output row then sums its source rows, first across and then down, in a row of floats
 * that is rounded only at the end. Requested sizes are clamped to the source size, so nothing is
 * enlarged.
 */
#include "VXBoxScale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The source pixels each output pixel of one axis covers, and how much of each.
struct TSpan {
    int First = 0;
    int Count = 0;
    int Weights = 0; // offset into the weight table
};

// The weights of one output pixel add up to 1, apart from float rounding. From 5 to 2 pixels the
// step is 2.5: the first output takes pixels 0, 1 and 2 with 0.4, 0.4 and 0.2, the second takes 2,
// 3 and 4 with 0.2, 0.4 and 0.4.
void MakeSpans(int from, int to, std::vector<TSpan>& spans, std::vector<float>& weights) {
    const double step = double(from) / to;
    spans.resize(size_t(to));
    weights.clear();
    for (int o = 0; o < to; ++o) {
        const double a = o * step, b = std::min<double>(from, (o + 1) * step);
        const int first = int(std::floor(a)), last = std::min(from, int(std::ceil(b)));
        spans[size_t(o)] = {first, last - first, int(weights.size())};
        for (int i = first; i < last; ++i)
            weights.push_back(float((std::min<double>(i + 1, b) - std::max<double>(i, a)) / step));
    }
}

} // namespace

bool VXBoxScale(const QImage& source, int width, int height, QImage& out) {
    const int sw = source.width(), sh = source.height();
    // The inner max keeps the clamp's upper bound from falling below 1 for an empty source, which
    // is turned away further down.
    width = std::clamp(width, 1, std::max(sw, 1));
    height = std::clamp(height, 1, std::max(sh, 1));
    // A buffer that already fits is reused, so repeated calls with the same size need no new
    // image.
    if (out.width() != width || out.height() != height || out.format() != source.format())
        out = QImage(width, height, source.format());
    if (out.isNull() || source.isNull()) return false;
    const bool opaque = source.format() == QImage::Format_RGB32;

    std::vector<TSpan> xs, ys;
    std::vector<float> xw, yw;
    MakeSpans(sw, width, xs, xw);
    MakeSpans(sh, height, ys, yw);
    std::vector<float> acc(size_t(width) * 4);
    for (int oy = 0; oy < height; ++oy) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        const TSpan& sy = ys[size_t(oy)];
        for (int k = 0; k < sy.Count; ++k) {
            const auto* src = reinterpret_cast<const QRgb*>(source.constScanLine(sy.First + k));
            const float wy = yw[size_t(sy.Weights + k)];
            for (int ox = 0; ox < width; ++ox) {
                const TSpan& sx = xs[size_t(ox)];
                float b = 0, g = 0, r = 0, a = 0;
                for (int j = 0; j < sx.Count; ++j) {
                    const QRgb p = src[sx.First + j];
                    const float w = xw[size_t(sx.Weights + j)];
                    b += w * float(p & 0xFF);
                    g += w * float((p >> 8) & 0xFF);
                    r += w * float((p >> 16) & 0xFF);
                    a += w * float(p >> 24);
                }
                float* d = acc.data() + size_t(ox) * 4;
                d[0] += wy * b;
                d[1] += wy * g;
                d[2] += wy * r;
                d[3] += wy * a;
            }
        }
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(oy));
        for (int ox = 0; ox < width; ++ox) {
            const float* d = acc.data() + size_t(ox) * 4;
            // Adding a half before the cut rounds to nearest, as 99.6 gives 100; the clamp holds
            // sums that float error pushes out of range.
            auto byte = [](float v) { return quint32(std::clamp(int(v + 0.5f), 0, 255)); };
            const quint32 a = opaque ? 255 : byte(d[3]);
            // Premultiplied colour never exceeds its alpha, also after rounding.
            dst[ox] = (a << 24) | (std::min(byte(d[2]), a) << 16) | (std::min(byte(d[1]), a) << 8) |
                      std::min(byte(d[0]), a);
        }
    }
    return true;
}
