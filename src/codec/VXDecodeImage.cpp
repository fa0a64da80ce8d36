// Pixel buffers for decoded pictures, and large scratch blocks of the decoders.
#include "VXDecoders.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
constexpr size_t kHugePage = 2 * 1024 * 1024;

// Huge pages where the last one is at least three quarters used: the time saved is large (on a
// virtual machine a 4 KiB page's first touch was measured at about 11 us, a 2 MiB page's at
// about 0.2 ms), the memory wasted small.
bool WantsHugePages(size_t bytes) {
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    return bytes >= kHugePage / 2 && (rounded - bytes) * 4 <= rounded;
}
#endif

void FreeBuffer(void* p) {
    std::free(p);
}

// A buffer that is written once from start to end right after it is allocated: with 4 KiB pages
// the first touch of each page adds a large share of the decoding time (a third for a JPEG).
// Asking for huge pages, where the system grants them on request, takes most of that away.
void* NewBuffer(size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (WantsHugePages(bytes)) {
        const size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* p = std::aligned_alloc(kHugePage, size);
        if (p) madvise(p, size, MADV_HUGEPAGE);
        return p;
    }
#endif
    return std::malloc(bytes);
}

size_t ImageBytes(int width, int height, QImage::Format format) {
    const qsizetype stride =
        (qsizetype(width) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    return size_t(stride) * size_t(height);
}

// One buffer shared by two images, freed with the last copy of either.
struct TSharedBuffer {
    std::atomic<int> Refs{2};
    void* Data = nullptr;
};

void ReleaseShared(void* info) {
    auto* shared = static_cast<TSharedBuffer*>(info);
    if (shared->Refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    FreeBuffer(shared->Data);
    delete shared;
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
    if (WantsHugePages(bytes)) {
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

bool VXNewImagePair(int width, int height, QImage::Format first, QImage::Format second,
                    QImage& a, QImage& b) {
    a = b = QImage();
    if (width <= 0 || height <= 0) return false;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Two images of one picture often fill huge pages together where neither would alone.
    const size_t bytesA = ImageBytes(width, height, first);
    const size_t bytes = bytesA + ImageBytes(width, height, second);
    if (!WantsHugePages(bytesA) && WantsHugePages(bytes)) {
        auto* shared = new (std::nothrow) TSharedBuffer;
        if (!shared) return false;
        shared->Data = NewBuffer(bytes);
        if (!shared->Data) {
            delete shared;
            return false;
        }
        auto* base = static_cast<uchar*>(shared->Data);
        a = QImage(base, width, height, qsizetype(bytesA / size_t(height)), first, ReleaseShared,
                   shared);
        if (a.isNull()) {
            FreeBuffer(shared->Data);
            delete shared;
            return false;
        }
        b = QImage(base + bytesA, width, height, qsizetype((bytes - bytesA) / size_t(height)),
                   second, ReleaseShared, shared);
        if (b.isNull()) {
            ReleaseShared(shared); // the second reference was never taken
            a = QImage();
            return false;
        }
        return true;
    }
#endif
    a = VXNewImage(width, height, first);
    b = VXNewImage(width, height, second);
    return !a.isNull() && !b.isNull();
}

bool VXSharesBuffer(const QImage& a, const QImage& b) {
    return !a.isNull() && b.constBits() == a.constBits() + a.sizeInBytes();
}
