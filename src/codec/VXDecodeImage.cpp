// Pixel buffers for decoded pictures.
#include "VXDecoders.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// Below this, ordinary pages are fine; above, the last huge page wastes at most a small share.
constexpr qsizetype kHugeFrom = 8 * 1024 * 1024;
constexpr size_t kHugePage = 2 * 1024 * 1024;

void FreeBuffer(void* p) {
    std::free(p);
}
#endif

} // namespace

// A big picture is written once from top to bottom right after it is allocated; with 4 KiB pages
// the first touch of each page adds a large share of the decoding time (a third for a JPEG).
// Asking for huge pages, where the system grants them on request, takes most of that away.
QImage VXNewImage(int width, int height, QImage::Format format) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (width > 0 && height > 0) {
        const qsizetype stride =
            (qsizetype(width) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
        const qsizetype bytes = stride * height;
        if (bytes >= kHugeFrom) {
            const size_t size = (size_t(bytes) + kHugePage - 1) / kHugePage * kHugePage;
            void* p = std::aligned_alloc(kHugePage, size);
            if (!p) return QImage();
            madvise(p, size, MADV_HUGEPAGE);
            QImage img(static_cast<uchar*>(p), width, height, stride, format, FreeBuffer, p);
            if (img.isNull()) std::free(p);
            return img;
        }
    }
#endif
    return QImage(width, height, format);
}
