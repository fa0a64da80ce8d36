// Deflate decoding with a 64-bit bit buffer and one table look-up per code (a second one for
// the rare codes longer than the first table). Every read and write is bounds-checked; the
// only bytes written past outLen are the slack the caller provides, by 8-byte copies.
#include "VXInflate.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Table entries: bits 0-4 the code's whole length (the first table's bits for a link to a
// second table), bits 5-7 the kind, bits 8-15 extra bits (or the second table's bits), bits 16-30
// the value (literal, base of a length or distance, start of the second table), bit 31 set for
// everything but literals.
enum : uint32_t { kLiteral = 0, kBase = 1, kEnd = 2, kLink = 3, kInvalid = 4 };

constexpr uint32_t Entry(uint32_t kind, uint32_t len, uint32_t extra, uint32_t value) {
    return len | kind << 5 | extra << 8 | value << 16 | (kind != kLiteral ? 0x80000000u : 0u);
}
// Literals are the entries that read as not negative.
constexpr bool IsLiteral(uint32_t e) {
    return int32_t(e) >= 0;
}
constexpr uint32_t Len(uint32_t e) {
    return e & 31;
}
constexpr uint32_t Kind(uint32_t e) {
    return (e >> 5) & 7;
}
constexpr uint32_t Extra(uint32_t e) {
    return (e >> 8) & 0xFF;
}
constexpr uint32_t Value(uint32_t e) {
    return (e >> 16) & 0x7FFF;
}

constexpr int kLitBits = 11, kDistBits = 8, kCodeLenBits = 7;
// First table plus the largest second tables: 288 codes longer than 11 bits at 16 entries each,
// 30 distance codes longer than 8 bits at 128.
constexpr size_t kLitTable = (1u << kLitBits) + 288 * 16, kDistTable = (1u << kDistBits) + 30 * 128;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

enum TCodeKind { ckLitLen, ckDist, ckCodeLen };

uint32_t SymbolEntry(TCodeKind kind, unsigned sym, unsigned len) {
    switch (kind) {
    case ckLitLen:
        if (sym < 256) return Entry(kLiteral, len, 0, sym);
        if (sym == 256) return Entry(kEnd, len, 0, 0);
        if (sym < 286) return Entry(kBase, len, kLengthExtra[sym - 257], kLengthBase[sym - 257]);
        return Entry(kInvalid, len, 0, 0);
    case ckDist:
        if (sym < 30) return Entry(kBase, len, kDistExtra[sym], kDistBase[sym]);
        return Entry(kInvalid, len, 0, 0);
    case ckCodeLen:
        break;
    }
    return Entry(kLiteral, len, 0, sym);
}

