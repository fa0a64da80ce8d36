// The PNG writer's levels 4 to 9 for canvases of a bounded size: libdeflate over the whole
// filtered image at once.
#include "VXPngWriterParts.h"

#include <QSaveFile>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <libdeflate.h>

namespace {

int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Filters row (n bytes, bpp per pixel, prev the row above) with each of the five filters into
// out (1 + n bytes, the type first) and keeps the one whose bytes, taken as signed, sum smallest.
void FilterRow(const uchar* row, const uchar* prev, size_t n, size_t bpp, uchar* out,
               uchar* trial) {
    quint64 best = ~quint64(0);
    for (int f = 0; f <= 4; ++f) {
        quint64 sum = 0;
        for (size_t i = 0; i < n; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = prev[i];
            const int c = i >= bpp ? prev[i - bpp] : 0;
            const int pred = f == 1   ? a
                             : f == 2 ? b
                             : f == 3 ? (a + b) / 2
                             : f == 4 ? Paeth(a, b, c)
                                      : 0;
            const uchar v = uchar(row[i] - pred);
            trial[1 + i] = v;
            sum += v < 128 ? v : 256 - v;
        }
        if (sum < best) {
            best = sum;
            trial[0] = uchar(f);
            std::memcpy(out, trial, 1 + n);
        }
    }
}

struct TFreeCompressor {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

} // namespace

bool VXWritePngWhole(QSaveFile& file, const QImage& image, int level) try {
    TVXPngRows rows(image);
    const size_t n = rows.RowBytes(), h = size_t(image.height());
    std::vector<uchar> filtered((1 + n) * h), line[2], trial(1 + n);
    line[0].assign(n, 0); // the row above the first
    line[1].resize(n);
    for (size_t y = 0; y < h; ++y) {
        std::vector<uchar>& cur = line[(y + 1) & 1];
        if (!rows.Convert(int(y), cur.data())) return false;
        FilterRow(cur.data(), line[y & 1].data(), n, rows.Bpp(), filtered.data() + y * (1 + n),
                  trial.data());
    }
    const std::unique_ptr<libdeflate_compressor, TFreeCompressor> c(
        libdeflate_alloc_compressor(level));
    if (!c) return false;
    std::vector<uchar> out(libdeflate_zlib_compress_bound(c.get(), filtered.size()));
    const size_t size =
        libdeflate_zlib_compress(c.get(), filtered.data(), filtered.size(), out.data(), out.size());
    if (size == 0) return false;
    std::vector<uchar>().swap(filtered);
    TVXIdatWriter idat(file);
    return VXWritePngHead(file, image) &&
           idat.Add(reinterpret_cast<const char*>(out.data()), qint64(size)) && idat.Flush() &&
           TVXIdatWriter::WriteChunk(file, "IEND", QByteArray());
} catch (const std::bad_alloc&) {
    return false;
}
