#include "VXInflateZlib.h"

#include <memory>

#include <libdeflate.h>

namespace {

struct TFreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// A decompressor is a few kilobytes of tables; each thread keeps its own.
libdeflate_decompressor* ThreadDecompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, TFreeDecompressor> d(
        libdeflate_alloc_decompressor());
    return d.get();
}

} // namespace

bool VXInflateZlib(const unsigned char* in, size_t inLen, unsigned char* out, size_t outLen,
                   size_t* used) {
    libdeflate_decompressor* d = ThreadDecompressor();
    if (d == nullptr) return false;
    size_t took = 0;
    // No place for the output's length: anything but exactly outLen bytes is a failure.
    if (libdeflate_zlib_decompress_ex(d, in, inLen, out, outLen, &took, nullptr) !=
        LIBDEFLATE_SUCCESS)
        return false;
    *used = took;
    return true;
}

unsigned VXAdler32(unsigned adler, const unsigned char* data, size_t len) {
    return libdeflate_adler32(adler, data, len);
}