// Builds the decoding table of a canonical code; false for the sets that zlib refuses too:
// over-subscribed, or incomplete unless it is a single code of one bit (never for the code
// length code). A code without any symbol decodes nothing.
bool Build(const uint8_t* lens, unsigned n, TCodeKind kind, int bits, uint32_t* table,
           size_t capacity) {
    unsigned count[16] = {};
    for (unsigned i = 0; i < n; ++i)
        ++count[lens[i]];
    count[0] = 0;
    unsigned maxLen = 15;
    while (maxLen > 0 && count[maxLen] == 0)
        --maxLen;
    const size_t size = size_t(1) << bits;
    for (size_t i = 0; i < size; ++i)
        table[i] = Entry(kInvalid, 0, 0, 0);
    if (maxLen == 0) return true;
    int left = 1;
    for (unsigned len = 1; len <= 15; ++len) {
        left = (left << 1) - int(count[len]);
        if (left < 0) return false;
    }
    if (left > 0 && (kind == ckCodeLen || maxLen != 1)) return false;

    unsigned next[16] = {};
    for (unsigned len = 1, code = 0; len <= 15; ++len) {
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    size_t used = size;
    const unsigned subBits = maxLen > unsigned(bits) ? maxLen - unsigned(bits) : 0;
    for (unsigned sym = 0; sym < n; ++sym) {
        const unsigned len = lens[sym];
        if (len == 0) continue;
        const unsigned code = next[len]++;
        unsigned rev = 0; // deflate sends codes from their first bit on
        for (unsigned i = 0; i < len; ++i)
            rev |= ((code >> i) & 1u) << (len - 1 - i);
        if (len <= unsigned(bits)) {
            const uint32_t e = SymbolEntry(kind, sym, len);
            for (size_t i = rev; i < size; i += size_t(1) << len)
                table[i] = e;
            continue;
        }
        const size_t first = rev & (size - 1);
        if (Kind(table[first]) != kLink) {
            if (used + (size_t(1) << subBits) > capacity) return false;
            table[first] = Entry(kLink, unsigned(bits), subBits, uint32_t(used));
            for (size_t i = 0; i < (size_t(1) << subBits); ++i)
                table[used + i] = Entry(kInvalid, 0, 0, 0);
            used += size_t(1) << subBits;
        }
        uint32_t* sub = table + Value(table[first]);
        const uint32_t e = SymbolEntry(kind, sym, len);
        for (size_t i = rev >> bits; i < (size_t(1) << subBits); i += size_t(1) << (len - bits))
            sub[i] = e;
    }
    return true;
}

struct TFixedTables {
    uint32_t Lit[kLitTable];
    uint32_t Dist[kDistTable];
    TFixedTables() {
        uint8_t lens[288];
        for (unsigned i = 0; i < 288; ++i)
            lens[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        Build(lens, 288, ckLitLen, kLitBits, Lit, kLitTable);
        for (unsigned i = 0; i < 32; ++i)
            lens[i] = 5;
        Build(lens, 32, ckDist, kDistBits, Dist, kDistTable);
    }
};

const TFixedTables& FixedTables() {
    static const TFixedTables tables;
    return tables;
}

struct TTables {
    uint32_t Lit[kLitTable];
    uint32_t Dist[kDistTable];
    uint32_t CodeLen[1u << kCodeLenBits];
};

class TBits {
public:
    TBits(const uint8_t* in, size_t n) : FP(in), FEnd(in + n) {}

    // 56 to 63 bits in the buffer; past the input's end zero bytes, counted.
    void Refill() {
        if (FEnd - FP >= 8) {
            uint64_t v;
            std::memcpy(&v, FP, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            v = __builtin_bswap64(v);
#endif
            FBuf |= v << FLeft;
            FP += (63 - FLeft) >> 3;
            FLeft |= 56;
        } else {
            while (FLeft < 56) {
                if (FP < FEnd)
                    FBuf |= uint64_t(*FP++) << FLeft;
                else
                    ++FOver;
                FLeft += 8;
            }
        }
    }
    uint32_t Peek(unsigned n) const {
        return uint32_t(FBuf & ((uint64_t(1) << n) - 1));
    }
    void Drop(unsigned n) {
        FBuf >>= n;
        FLeft -= n;
    }
    uint32_t Take(unsigned n) {
        const uint32_t v = Peek(n);
        Drop(n);
        return v;
    }
    // One code through its table.
    uint32_t Decode(const uint32_t* table, int bits) {
        uint32_t e = table[Peek(unsigned(bits))];
        if (Kind(e) == kLink) e = table[Value(e) + ((FBuf >> bits) & ((1u << Extra(e)) - 1))];
        Drop(Len(e));
        return e;
    }
    // Whole bytes that the buffer holds beyond the bits taken; false when bits past the end
    // of the input were taken.
    bool Unread(size_t& bytes) const {
        const size_t held = FLeft >> 3;
        if (FOver > held) return false;
        bytes = held - FOver;
        return true;
    }
    // Goes to the next byte boundary and hands out the position there, emptying the buffer.
    bool Align(const uint8_t*& p) {
        Drop(FLeft & 7);
        size_t unread;
        if (!Unread(unread)) return false;
        p = FP - unread;
        FBuf = 0;
        FLeft = 0;
        FOver = 0;
        return true;
    }
    void Resume(const uint8_t* p) {
        FP = p;
    }
    const uint8_t* Position() const {
        return FP;
    }
    const uint8_t* End() const {
        return FEnd;
    }
    // Virtual bytes beyond the input: a few are normal look-ahead, more mean the stream
    // is cut.
    bool Runaway() const {
        return FOver > 16;
    }

    // The codes of a compressed block up to its end, written from o on. The bit buffer lives
    // in locals here: stores through the output pointer could otherwise alias it.
    bool Block(const uint32_t* lit, const uint32_t* dist, uint8_t* out, uint8_t*& op,
               uint8_t* const oend, size_t window) {
        const uint8_t* p = FP;
        const uint8_t* const end = FEnd;
        uint64_t bb = FBuf;
        unsigned bl = FLeft;
        size_t over = FOver;
        uint8_t* o = op;
        auto refill = [&]() {
            if (end - p >= 8) {
                uint64_t v;
                std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
                v = __builtin_bswap64(v);
#endif
                bb |= v << bl;
                p += (63 - bl) >> 3;
                bl |= 56;
                return true;
            }
            while (bl < 56) {
                if (p < end)
                    bb |= uint64_t(*p++) << bl;
                else
                    ++over;
                bl += 8;
            }
            return over <= 16;
        };
        // The entry of the next code; needs 15 bits in the buffer.
        auto peek = [&](const uint32_t* table, int bits) {
            uint32_t e = table[bb & ((uint64_t(1) << bits) - 1)];
            if (!IsLiteral(e) && Kind(e) == kLink)
                e = table[Value(e) + ((bb >> bits) & ((uint64_t(1) << Extra(e)) - 1))];
            return e;
        };
        auto drop = [&](unsigned n) {
            bb >>= n;
            bl -= n;
        };
        auto take = [&](unsigned n) {
            const uint32_t v = uint32_t(bb & ((uint64_t(1) << n) - 1));
            drop(n);
            return v;
        };
        bool ok = false;
        for (;;) {
            if (!refill()) break;
            uint32_t e = peek(lit, kLitBits);
            const bool room = oend - o >= 3;
            if (IsLiteral(e)) {
                // Up to three literals for one refill (three codes take at most 45 bits).
                if (!room && o == oend) break;
                *o++ = uint8_t(Value(e));
                drop(Len(e));
                e = peek(lit, kLitBits);
                if (IsLiteral(e)) {
                    if (!room && o == oend) break;
                    *o++ = uint8_t(Value(e));
                    drop(Len(e));
                    e = peek(lit, kLitBits);
                    if (IsLiteral(e)) {
                        if (!room && o == oend) break;
                        *o++ = uint8_t(Value(e));
                        drop(Len(e));
                        continue;
                    }
                }
                // A length and distance take up to 48 bits; refilling keeps e valid.
                if (bl < 48 && !refill()) break;
            }
            drop(Len(e));
            if (Kind(e) == kEnd) {
                ok = true;
                break;
            }
            if (Kind(e) != kBase) break;
            const size_t len = Value(e) + take(Extra(e));
            e = peek(dist, kDistBits);
            drop(Len(e));
            if (Kind(e) != kBase) break;
            const size_t d = Value(e) + take(Extra(e));
            if (d > size_t(o - out) || d > window || len > size_t(oend - o)) break;
            const uint8_t* src = o - d;
            if (d >= 8) {
                // 8 bytes at a time: the copy may run up to 7 bytes past its end, into the
                // slack or into bytes written later.
                uint8_t* dst = o;
                uint8_t* const stop = o + len;
                do {
                    std::memcpy(dst, src, 8);
                    dst += 8;
                    src += 8;
                } while (dst < stop);
            } else if (d == 1) {
                std::memset(o, o[-1], len);
            } else {
                for (size_t i = 0; i < len; ++i)
                    o[i] = src[i];
            }
            o += len;
        }
        FP = p;
        FBuf = bb;
        FLeft = bl;
        FOver = over;
        op = o;
        return ok;
    }

private:
    const uint8_t* FP;
    const uint8_t* FEnd;
    uint64_t FBuf = 0;
    unsigned FLeft = 0;
    size_t FOver = 0;
};

bool ReadDynamic(TBits& bits, TTables& t) {
    bits.Refill();
    const unsigned nlit = bits.Take(5) + 257, ndist = bits.Take(5) + 1, ncode = bits.Take(4) + 4;
    if (nlit > 286 || ndist > 30) return false;
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                           11, 4,  12, 3, 13, 2, 14, 1, 15};
    uint8_t codeLens[19] = {};
    for (unsigned i = 0; i < ncode; ++i) {
        bits.Refill();
        codeLens[kOrder[i]] = uint8_t(bits.Take(3));
    }
    if (!Build(codeLens, 19, ckCodeLen, kCodeLenBits, t.CodeLen, 1u << kCodeLenBits)) return false;
    uint8_t lens[286 + 30];
    const unsigned n = nlit + ndist;
    for (unsigned i = 0; i < n;) {
        bits.Refill();
        if (bits.Runaway()) return false;
        const uint32_t e = bits.Decode(t.CodeLen, kCodeLenBits);
        if (Kind(e) != kLiteral) return false;
        const unsigned sym = Value(e);
        if (sym < 16) {
            lens[i++] = uint8_t(sym);
            continue;
        }
        uint8_t value = 0;
        unsigned repeat;
        if (sym == 16) {
            if (i == 0) return false;
            value = lens[i - 1];
            repeat = 3 + bits.Take(2);
        } else if (sym == 17) {
            repeat = 3 + bits.Take(3);
        } else {
            repeat = 11 + bits.Take(7);
        }
        if (repeat > n - i) return false;
        std::memset(lens + i, value, repeat);
        i += repeat;
    }
    if (lens[256] == 0) return false; // no end of block
    return Build(lens, nlit, ckLitLen, kLitBits, t.Lit, kLitTable) &&
           Build(lens + nlit, ndist, ckDist, kDistBits, t.Dist, kDistTable);
}

} // namespace

bool VXInflate(const unsigned char* in, size_t inLen, unsigned char* out, size_t outLen,
               size_t window, size_t* used) {
    TBits bits(in, inLen);
    uint8_t* o = out;
    uint8_t* const oend = out + outLen;
    std::unique_ptr<TTables> dynamic;
    bool final = false;
    do {
        bits.Refill();
        if (bits.Runaway()) return false;
        final = bits.Take(1) != 0;
        const unsigned type = bits.Take(2);
        if (type == 0) {
            const uint8_t* p;
            if (!bits.Align(p)) return false;
            const uint8_t* end = bits.End();
            if (end - p < 4) return false;
            const size_t len = size_t(p[0]) | size_t(p[1]) << 8;
            const size_t nlen = size_t(p[2]) | size_t(p[3]) << 8;
            p += 4;
            if (len != (~nlen & 0xFFFF) || size_t(end - p) < len || size_t(oend - o) < len)
                return false;
            std::memcpy(o, p, len);
            o += len;
            bits.Resume(p + len);
            continue;
        }
        if (type == 3) return false;
        const uint32_t* lit = FixedTables().Lit;
        const uint32_t* dist = FixedTables().Dist;
        if (type == 2) {
            if (!dynamic) dynamic = std::make_unique<TTables>();
            if (!ReadDynamic(bits, *dynamic)) return false;
            lit = dynamic->Lit;
            dist = dynamic->Dist;
        }
        if (!bits.Block(lit, dist, out, o, oend, window)) return false;
    } while (!final);
    size_t unread;
    if (!bits.Unread(unread)) return false;
    *used = size_t(bits.Position() - in) - unread;
    return o == oend;
}
