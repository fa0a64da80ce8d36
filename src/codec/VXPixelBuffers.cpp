#include "VXPixelBuffers.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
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

// One buffer shared by several images, freed with the last copy of any.
struct TSharedBuffer {
    std::atomic<int> Refs;
    void* Data = nullptr;
    size_t Used = 0; // handed out from the start
};

// Null when memory runs out.
TSharedBuffer* NewSharedBuffer(size_t bytes, int refs) {
    auto* shared = new (std::nothrow) TSharedBuffer;
    if (!shared) return nullptr;
    shared->Refs = refs;
    shared->Data = NewBuffer(bytes);
    if (!shared->Data) {
        delete shared;
        return nullptr;
    }
    return shared;
}

void ReleaseShared(void* info) {
    auto* shared = static_cast<TSharedBuffer*>(info);
    if (shared->Refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    FreeBuffer(shared->Data);
    delete shared;
}

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// Pictures too small to fill huge pages alone (a 512 x 512 one takes 1 MiB) share a block of
// them, handed out in turn; the block goes with the last of its pictures. Small ones stay out, so
// that one long-lived small picture never holds a whole block.
constexpr size_t kSlabMin = 256 * 1024;
constexpr size_t kSlabSize = kHugePage;

std::mutex gSlabLock;
// The block handed out from, under gSlabLock; its pictures hold it, and this while it is current.
TSharedBuffer* gSlab = nullptr;

// Room for bytes in the current block, or in a new one; null when memory runs out.
uchar* SlabPlace(size_t bytes, TSharedBuffer*& slab) {
    std::lock_guard g(gSlabLock);
    if (gSlab == nullptr || kSlabSize - gSlab->Used < bytes) {
        TSharedBuffer* fresh = NewSharedBuffer(kSlabSize, 1);
        if (!fresh) return nullptr;
        if (gSlab) ReleaseShared(gSlab);
        gSlab = fresh;
    }
    slab = gSlab;
    uchar* p = static_cast<uchar*>(slab->Data) + slab->Used;
    slab->Used += (bytes + 63) / 64 * 64;
    slab->Refs.fetch_add(1, std::memory_order_relaxed);
    return p;
}
#endif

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
    if (bytes >= kSlabMin && bytes <= kSlabSize) {
        TSharedBuffer* slab = nullptr;
        uchar* p = SlabPlace(bytes, slab);
        if (!p) return QImage();
        QImage img(p, width, height, stride, format, ReleaseShared, slab);
        if (img.isNull()) ReleaseShared(slab);
        return img;
    }
#endif
    Q_UNUSED(bytes);
    return QImage(width, height, format);
}

bool VXNewImagePair(int width, int height, QImage::Format first, QImage::Format second, QImage& a,
                    QImage& b) {
    a = b = QImage();
    if (width <= 0 || height <= 0) return false;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Two images of one picture often fill huge pages together where neither would alone.
    const size_t bytesA = ImageBytes(width, height, first);
    const size_t bytes = bytesA + ImageBytes(width, height, second);
    if (!WantsHugePages(bytesA) && WantsHugePages(bytes)) {
        TSharedBuffer* shared = NewSharedBuffer(bytes, 2);
        if (!shared) return false;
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

void VXHeapOnHugePages() {
#if defined(__linux__) && defined(MADV_HUGEPAGE) && defined(__GLIBC__)
    // The window's own blocks (its backing store above all, 13 MB at 2320 x 1380) otherwise come
    // in fresh 4 KiB pages, whose first touch took a third of the start on a virtual machine. The
    // heap is grown once by a reserve, asked for in huge pages while nothing lies in it yet, and
    // blocks up to 32 MiB are taken from it rather than from pages of their own.
    constexpr size_t kReserve = 64u << 20;
    mallopt(M_TRIM_THRESHOLD, int(2 * kReserve));
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, int(kReserve));
    auto* before = static_cast<char*>(sbrk(0));
    void* volatile block = std::malloc(1 << 20); // grows the heap by the reserve too
    auto* after = static_cast<char*>(sbrk(0));
    std::free(block);
    mallopt(M_TOP_PAD, 128 << 10); // the default again
    if (before == reinterpret_cast<char*>(-1) || after - before < ptrdiff_t(kReserve)) return;
    const auto start =
        (reinterpret_cast<uintptr_t>(before) + kHugePage - 1) / kHugePage * kHugePage;
    const auto end = reinterpret_cast<uintptr_t>(after) / kHugePage * kHugePage;
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}
