#include "VXPixelBuffers.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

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
    size_t Size = 0;
    size_t Used = 0; // handed out from the start
};

// Null when memory runs out.
TSharedBuffer* NewSharedBuffer(size_t bytes, int refs) {
    auto* shared = new (std::nothrow) TSharedBuffer;
    if (!shared) return nullptr;
    shared->Refs = refs;
    shared->Size = bytes;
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

// Pictures too small to fill huge pages alone (a 512 x 512 one takes 1 MiB) share a block of
// them, handed out in turn; the block goes with the last of its pictures. Small ones stay out, so
// that one long-lived small picture never holds a whole block.
constexpr size_t kSlabMin = 256 * 1024;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
constexpr bool kShareSlabs = true;
constexpr size_t kSlabSize = kHugePage;
#else
constexpr bool kShareSlabs = false; // only where the blocks come in huge pages
constexpr size_t kSlabSize = 2 * 1024 * 1024;
#endif

// A picture's place in a shared block: what its image frees, and while buffers are reused, what
// is kept for the next picture.
struct TPlace {
    TSharedBuffer* Block = nullptr; // holds a reference
    uchar* Data = nullptr;
    size_t Size = 0;
};

std::mutex gSlabLock;
// Under gSlabLock: the block handed out from (its pictures hold it, and this while it is
// current), and while a TVXBufferReuse lives, the places let go and what they take in all.
TSharedBuffer* gSlab = nullptr;
int gReusers = 0;
size_t gReuseLimit = 0, gKeptBytes = 0;
std::vector<TPlace*> gKept;

// While buffers are reused, places come from larger blocks: a place is never freed before the
// reuse ends, and pages not reached yet take no memory, so a picture a little over 1 MiB (with
// the room of a decoder working in place) wastes little.
constexpr size_t kReuseSlabSize = 8 * kSlabSize;

// Room for bytes in the current block, or in a new one; null when memory runs out.
TPlace* NewPlace(size_t bytes) {
    auto* place = new (std::nothrow) TPlace;
    if (!place) return nullptr;
    std::lock_guard g(gSlabLock);
    if (bytes > kSlabSize) {
        // Too large to share: a block of its own.
        place->Block = NewSharedBuffer(bytes, 1);
    } else {
        const size_t slab = gReusers > 0 ? kReuseSlabSize : kSlabSize;
        if (gSlab == nullptr || gSlab->Size - gSlab->Used < bytes) {
            TSharedBuffer* fresh = NewSharedBuffer(slab, 1);
            if (!fresh) {
                delete place;
                return nullptr;
            }
            if (gSlab) ReleaseShared(gSlab);
            gSlab = fresh;
        }
        place->Block = gSlab;
        place->Block->Refs.fetch_add(1, std::memory_order_relaxed);
    }
    if (!place->Block) {
        delete place;
        return nullptr;
    }
    place->Data = static_cast<uchar*>(place->Block->Data) + place->Block->Used;
    place->Size = bytes;
    place->Block->Used += (bytes + 63) / 64 * 64;
    return place;
}

// A kept place of at least bytes that wastes little, or a new one; null when memory runs out.
TPlace* TakePlace(size_t bytes) {
    {
        std::lock_guard g(gSlabLock);
        auto best = gKept.end();
        for (auto it = gKept.begin(); it != gKept.end(); ++it)
            if ((*it)->Size >= bytes && (*it)->Size - bytes <= (*it)->Size / 8 &&
                (best == gKept.end() || (*it)->Size < (*best)->Size))
                best = it;
        if (best != gKept.end()) {
            TPlace* place = *best;
            gKeptBytes -= place->Size;
            *best = gKept.back();
            gKept.pop_back();
            return place;
        }
    }
    return NewPlace(bytes);
}

void FreePlace(TPlace* place) {
    ReleaseShared(place->Block);
    delete place;
}

void ReleasePlace(void* info) {
    auto* place = static_cast<TPlace*>(info);
    {
        std::lock_guard g(gSlabLock);
        if (gReusers > 0 && gKeptBytes + place->Size <= gReuseLimit) {
            gKept.push_back(place);
            gKeptBytes += place->Size;
            return;
        }
    }
    FreePlace(place);
}

} // namespace

bool VXReusingBuffers() {
    std::lock_guard g(gSlabLock);
    return gReusers > 0;
}

TVXBufferReuse::TVXBufferReuse(size_t bytes) {
    std::lock_guard g(gSlabLock);
    ++gReusers;
    gReuseLimit = std::max(gReuseLimit, bytes);
}

TVXBufferReuse::~TVXBufferReuse() {
    std::vector<TPlace*> kept;
    {
        std::lock_guard g(gSlabLock);
        if (--gReusers > 0) return;
        kept.swap(gKept);
        gKeptBytes = 0;
        gReuseLimit = 0;
        // The pictures that follow share blocks of the usual size again.
        if (gSlab != nullptr && gSlab->Size == kReuseSlabSize) {
            ReleaseShared(gSlab);
            gSlab = nullptr;
        }
    }
    for (TPlace* place : kept)
        FreePlace(place);
}

namespace {

// A picture's buffer, with room before and after its rows; null when memory runs out.
QImage PlacedImage(int width, int height, QImage::Format format, qsizetype stride, size_t before,
                   size_t bytes) {
    bool reuse;
    {
        std::lock_guard g(gSlabLock);
        reuse = gReusers > 0;
    }
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!reuse && WantsHugePages(bytes)) {
        void* p = NewBuffer(bytes);
        if (!p) return QImage();
        QImage img(static_cast<uchar*>(p) + before, width, height, stride, format, FreeBuffer, p);
        if (img.isNull()) std::free(p);
        return img;
    }
#endif
    const bool share = kShareSlabs && bytes >= kSlabMin && bytes <= kSlabSize;
    if (share || (reuse && bytes >= kSlabMin)) {
        TPlace* place = reuse && bytes >= kSlabMin ? TakePlace(bytes) : NewPlace(bytes);
        if (!place) return QImage();
        QImage img(place->Data + before, width, height, stride, format, ReleasePlace, place);
        if (img.isNull()) ReleasePlace(place);
        return img;
    }
    if (before == 0 && bytes == ImageBytes(width, height, format))
        return QImage(width, height, format);
    void* p = std::malloc(bytes);
    if (!p) return QImage();
    QImage img(static_cast<uchar*>(p) + before, width, height, stride, format, FreeBuffer, p);
    if (img.isNull()) std::free(p);
    return img;
}

} // namespace

void TVXFreeBlock::operator()(uchar* p) const {
    FreeBuffer(p);
}

TVXBlock VXNewBlock(size_t bytes) {
    return TVXBlock(static_cast<uchar*>(NewBuffer(bytes == 0 ? 1 : bytes)));
}

QImage VXNewImage(int width, int height, QImage::Format format, size_t before, size_t after) {
    if (width <= 0 || height <= 0) return QImage(width, height, format);
    const qsizetype stride =
        (qsizetype(width) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    const size_t bytes = before + size_t(stride) * size_t(height) + after;
    return PlacedImage(width, height, format, stride, before, bytes);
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
