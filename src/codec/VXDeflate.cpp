// Huffman-only deflate: per block a histogram, a length-limited Huffman code, its dynamic
// header, then one code per byte through a 64-bit bit buffer.
#include "VXDeflate.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bytes coded with one Huffman code: large enough that the header does not matter, small
// enough to follow changes of the picture.
constexpr size_t kBlockBytes = 64 * 1024;
constexpr uint8_t kCodeLenOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                       11, 4,  12, 3, 13, 2, 14, 1, 15};

// Canonical codes for the lengths, bit-reversed as deflate sends them.
void Codes(const uint8_t* lens, unsigned n, uint16_t* codes) {
    unsigned count[16] = {}, next[16] = {};
    for (unsigned i = 0; i < n; ++i)
        ++count[lens[i]];
    count[0] = 0;
    for (unsigned len = 1, code = 0; len <= 15; ++len) {
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    for (unsigned i = 0; i < n; ++i) {
        const unsigned len = lens[i];
        codes[i] = 0;
        if (len == 0) continue;
        const unsigned code = next[len]++;
        unsigned rev = 0;
        for (unsigned b = 0; b < len; ++b)
            rev |= ((code >> b) & 1u) << (len - 1 - b);
        codes[i] = uint16_t(rev);
    }
}

// Lengths 3 to 258 as their codes 257 to 285 and extra bits.
struct TLengthCodes {
    uint16_t Symbol[259];
    uint16_t Base[29];
    uint8_t Extra[29];
    TLengthCodes() {
        static constexpr uint16_t base[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                              15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                              67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr uint8_t extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (unsigned c = 0; c < 29; ++c) {
            Base[c] = base[c];
            Extra[c] = extra[c];
            const unsigned top = c == 28 ? 258 : base[c] + (1u << extra[c]) - 1;
            for (unsigned len = base[c]; len <= top && len <= 258; ++len)
                Symbol[len] = uint16_t(257 + c);
        }
    }
};

const TLengthCodes& LengthCodes() {
    static const TLengthCodes codes;
    return codes;
}

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

} // namespace

void VXHuffmanLengths(const uint32_t* freq, unsigned n, unsigned maxLen, uint8_t* lens) {
    std::fill(lens, lens + n, uint8_t(0));
    std::vector<std::pair<uint64_t, unsigned>> leaves; // (weight, symbol), rarest first
    for (unsigned i = 0; i < n; ++i)
        if (freq[i] > 0) leaves.push_back({freq[i], i});
    for (unsigned i = 0; leaves.size() < 2 && i < n; ++i)
        if (freq[i] == 0) leaves.push_back({1, i});
    std::sort(leaves.begin(), leaves.end());
    const size_t m = leaves.size();
    if (m < 2) return;

    // Huffman's construction with two queues: the leaves in order, and the inner nodes, which
    // are made in order of weight too.
    std::vector<uint64_t> weight(2 * m);
    std::vector<size_t> parent(2 * m, 0);
    for (size_t i = 0; i < m; ++i)
        weight[i] = leaves[i].first;
    size_t leaf = 0, inner = m, made = m;
    auto smallest = [&]() {
        if (leaf < m && (inner == made || weight[leaf] <= weight[inner])) return leaf++;
        return inner++;
    };
    while (made < 2 * m - 1) {
        const size_t a = smallest(), b = smallest();
        weight[made] = weight[a] + weight[b];
        parent[a] = parent[b] = made;
        ++made;
    }
    // Depths: every node's parent was made after it.
    std::vector<unsigned> depth(2 * m - 1, 0);
    std::vector<unsigned> count(std::max<size_t>(m + 1, maxLen + 1), 0);
    for (size_t i = 2 * m - 2; i-- > 0;)
        depth[i] = depth[parent[i]] + 1;
    for (size_t i = 0; i < m; ++i)
        ++count[depth[i]];

    // Too long codes folded to maxLen, then the counts repaired until they fill the code space
    // exactly again.
    for (size_t len = maxLen + 1; len < count.size(); ++len) {
        count[maxLen] += count[len];
        count[len] = 0;
    }
    uint64_t total = 0;
    for (unsigned len = 1; len <= maxLen; ++len)
        total += uint64_t(count[len]) << (maxLen - len);
    while (total != (uint64_t(1) << maxLen)) {
        --count[maxLen];
        for (unsigned len = maxLen - 1; len > 0; --len)
            if (count[len] > 0) {
                --count[len];
                count[len + 1] += 2;
                break;
            }
        --total;
    }
    // The rarest symbols get the longest codes.
    size_t i = 0;
    for (unsigned len = maxLen; len > 0; --len)
        for (unsigned k = 0; k < count[len]; ++k)
            lens[leaves[i++].second] = uint8_t(len);
}

inline void StoreLe64(uint8_t* p, uint64_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    std::memcpy(p, &v, 8);
}

void TVXHuffDeflate::FlushBytes(uint8_t*& p) {
    while (FCount >= 8) {
        *p++ = uint8_t(FBits);
        FBits >>= 8;
        FCount -= 8;
    }
}

inline void TVXHuffDeflate::Put(uint32_t bits, unsigned count, uint8_t*& p) {
    FBits |= uint64_t(bits) << FCount;
    FCount += count;
    if (FCount >= 32) {
        const uint32_t low = uint32_t(FBits);
        const uint8_t b[4] = {uint8_t(low), uint8_t(low >> 8), uint8_t(low >> 16),
                              uint8_t(low >> 24)};
        std::memcpy(p, b, 4);
        p += 4;
        FBits >>= 32;
        FCount -= 32;
    }
}

void TVXHuffDeflate::FlushWhole(uint8_t*& p) {
    while (FCount > 0) {
        *p++ = uint8_t(FBits);
        FBits >>= 8;
        FCount = FCount > 8 ? FCount - 8 : 0;
    }
    FBits = 0;
}

void TVXHuffDeflate::Add(const uint8_t* data, size_t n, QByteArray& out) {
    while (n > 0) {
        const size_t take = std::min(n, kBlockBytes);
        Block(data, take, out);
        data += take;
        n -= take;
    }
}

void TVXHuffDeflate::Block(const uint8_t* data, size_t n, QByteArray& out) {
    // The symbols first: a byte, or a run that repeats the four bytes before it (a pixel),
    // which is most of what zlib's fast level finds in pictures. Then one code for them.
    const TLengthCodes& lc = LengthCodes();
    FSymbols.resize(n);
    uint16_t* sym = FSymbols.data();
    size_t ns = 0;
    uint32_t freq[286] = {};
    uint32_t lits[4][256] = {}; // four tables, so that repeated bytes do not wait on each other
    bool runs = false;
    for (size_t i = 0; i < n;) {
#if defined(__SSE2__)
        if (i >= 4 && n - i >= 16) {
            // Eight bytes at once where none of them starts a run.
            const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i - 4));
            const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(cur, before)));
            const unsigned starts = same & (same >> 1) & (same >> 2) & (same >> 3) & 0xFF;
            const unsigned count = starts ? unsigned(__builtin_ctz(starts)) : 8;
            if (count == 8)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(sym + ns),
                                 _mm_unpacklo_epi8(cur, _mm_setzero_si128()));
            else
                for (unsigned k = 0; k < count; ++k)
                    sym[ns + k] = data[i + k];
            for (unsigned k = 0; k < count; ++k)
                ++lits[k & 3][data[i + k]];
            ns += count;
            i += count;
            if (count == 8) continue;
        }
