// CRC-32 of PNG chunks: zlib's table-driven code, and where the processor can multiply without
// carries a folding loop several times faster for all but the last few bytes.
#include "VXCrc32.h"

#include <algorithm>

#include <zlib.h>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__GNUC__) && defined(__x86_64__)
// Set only where FoldCrc is compiled, so VXCrc32 can test for it without repeating the platform
// check.
#define VX_HAS_CLMUL_CRC 1
// CRC-32 by carry-less multiplication, folding 64 bytes at a time (the bit-reflected constants
// of Intel's paper on CRC computation with PCLMULQDQ). len >= 64, a multiple of 16; crc is
// taken and given inverted.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldCrc(const unsigned char* buf, size_t len,
                                                          uint32_t crc) {
    // Each pair holds the multipliers for the low and high half of a lane: k1k2 carries it 64
    // bytes ahead, k3k4 16 bytes.
    alignas(16) static const uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const uint64_t poly[] = {0x01db710641, 0x01f7011641};
    __m128i x0, x1, x2, x3, x4, x5, x6, x7, x8, y5, y6, y7, y8;
    x1 = _mm_loadu_si128((const __m128i*)(buf + 0x00));
    x2 = _mm_loadu_si128((const __m128i*)(buf + 0x10));
    x3 = _mm_loadu_si128((const __m128i*)(buf + 0x20));
    x4 = _mm_loadu_si128((const __m128i*)(buf + 0x30));
    // The running CRC enters through the first four data bytes, which makes this stretch continue
    // the previous one.
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(int(crc)));
    x0 = _mm_load_si128((const __m128i*)k1k2);
    buf += 64;
    len -= 64;
    // Four independent lanes: 0x00 multiplies the low halves, 0x11 the high ones, and both
    // products XORed with the data 64 bytes on replace the lane without changing the remainder.
    while (len >= 64) {
        x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
        x7 = _mm_clmulepi64_si128(x3, x0, 0x00);
        x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
        x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
        x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
        y5 = _mm_loadu_si128((const __m128i*)(buf + 0x00));
        y6 = _mm_loadu_si128((const __m128i*)(buf + 0x10));
        y7 = _mm_loadu_si128((const __m128i*)(buf + 0x20));
        y8 = _mm_loadu_si128((const __m128i*)(buf + 0x30));
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), y5);
        x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), y6);
        x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), y7);
        x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), y8);
        buf += 64;
        len -= 64;
    }
    // Merges the four lanes into x1, each fold carrying it 16 bytes on to the next lane.
    x0 = _mm_load_si128((const __m128i*)k3k4);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x3), x5);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x4), x5);
    // At most three blocks of 16 bytes are left here.
    while (len >= 16) {
        x2 = _mm_loadu_si128((const __m128i*)buf);
        x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
        buf += 16;
        len -= 16;
    }
    // Reduces 128 bits to 64. x0 must still hold k3k4, as 0x10 picks its high constant for the low
    // half of x1.
    x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
    x3 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_srli_si128(x1, 8);
    x1 = _mm_xor_si128(x1, x2);
    x0 = _mm_loadl_epi64((const __m128i*)k5k0);
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, x3);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    // Barrett reduction: one multiplication estimates the quotient, the next multiplies it by the
    // polynomial, and the XOR leaves the remainder in the second 32-bit element.
    x0 = _mm_load_si128((const __m128i*)poly);
    x2 = _mm_and_si128(x1, x3);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x10);
    x2 = _mm_and_si128(x2, x3);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return uint32_t(_mm_extract_epi32(x1, 1));
}
#endif

} // namespace

// Takes and returns the CRC in zlib's plain form, so a result can be passed in again for the next
// stretch. With n of 0 crc comes back unchanged.
quint32 VXCrc32(quint32 crc, const uchar* data, size_t n) {
#if defined(VX_HAS_CLMUL_CRC)
    static const bool clmul = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    if (clmul && n >= 64) {
        // Rounds down to whole 16-byte blocks: for n = 100, FoldCrc takes 96 bytes and zlib the
        // last 4. The inversions translate between zlib's form and FoldCrc's.
        const size_t m = n & ~size_t(15);
        crc = ~FoldCrc(data, m, ~crc);
        data += m;
        n -= m;
    }
#endif
    while (n > 0) { // zlib takes at most 4 GiB at once
        // The cap of 1 GiB keeps the conversion to uInt from losing bits.
        const uInt part = uInt(std::min<size_t>(n, 1u << 30));
        crc = quint32(crc32(crc, data, part));
        data += part;
        n -= part;
    }
    return crc;
}
