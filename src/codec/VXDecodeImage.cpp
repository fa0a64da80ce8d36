// Pixel buffers for decoded pictures, and large scratch blocks of the decoders.
#include "VXDecoders.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// Below this, ordinary pages are fine; above, the last huge page wastes at most a small share.
constexpr size_t kHugeFrom = 8 * 1024 * 1024;
constexpr size_t kHugePage = 2 * 1024 * 1024;
#endif

void FreeBuffer(void* p) {
    std::free(p);
}

// A buffer that is written once from start to end right after it is allocated: with 4 KiB pages
// the first touch of each page adds a large share of the decoding time (a third for a JPEG).
// Asking for huge pages, where the system grants them on request, takes most of that away.
void* NewBuffer(size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHugeFrom) {
        const size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* p = std::aligned_alloc(kHugePage, size);
        if (p) madvise(p, size, MADV_HUGEPAGE);
        return p;
    }
#endif
    return std::malloc(bytes);
}

} // namespace

void TVXFreeBlock::operator()(uchar* p) const {
    FreeBuffer(p);
}

TVXBlock VXNewBlock(size_t bytes) {
    return TVXBlock(static_cast<uchar*>(NewBuffer(bytes == 0 ? 1 : bytes)));
}

QImage VXNewImage(int width, int height, QImage::Format format) {
    if (width <= 0 || height <= 0) return QImage(width, height, format);
    const qsizetype stride =
        (qsizetype(width) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    const size_t bytes = size_t(stride) * size_t(height);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHugeFrom) {
        void* p = NewBuffer(bytes);
        if (!p) return QImage();
        QImage img(static_cast<uchar*>(p), width, height, stride, format, FreeBuffer, p);
        if (img.isNull()) std::free(p);
        return img;
    }
#endif
    Q_UNUSED(bytes);
    return QImage(width, height, format);
}