#endif
        if (i >= 4 && n - i >= 4 && Load32(data + i) == Load32(data + i - 4)) {
            const size_t limit = std::min<size_t>(258, n - i);
            size_t m = 4;
            while (m + 8 <= limit && Load64(data + i + m) == Load64(data + i + m - 4))
                m += 8;
            while (m < limit && data[i + m] == data[i + m - 4])
                ++m;
            const unsigned code = lc.Symbol[m];
            sym[ns++] = uint16_t(code | (m - lc.Base[code - 257]) << 9);
            ++freq[code];
            runs = true;
            i += m;
            continue;
        }
        sym[ns++] = data[i];
        ++lits[0][data[i]];
        ++i;
    }
    for (unsigned b = 0; b < 256; ++b)
        freq[b] = lits[0][b] + lits[1][b] + lits[2][b] + lits[3][b];
    freq[256] = 1; // end of block

    // Literal and length codes, and the one distance code (4) when there are runs; a single
    // code of one bit is allowed there. Without runs one distance code of length 0.
    const unsigned nlit = runs ? 286 : 257, ndist = runs ? 4 : 1;
    uint8_t lens[286 + 4] = {};
    VXHuffmanLengths(freq, nlit, 15, lens);
    if (runs) lens[nlit + 3] = 1;
    uint16_t codes[286];
    Codes(lens, nlit, codes);
    uint32_t clFreq[19] = {};
    for (unsigned k = 0; k < nlit + ndist; ++k)
        ++clFreq[lens[k]];
    uint8_t clLens[19];
    VXHuffmanLengths(clFreq, 19, 7, clLens);
    uint16_t clCodes[19];
    Codes(clLens, 19, clCodes);
    unsigned hclen = 19;
    while (hclen > 4 && clLens[kCodeLenOrder[hclen - 1]] == 0)
        --hclen;

    // Header at most 17 + 57 + 290 * 7 bits, each byte at most 15 bits.
    const qsizetype start = out.size();
    out.resize(start + qsizetype(320 + n * 2));
    uint8_t* p = reinterpret_cast<uint8_t*>(out.data()) + start;
    Put(4, 3, p); // not final, dynamic codes
    Put(nlit - 257, 5, p);
    Put(ndist - 1, 5, p);
    Put(hclen - 4, 4, p);
    for (unsigned k = 0; k < hclen; ++k)
        Put(clLens[kCodeLenOrder[k]], 3, p);
    for (unsigned k = 0; k < nlit + ndist; ++k)
        Put(clCodes[lens[k]], clLens[lens[k]], p);
    // Whole bytes are stored after every symbol without a branch: 8 bytes written, the
    // pointer moved by those complete. A symbol takes at most 15 + 5 + 1 bits, on top of
    // fewer than 8 left over.
    uint32_t table[286];
    for (unsigned k = 0; k < nlit; ++k)
        table[k] = codes[k] | uint32_t(lens[k]) << 16;
    if (FCount >= 8) FlushBytes(p); // after the header
    uint64_t bits = FBits;
    unsigned count = FCount;
    for (size_t k = 0; k < ns; ++k) {
        const unsigned v = sym[k], s = v & 0x1FF;
        bits |= uint64_t(table[s] & 0xFFFF) << count;
        count += table[s] >> 16;
        if (s > 256) {
            bits |= uint64_t(v >> 9) << count;
            count += lc.Extra[s - 257] + 1u; // and distance code 4, a single 0 bit
        }
        StoreLe64(p, bits);
        p += count >> 3;
        bits >>= count & 56;
        count &= 7;
    }
    FBits = bits;
    FCount = count;
    Put(codes[256], lens[256], p);
    out.resize(qsizetype(p - reinterpret_cast<uint8_t*>(out.data())));
}

void TVXHuffDeflate::Finish(bool last, QByteArray& out) {
    uint8_t buf[16];
    uint8_t* p = buf;
    if (last) {
        Put(3, 3, p); // final, fixed codes
        Put(0, 7, p); // end of block
        FlushWhole(p);
    } else {
        Put(0, 3, p); // an empty stored block ends on a byte boundary
        FlushWhole(p);
        const uint8_t empty[4] = {0, 0, 0xFF, 0xFF};
        std::memcpy(p, empty, 4);
        p += 4;
    }
    out.append(reinterpret_cast<const char*>(buf), qsizetype(p - buf));
}

void TVXHuffDeflate::TakeBits(uint64_t& bits, unsigned& count, QByteArray& out) {
    uint8_t buf[8];
    uint8_t* p = buf;
    FlushBytes(p);
    out.append(reinterpret_cast<const char*>(buf), qsizetype(p - buf));
    bits = FBits;
    count = FCount;
    FBits = 0;
    FCount = 0;
}
