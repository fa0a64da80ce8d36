// Huffman-only deflate: per block a histogram, a length-limited Huffman code, its dynamic
// header, then one code per byte through a 64-bit bit buffer.
#include "VXDeflate.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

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
    // Four histograms side by side, so that repeated bytes do not wait on each other.
    uint32_t hist[4][256] = {};
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        ++hist[0][data[i]];
        ++hist[1][data[i + 1]];
        ++hist[2][data[i + 2]];
        ++hist[3][data[i + 3]];
    }
    for (; i < n; ++i)
        ++hist[0][data[i]];
    uint32_t freq[257];
    for (unsigned s = 0; s < 256; ++s)
        freq[s] = hist[0][s] + hist[1][s] + hist[2][s] + hist[3][s];
    freq[256] = 1; // end of block

    // 257 literal and length codes, one distance code of length 0: no distances at all.
    uint8_t lens[258];
    VXHuffmanLengths(freq, 257, 15, lens);
    lens[257] = 0;
    uint16_t codes[257];
    Codes(lens, 257, codes);
    uint32_t clFreq[19] = {};
    for (unsigned s = 0; s < 258; ++s)
        ++clFreq[lens[s]];
    uint8_t clLens[19];
    VXHuffmanLengths(clFreq, 19, 7, clLens);
    uint16_t clCodes[19];
    Codes(clLens, 19, clCodes);
    unsigned hclen = 19;
    while (hclen > 4 && clLens[kCodeLenOrder[hclen - 1]] == 0)
        --hclen;

    // Header at most 17 + 57 + 258 * 7 bits, each byte at most 15 bits.
    const qsizetype start = out.size();
    out.resize(start + qsizetype(300 + n * 2));
    uint8_t* p = reinterpret_cast<uint8_t*>(out.data()) + start;
    Put(4, 3, p); // not final, dynamic codes
    Put(0, 5, p); // 257 literal and length codes
    Put(0, 5, p); // 1 distance code
    Put(hclen - 4, 4, p);
    for (unsigned k = 0; k < hclen; ++k)
        Put(clLens[kCodeLenOrder[k]], 3, p);
    for (unsigned s = 0; s < 258; ++s)
        Put(clCodes[lens[s]], clLens[lens[s]], p);
    // Two codes between checks: 15 + 15 bits on top of fewer than 32.
    uint64_t bits = FBits;
    unsigned count = FCount;
    i = 0;
    for (; i + 2 <= n; i += 2) {
        const uint8_t a = data[i], b = data[i + 1];
        bits |= uint64_t(codes[a]) << count;
        count += lens[a];
        bits |= uint64_t(codes[b]) << count;
        count += lens[b];
        if (count >= 32) {
            const uint32_t low = uint32_t(bits);
            const uint8_t w[4] = {uint8_t(low), uint8_t(low >> 8), uint8_t(low >> 16),
                                  uint8_t(low >> 24)};
            std::memcpy(p, w, 4);
            p += 4;
            bits >>= 32;
            count -= 32;
        }
    }
    FBits = bits;
    FCount = count;
    for (; i < n; ++i)
        Put(codes[data[i]], lens[data[i]], p);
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
