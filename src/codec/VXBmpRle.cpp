// Run-length encoded bitmaps: RLE8, RLE4 and the 24-bit runs of OS/2 files. Runs and literal
// stretches that reach past the right edge are clipped there; deltas may skip rows; pixels that
// no run sets keep the colour the picture was filled with.
#include "VXBmpParts.h"

#include <algorithm>

namespace {

QRgb Bgr(const uchar* p) {
    return qRgb(p[2], p[1], p[0]);
}

} // namespace

bool VXDecodeBmpRle(TVXBmpInput& in, TVXBmpRle kind, const QRgb* palette, QImage& img) {
    const int w = img.width(), h = img.height();
    int x = 0, y = 0; // y counts rows from the bottom, as the file stores them; x stops at w
    auto row = [&] { return reinterpret_cast<QRgb*>(img.scanLine(h - 1 - y)); };
    while (y < h) {
        const uchar* op = in.Take(2);
        // A file whose data stops right after its last pixel is whole; anywhere else, cut short.
        if (!op) return y == h - 1 && x >= w;
        const int n = op[0], code = op[1];
        if (n > 0) { // a run of n pixels
            QRgb c[2];
            if (kind == TVXBmpRle::Rle24) {
                const uchar* rest = in.Take(2);
                if (!rest) return false;
                const uchar bgr[3] = {uchar(code), rest[0], rest[1]};
                c[0] = c[1] = Bgr(bgr);
            } else if (kind == TVXBmpRle::Rle8) {
                c[0] = c[1] = palette[code];
            } else {
                c[0] = palette[code >> 4], c[1] = palette[code & 15];
            }
            QRgb* d = row();
            for (int i = 0, end = std::min(n, w - x); i < end; ++i)
                d[x + i] = c[i & 1];
            x = std::min(x + n, w);
        } else if (code == 0) { // end of line
            x = 0;
            ++y;
        } else if (code == 1) { // end of bitmap: the rest stays undefined
            return true;
        } else if (code == 2) { // delta: move right and up
            const uchar* d = in.Take(2);
            if (!d) return false;
            x = std::min(x + d[0], w);
            y += d[1];
        } else { // code literal pixels, padded to an even number of bytes
            const int bytes = kind == TVXBmpRle::Rle8   ? code
                              : kind == TVXBmpRle::Rle4 ? (code + 1) / 2
                                                        : code * 3;
            const uchar* s = in.Take(bytes + (bytes & 1));
            if (!s) return false;
            QRgb* d = row();
            for (int i = 0, end = std::min(code, w - x); i < end; ++i)
                d[x + i] = kind == TVXBmpRle::Rle8   ? palette[s[i]]
                           : kind == TVXBmpRle::Rle4 ? palette[(s[i / 2] >> (i & 1 ? 0 : 4)) & 15]
                                                     : Bgr(s + 3 * i);
            x = std::min(x + code, w);
        }
    }
    return true;
}
