// PNG row filters, undone in the output's own layout (B, G, R, A bytes): every filter works on
// each byte with the same byte of the pixel before and of the row above, so reordering the bytes
// of every pixel alike commutes with it. RGB rows are first spread to four bytes; their fourth
// byte is set to 255 when stored.
#include "VXPngFilters.h"

#include <QRgb>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {
// The wider kernels run where the processor has them; tests switch them off to check the SSE2
// kernels that older processors run.
std::atomic<bool> AllowAvx2{true};
// The processor is asked once, at the first call, and the answer is kept in the static; the switch
// is read again on every call, so a test can change it between two rows. A relaxed load is enough
// because the flag guards no other data. Builds without the AVX2 kernels don't call this, hence
// maybe_unused.
[[maybe_unused]] bool UseAvx2() {
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool cpu = __builtin_cpu_supports("avx2");
    return cpu && AllowAvx2.load(std::memory_order_relaxed);
#else
    return false;
#endif
}
} // namespace

// Takes effect from the next call that asks UseAvx2. Passing true only lifts the ban: on a
// processor without AVX2 the SSE2 kernels still run.
void VXPngFiltersAllowAvx2(bool allow) {
    AllowAvx2 = allow;
}

namespace {

// These are the filter type bytes of the PNG format, read straight from the start of each row, so
// the numbers can't be changed or reordered.
enum : uchar { fNone = 0, fSub = 1, fUp = 2, fAvg = 3, fPaeth = 4 };

// Spreads filtered RGB bytes to B, G, R, 0.
void SpreadRgb(const uchar* in, uchar* out, size_t pixels) {
    // The bytes 10, 20, 30 become 30, 20, 10, 0. The zero is filler that makes a pixel four bytes
    // wide: the filters run over it too, but no byte of a pixel influences another, so whatever it
    // turns into can't reach the colours, and it is overwritten with 255 in the stored row.
    for (size_t x = 0; x < pixels; ++x, in += 3, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 0;
    }
}

#if defined(__SSE2__)

// Rows start at odd addresses (the filtered bytes follow a filter byte), so loads and stores here
// are the unaligned kind.
inline __m128i Load16(const uchar* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store16(uchar* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
// Leaves the upper twelve bytes zero. Four depends on that when it ORs a single pixel of the row
// above into lane 0 of a vector whose other lanes are already filled.
inline __m128i Load4(const uchar* p) {
    qint32 v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
// Writes the lowest pixel alone, so the single-pixel loops may carry leftovers in the other three
// lanes.
inline void Store4(uchar* p, __m128i v) {
    const qint32 x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
}

// R, G, B, A to B, G, R, A in every pixel.
inline __m128i SwapRB(__m128i v) {
    // SSE2 has no free byte shuffle, so G and A stay where they are, and R and B, each alone in a
    // 16-bit half of the pixel, trade places by swapping the halves. Bytes 1, 2, 3, 4: rb is 1, 0,
    // 3, 0, swapped to 3, 0, 1, 0, and with 0, 2, 0, 4 put back the result is 3, 2, 1, 4.
    const __m128i ga = _mm_set1_epi32(qint32(0xFF00FF00u));
    const __m128i rb = _mm_andnot_si128(ga, v);
    return _mm_or_si128(_mm_and_si128(v, ga),
                        _mm_shufflehi_epi16(_mm_shufflelo_epi16(rb, 0xB1), 0xB1));
}

// Swap is for RGBA rows as they lie in the file, Opaque for RGB rows already spread to B, G, R, 0.
// In is applied to filtered bytes before any arithmetic, because prev is already in the output's
// order. Out is applied only to what is stored, not to the pixel carried to the next step. Rows
// read back as prev therefore have 255 in the fourth byte, which affects nothing but fourth bytes.
template <bool Swap, bool Opaque> struct TKernel {
    static __m128i In(__m128i v) { return Swap ? SwapRB(v) : v; }
    static __m128i Out(__m128i v) {
        return Opaque ? _mm_or_si128(v, _mm_set1_epi32(qint32(0xFF000000u))) : v;
    }

    // No prediction, just the change of layout. As in Up, Sub, Avg and Paeth, four pixels go at a
    // time and the rest singly, so nothing past pixel n is read or written.
    static void None(const uchar* in, const uchar*, uchar* out, size_t n) {
        size_t x = 0;
        for (; x + 4 <= n; x += 4)
            Store16(out + 4 * x, Out(In(Load16(in + 4 * x))));
        for (; x < n; ++x)
            Store4(out + 4 * x, Out(In(Load4(in + 4 * x))));
    }

    // The row above is complete, so the pixels don't depend on each other and four are added at
    // once, each byte wrapping modulo 256 as the format wants.
    static void Up(const uchar* in, const uchar* prev, uchar* out, size_t n) {
        size_t x = 0;
        for (; x + 4 <= n; x += 4)
            Store16(out + 4 * x, Out(_mm_add_epi8(In(Load16(in + 4 * x)), Load16(prev + 4 * x))));
        for (; x < n; ++x)
            Store4(out + 4 * x, Out(_mm_add_epi8(In(Load4(in + 4 * x)), Load4(prev + 4 * x))));
    }

    // Each pixel is the sum of the filtered pixels up to it, so four can be done at once as a
    // running sum, with the last finished pixel of the previous four added on top.
    static void Sub(const uchar* in, const uchar*, uchar* out, size_t n) {
        __m128i last = _mm_setzero_si128();
        size_t x = 0;
        for (; x + 4 <= n; x += 4) {
            __m128i v = In(Load16(in + 4 * x));
            // Two shifted additions build the running sum. For one byte of four pixels, 1, 2, 3, 4
            // becomes 1, 3, 5, 7 after the shift by one pixel and 1, 3, 6, 10 after the shift by
            // two.
            v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
            v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
            v = _mm_add_epi8(v, last);
            // Pixel 3, the last one finished, is copied to all four lanes, because each of the
            // next four pixels needs it added.
            last = _mm_shuffle_epi32(v, 0xFF);
            Store16(out + 4 * x, Out(v));
        }
        for (; x < n; ++x) {
            last = _mm_add_epi8(In(Load4(in + 4 * x)), last);
            Store4(out + 4 * x, Out(last));
        }
    }

    // floor((a + b) / 2) + f, byte by byte.
    static __m128i AvgStep(__m128i a, __m128i b, __m128i f) {
        // The processor's average rounds up, the PNG filter rounds down. The two differ by one
        // exactly when a + b is odd, which is when the lowest bit of a ^ b is set: for 3 and 4 the
        // average gives 4, and taking off 1 leaves 3. The average keeps the carry internally, so
        // 255 and 255 give 255.
        const __m128i one = _mm_set1_epi8(1);
        const __m128i avg =
            _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        return _mm_add_epi8(f, avg);
    }

    // Each pixel needs the finished one to its left, so the four steps run one after the other,
    // with a as the link. Only the lowest lane of a step counts: b and f are shifted to bring the
    // next pixel there, and the unpacks gather the lowest lanes of o0 to o3. Starting a at zero
    // stands for the missing pixel left of the row.
    static void Avg(const uchar* in, const uchar* prev, uchar* out, size_t n) {
        __m128i a = _mm_setzero_si128();
        size_t x = 0;
        for (; x + 4 <= n; x += 4) {
            __m128i f = In(Load16(in + 4 * x)), b = Load16(prev + 4 * x);
            const __m128i o0 = a = AvgStep(a, b, f);
            const __m128i o1 = a = AvgStep(a, _mm_srli_si128(b, 4), _mm_srli_si128(f, 4));
            const __m128i o2 = a = AvgStep(a, _mm_srli_si128(b, 8), _mm_srli_si128(f, 8));
            const __m128i o3 = a = AvgStep(a, _mm_srli_si128(b, 12), _mm_srli_si128(f, 12));
            Store16(out + 4 * x, Out(_mm_unpacklo_epi64(_mm_unpacklo_epi32(o0, o1),
                                                        _mm_unpacklo_epi32(o2, o3))));
        }
        for (; x < n; ++x) {
            a = AvgStep(a, Load4(prev + 4 * x), In(Load4(in + 4 * x)));
            Store4(out + 4 * x, Out(a));
        }
    }

    // SSE2 has no absolute value: the larger of v and -v does it. The differences here lie within
    // -510 and 510, so the negation can't overflow.
    static __m128i Abs16(__m128i v) {
        return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
    }

    // One pixel in the low four 16-bit lanes: a left, b above, c above left, f filtered.
    static __m128i PaethStep(__m128i a, __m128i b, __m128i c, __m128i f) {
        // With p = a + b - c, the distances p - a, p - b and p - c are b - c, a - c and the sum of
        // those two. Strict comparisons keep the format's order on ties: a, then b, then c. For a
        // = 10, b = 20, c = 12 the distances are 8, 2 and 6, so b is chosen.
        const __m128i t1 = _mm_sub_epi16(b, c), t2 = _mm_sub_epi16(a, c);
        const __m128i pa = Abs16(t1), pb = Abs16(t2), pc = Abs16(_mm_add_epi16(t1, t2));
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i notB = _mm_cmpgt_epi16(pb, pc);
        const __m128i bc = _mm_xor_si128(b, _mm_and_si128(_mm_xor_si128(b, c), notB));
        const __m128i pred = _mm_xor_si128(a, _mm_and_si128(_mm_xor_si128(a, bc), notA));
        // The sum must wrap at 256 here: 240 + 20 is 260, cut to 4. Left at 260, the packing with
        // saturation in Paeth would store 255.
        return _mm_and_si128(_mm_add_epi16(f, pred), _mm_set1_epi16(0xFF));
    }

    // Works on bytes widened to 16 bits, since the distances need a sign and more than eight bits.
    // As in Avg the steps are chained through a; each also takes the previous step's b as its c.
    // With a and c zero at the start, the first pixel is predicted by the one above it, as the
    // format says.
    static void Paeth(const uchar* in, const uchar* prev, uchar* out, size_t n) {
        const __m128i zero = _mm_setzero_si128();
        __m128i a = zero, c = zero;
        size_t x = 0;
        for (; x + 4 <= n; x += 4) {
            const __m128i f = In(Load16(in + 4 * x)), b = Load16(prev + 4 * x);
            const __m128i fl = _mm_unpacklo_epi8(f, zero), fh = _mm_unpackhi_epi8(f, zero);
            const __m128i bl = _mm_unpacklo_epi8(b, zero), bh = _mm_unpackhi_epi8(b, zero);
            const __m128i b1 = _mm_srli_si128(bl, 8), b3 = _mm_srli_si128(bh, 8);
            const __m128i o0 = a = PaethStep(a, bl, c, fl);
            const __m128i o1 = a = PaethStep(a, b1, bl, _mm_srli_si128(fl, 8));
            const __m128i o2 = a = PaethStep(a, bh, b1, fh);
            const __m128i o3 = a = PaethStep(a, b3, bh, _mm_srli_si128(fh, 8));
            // The last pixel of this part of the row above is the upper left neighbour of the next
            // part's first pixel.
            c = b3;
            Store16(out + 4 * x,
                    Out(_mm_packus_epi16(_mm_unpacklo_epi64(o0, o1), _mm_unpacklo_epi64(o2, o3))));
        }
        for (; x < n; ++x) {
            const __m128i b = _mm_unpacklo_epi8(Load4(prev + 4 * x), zero);
            a = PaethStep(a, b, c, _mm_unpacklo_epi8(In(Load4(in + 4 * x)), zero));
            c = b;
            Store4(out + 4 * x, Out(_mm_packus_epi16(a, a)));
        }
    }

    // ---- four rows at once
    //
    // Avg and Paeth depend on the pixel just undone, one pixel after the other. Four rows are
    // undone together along a diagonal: lane k of a vector holds row k at pixel t - k, so the
    // pixel above (b) is what lane k - 1 made one step earlier and the one above left (c) what
    // it made two steps earlier. Pixels left of a row's start come out as 0, which is what
    // the filters take there; those right of its end are never stored.

    enum TMode { mPaeth, mAvg, mMixed };

    // Takes y where the mask bits are set and x elsewhere. The masks are whole bytes of ones or
    // zeros from comparisons.
    static __m128i Blend(__m128i x, __m128i y, __m128i useY) {
        return _mm_xor_si128(x, _mm_and_si128(_mm_xor_si128(x, y), useY));
    }

    // The Paeth predictor on 16 bytes: pa = |b - c|, pb = |a - c|, pc = |a + b - 2c|, which
    // is pa + pb when a - c and b - c have the same sign and |pa - pb| otherwise (saturating
    // at 255 never changes which is smallest, as pc is then the largest).
    static __m128i PaethPred(__m128i a, __m128i b, __m128i c) {
        // Staying in bytes handles four pixels per vector, where PaethStep handles one. For a =
        // 10, b = 20, c = 12: bc is 8, ac is 0 because a is below c, pa is 8 and pb is 2. Just one
        // of ac and bc is zero, so the signs differ and pc is 8 - 2 = 6. The smallest is pb, so b
        // is taken.
        const __m128i zero = _mm_setzero_si128();
        const __m128i bc = _mm_subs_epu8(b, c), ac = _mm_subs_epu8(a, c);
        const __m128i pa = _mm_or_si128(bc, _mm_subs_epu8(c, b));
        const __m128i pb = _mm_or_si128(ac, _mm_subs_epu8(c, a));
        const __m128i differ = _mm_xor_si128(_mm_cmpeq_epi8(ac, zero), _mm_cmpeq_epi8(bc, zero));
        const __m128i pc =
            Blend(_mm_adds_epu8(pa, pb), _mm_or_si128(_mm_subs_epu8(pa, pb), _mm_subs_epu8(pb, pa)),
                  differ);
        const __m128i minBC = _mm_min_epu8(pb, pc);
        // A distance equal to the minimum wins, and a is blended in last, so it beats b on a tie
        // and b beats c, the order the format prescribes.
        const __m128i useA = _mm_cmpeq_epi8(_mm_min_epu8(pa, minBC), pa);
        const __m128i useB = _mm_cmpeq_epi8(minBC, pb);
        return Blend(Blend(c, b, useB), a, useA);
    }

    // The rounding down of AvgStep without the filtered byte, so that Predict can mask the
    // prediction before it is added.
    static __m128i AvgPred(__m128i a, __m128i b) {
        return _mm_sub_epi8(_mm_avg_epu8(a, b),
                            _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
    }

    // Lanes of 32 bits: row k of the four in lane k.
    struct TLaneMasks {
        // A lane is all ones in the mask of its row's filter. A row with filter None has no lane
        // set in any of them, so its prediction comes out as 0.
        __m128i Paeth, Avg, Sub, Up;
    };

    // Four passes mode as a template constant, so the tests cost nothing in its loop. In mixed
    // mode every predictor is computed for all lanes, and the masks let one through for each row.
    static __m128i Predict(int mode, const TLaneMasks& m, __m128i a, __m128i b, __m128i c) {
        if (mode == mPaeth) return PaethPred(a, b, c);
        if (mode == mAvg) return AvgPred(a, b);
        return _mm_or_si128(_mm_or_si128(_mm_and_si128(PaethPred(a, b, c), m.Paeth),
                                         _mm_and_si128(AvgPred(a, b), m.Avg)),
                            _mm_or_si128(_mm_and_si128(a, m.Sub), _mm_and_si128(b, m.Up)));
    }

    // 4 x 4 pixels: vector k of the result holds pixel k of each input vector.
    static void Transpose(__m128i& v0, __m128i& v1, __m128i& v2, __m128i& v3) {
        // Its own inverse: Four uses it to turn four rows of pixels into four diagonal steps, and
        // again to turn the results back into rows.
        const __m128i lo01 = _mm_unpacklo_epi32(v0, v1), lo23 = _mm_unpacklo_epi32(v2, v3);
        const __m128i hi01 = _mm_unpackhi_epi32(v0, v1), hi23 = _mm_unpackhi_epi32(v2, v3);
        v0 = _mm_unpacklo_epi64(lo01, lo23);
        v1 = _mm_unpackhi_epi64(lo01, lo23);
        v2 = _mm_unpacklo_epi64(hi01, hi23);
        v3 = _mm_unpackhi_epi64(hi01, hi23);
    }

    // Rows in[k] (readable from 16 bytes before to 32 bytes after their n pixels) into out[k];
    // prev, the row above out[0], readable to 32 bytes after its end. n >= 8.
    template <int Mode>
    static void Four(const uchar* const in[4], const uchar* prev, uchar* const out[4],
                     const uchar filters[4], size_t n) {
        // Stays all zero in the two uniform modes, where Predict returns before looking at it.
        TLaneMasks m{};
        if (Mode == mMixed) {
            auto lanes = [&](uchar f) {
                return _mm_set_epi32(filters[3] == f ? -1 : 0, filters[2] == f ? -1 : 0,
                                     filters[1] == f ? -1 : 0, filters[0] == f ? -1 : 0);
            };
            m = {lanes(fPaeth), lanes(fAvg), lanes(fSub), lanes(fUp)};
        }
        __m128i o = _mm_setzero_si128(), c = o;
        // Row 3 runs three pixels behind row 0, so it needs three more steps to finish. With n = 8
        // there are 11 steps, taken as t = 0, 4 and 8; in the last round row 3 covers pixels 5 to
        // 8, and pixel 8 is dropped.
        const ptrdiff_t steps = ptrdiff_t(n) + 3, pixels = ptrdiff_t(n);
        for (ptrdiff_t t = 0; t < steps; t += 4) {
            // Row k is read k pixels further left, so after the transpose f[j] holds pixel t + j -
            // k of row k in lane k. In the first round this reads up to 12 bytes before a row, and
            // near the end past it, which is why the rows need readable room around them.
            __m128i f[4] = {In(Load16(in[0] + 4 * t)), In(Load16(in[1] + 4 * (t - 1))),
                            In(Load16(in[2] + 4 * (t - 2))), In(Load16(in[3] + 4 * (t - 3)))};
            Transpose(f[0], f[1], f[2], f[3]);
            // In the first round the lanes with k > j are still left of their row and hold
            // whatever bytes lie before it. They must be zero, or that garbage would become the
            // left and upper left neighbours of real pixels. Lane 0 is the last argument of
            // _mm_set_epi32. f[3] needs no mask, as all four rows have begun by then.
            if (t == 0) {
                f[0] = _mm_and_si128(f[0], _mm_set_epi32(0, 0, 0, -1));
                f[1] = _mm_and_si128(f[1], _mm_set_epi32(0, 0, -1, -1));
                f[2] = _mm_and_si128(f[2], _mm_set_epi32(0, -1, -1, -1));
            }
            __m128i r[4];
            for (int j = 0; j < 4; ++j) {
                // Before the update, o holds the previous step: in its own lane the pixel to the
                // left, and one lane down the pixel above. Row 2 reaches pixel 5 in step 7, and
                // row 1 made its pixel 5 in step 6. Lane 0 has no row below it in the vector, so
                // its pixel above comes from prev.
                const __m128i b = _mm_or_si128(_mm_slli_si128(o, 4), Load4(prev + 4 * (t + j)));
                o = _mm_add_epi8(f[j], Predict(Mode, m, o, b, c));
                // One step later, the pixel that was above is the one above left.
                c = b;
                r[j] = o;
            }
            Transpose(r[0], r[1], r[2], r[3]);
            for (ptrdiff_t k = 0; k < 4; ++k) {
                const ptrdiff_t start = t - k;
                const __m128i v = Out(r[k]);
                // Parts wholly inside the row are stored directly. At either end only the pixels
                // that belong to the row are copied, so nothing outside it is written. With n = 8,
                // t = 0 and k = 2, start is -2: lo is 0 and hi is 2, and the last two pixels of
                // tmp go to the row's first two.
                if (start >= 0 && start + 4 <= pixels) {
                    Store16(out[k] + 4 * start, v);
                } else {
                    alignas(16) uchar tmp[16];
                    Store16(tmp, v);
                    const ptrdiff_t lo = std::max<ptrdiff_t>(start, 0);
                    const ptrdiff_t hi = std::min<ptrdiff_t>(start + 4, pixels);
                    if (hi > lo)
                        std::memcpy(out[k] + 4 * lo, tmp + 4 * (lo - start), size_t(hi - lo) * 4);
                }
            }
        }
    }

    // Chooses between row by row and the diagonal. None, Sub and Up already do four pixels at once
    // within a row, so the diagonal is used only when at least one row has Avg or Paeth. Rows of
    // fewer than 8 pixels go one by one too, as Four requires. Uniform groups get a kernel without
    // the masks.
    static void Rows4(const uchar* const in[4], const uchar* prev, uchar* const out[4],
                      const uchar filters[4], size_t n) {
        bool serial = false, allPaeth = true, allAvg = true;
        for (int k = 0; k < 4; ++k) {
            serial |= filters[k] == fAvg || filters[k] == fPaeth;
            allPaeth &= filters[k] == fPaeth;
            allAvg &= filters[k] == fAvg;
        }
        if (!serial || n < 8) {
            // In order, because each row is undone against the finished row before it.
            for (int k = 0; k < 4; ++k)
                Row(filters[k], in[k], k == 0 ? prev : out[k - 1], out[k], n);
        } else if (allPaeth) {
            Four<mPaeth>(in, prev, out, filters, n);
        } else if (allAvg) {
            Four<mAvg>(in, prev, out, filters, n);
        } else {
            Four<mMixed>(in, prev, out, filters, n);
        }
    }

    // The default branch takes every value from fPaeth up, so the filter byte has to be checked
    // before it gets here, as Decode does against VXPngFilterMax.
    static void Row(uchar filter, const uchar* in, const uchar* prev, uchar* out, size_t n) {
        switch (filter) {
        case fNone:
            return None(in, prev, out, n);
        case fSub:
            return Sub(in, prev, out, n);
        case fUp:
            return Up(in, prev, out, n);
        case fAvg:
            return Avg(in, prev, out, n);
        default:
            return Paeth(in, prev, out, n);
        }
    }
};

#if defined(__GNUC__) && defined(__x86_64__)
#define VX_HAS_AVX2_ROWS 1
// Lets single functions use AVX2 while the rest of the file is built for the baseline processor.
// Such a function may run only after UseAvx2 has said yes; that is asked once at the entry, not in
// the kernels.
#define VX_AVX2 __attribute__((target("avx2")))

// Eight rows at once along the diagonal, as TKernel::Four does with four, for processors that
// have AVX2.
template <bool Swap, bool Opaque> struct TKernel8 {
    using K = TKernel<Swap, Opaque>;

    // As SwapRB, for eight pixels. The 16-bit shuffles work within each 128-bit half, which is
    // enough because no byte leaves its pixel.
    VX_AVX2 static __m256i In(__m256i v) {
        if (!Swap) return v;
        const __m256i ga = _mm256_set1_epi32(qint32(0xFF00FF00u));
        const __m256i rb = _mm256_andnot_si256(ga, v);
        return _mm256_or_si256(_mm256_and_si256(v, ga),
                               _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(rb, 0xB1), 0xB1));
    }
    VX_AVX2 static __m256i Out(__m256i v) {
        return Opaque ? _mm256_or_si256(v, _mm256_set1_epi32(qint32(0xFF000000u))) : v;
    }
    VX_AVX2 static __m256i Blend(__m256i x, __m256i y, __m256i useY) {
        return _mm256_xor_si256(x, _mm256_and_si256(_mm256_xor_si256(x, y), useY));
    }
    // The byte arithmetic of TKernel::PaethPred on 32 bytes, with the same order on ties; a change
    // to one has to be made in the other.
    VX_AVX2 static __m256i PaethPred(__m256i a, __m256i b, __m256i c) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i bc = _mm256_subs_epu8(b, c), ac = _mm256_subs_epu8(a, c);
        const __m256i pa = _mm256_or_si256(bc, _mm256_subs_epu8(c, b));
        const __m256i pb = _mm256_or_si256(ac, _mm256_subs_epu8(c, a));
        const __m256i differ =
            _mm256_xor_si256(_mm256_cmpeq_epi8(ac, zero), _mm256_cmpeq_epi8(bc, zero));
        const __m256i pc =
            Blend(_mm256_adds_epu8(pa, pb),
                  _mm256_or_si256(_mm256_subs_epu8(pa, pb), _mm256_subs_epu8(pb, pa)), differ);
        const __m256i minBC = _mm256_min_epu8(pb, pc);
        const __m256i useA = _mm256_cmpeq_epi8(_mm256_min_epu8(pa, minBC), pa);
        const __m256i useB = _mm256_cmpeq_epi8(minBC, pb);
        return Blend(Blend(c, b, useB), a, useA);
    }
    VX_AVX2 static __m256i AvgPred(__m256i a, __m256i b) {
        return _mm256_sub_epi8(_mm256_avg_epu8(a, b),
                               _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
    }
    struct TLaneMasks {
        __m256i Paeth, Avg, Sub, Up;
    };
    VX_AVX2 static __m256i Predict(int mode, const TLaneMasks& m, __m256i a, __m256i b, __m256i c) {
        if (mode == K::mPaeth) return PaethPred(a, b, c);
        if (mode == K::mAvg) return AvgPred(a, b);
        return _mm256_or_si256(
            _mm256_or_si256(_mm256_and_si256(PaethPred(a, b, c), m.Paeth),
                            _mm256_and_si256(AvgPred(a, b), m.Avg)),
            _mm256_or_si256(_mm256_and_si256(a, m.Sub), _mm256_and_si256(b, m.Up)));
    }
    // 8 x 8 pixels: vector k of the result holds pixel k of each input vector.
    VX_AVX2 static void Transpose(__m256i* v) {
        // The unpacks work inside the 128-bit halves. After two rounds, u[i] holds pixel i of
        // vectors 0 to 3 in its lower half and pixel i + 4 in its upper half, and u[i + 4] the
        // same for vectors 4 to 7. The permutes then join the lower halves into v[i] and the upper
        // halves into v[i + 4].
        __m256i t[8], u[8];
        for (int i = 0; i < 8; i += 2) {
            t[i] = _mm256_unpacklo_epi32(v[i], v[i + 1]);
            t[i + 1] = _mm256_unpackhi_epi32(v[i], v[i + 1]);
        }
        for (int i = 0; i < 8; i += 4) {
            u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
            u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
            u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
            u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
        }
        for (int i = 0; i < 4; ++i) {
            v[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
            v[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
        }
    }
    // Every lane moved up by one, lane 0 empty.
    VX_AVX2 static __m256i LanesUp(__m256i v) {
        // A byte shift stays within each 128-bit half, so lane 3 would not reach lane 4. The
        // permute makes a vector with zeros below and the lower half of v above; alignr then
        // brings its top lanes in as the new lanes 0 and 4.
        return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 12);
    }

    // Rows in[k] readable from 32 bytes before to 64 after their n pixels, prev to 64 after.
    // n >= 16.
    template <int Mode>
    VX_AVX2 static void Eight(const uchar* const in[8], const uchar* prev, uchar* const out[8],
                              const uchar filters[8], size_t n) {
        TLaneMasks m{};
        if (Mode == K::mMixed) {
            const uchar kinds[4] = {fPaeth, fAvg, fSub, fUp};
            qint32 lanes[4][8];
            for (int i = 0; i < 4; ++i)
                for (int k = 0; k < 8; ++k)
                    lanes[i][k] = filters[k] == kinds[i] ? -1 : 0;
            m.Paeth = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[0]));
            m.Avg = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[1]));
            m.Sub = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[2]));
            m.Up = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[3]));
        }
        __m256i o = _mm256_setzero_si256(), c = o;
        // Row 7 is seven pixels behind row 0. With n = 16 there are 23 steps, in rounds at t = 0,
        // 8 and 16, and the last one has row 7 at pixels 9 to 16.
        const ptrdiff_t steps = ptrdiff_t(n) + 7, pixels = ptrdiff_t(n);
        for (ptrdiff_t t = 0; t < steps; t += 8) {
            __m256i f[8];
            for (int k = 0; k < 8; ++k)
                f[k] =
                    In(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in[k] + 4 * (t - k))));
            Transpose(f);
            // In the first round, vector j holds real pixels only for rows 0 to j; the other lanes
            // were read from before their rows and are cleared, so that they act as the zero
            // neighbours the filters expect. By vector 7 all eight rows have begun.
            if (t == 0)
                for (int j = 0; j < 7; ++j) {
                    qint32 keep[8];
                    for (int k = 0; k < 8; ++k)
                        keep[k] = k <= j ? -1 : 0;
                    f[j] = _mm256_and_si256(
                        f[j], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keep)));
                }
            __m256i r[8];
            for (int j = 0; j < 8; ++j) {
                qint32 above;
                std::memcpy(&above, prev + 4 * (t + j), 4);
                // The zero-extension guarantees that lanes 1 to 7 of the single pixel are clear,
                // so the OR changes lane 0 only, which LanesUp left empty.
                const __m256i b =
                    _mm256_or_si256(LanesUp(o), _mm256_zextsi128_si256(_mm_cvtsi32_si128(above)));
                o = _mm256_add_epi8(f[j], Predict(Mode, m, o, b, c));
                c = b;
                r[j] = o;
            }
            Transpose(r);
            for (ptrdiff_t k = 0; k < 8; ++k) {
                const ptrdiff_t start = t - k;
                const __m256i v = Out(r[k]);
                // As in Four, a part that sticks out of the row at either end goes through tmp,
                // and only its pixels inside the row are copied.
                if (start >= 0 && start + 8 <= pixels) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[k] + 4 * start), v);
                } else {
                    alignas(32) uchar tmp[32];
                    _mm256_store_si256(reinterpret_cast<__m256i*>(tmp), v);
                    const ptrdiff_t lo = std::max<ptrdiff_t>(start, 0);
                    const ptrdiff_t hi = std::min<ptrdiff_t>(start + 8, pixels);
                    if (hi > lo)
                        std::memcpy(out[k] + 4 * lo, tmp + 4 * (lo - start), size_t(hi - lo) * 4);
                }
            }
        }
    }

    // ---- sixteen rows at once
    //
    // One diagonal of eight rows is a chain of dependent steps, each waiting for the last.
    // Sixteen rows run as two vectors: rows 8 to 15 take the pixel above from what rows 0 to 7
    // made one step earlier, so the two chains go side by side rather than one after the other.

    VX_AVX2 static TLaneMasks Masks(const uchar filters[8]) {
        // Sixteen calls this once for each group of eight whose filters are mixed, since the two
        // groups choose their modes independently.
        const uchar kinds[4] = {fPaeth, fAvg, fSub, fUp};
        qint32 lanes[4][8];
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 8; ++k)
                lanes[i][k] = filters[k] == kinds[i] ? -1 : 0;
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[0])),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[1])),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[2])),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[3]))};
    }
    // Step t of eight rows (row k at pixel t - k, t a multiple of 8), transposed: vector j holds
    // pixel t + j - k of row k in lane k, 0 left of a row's start and right of its end.
    VX_AVX2 static void LoadDiagonal(const uchar* const in[8], ptrdiff_t t, ptrdiff_t pixels,
                                     __m256i f[8]) {
        for (int k = 0; k < 8; ++k) {
            // Parts that lie wholly outside the row are not read at all. The later chains need
            // this: rows 8 to 15 begin with t = -8, well before their data. A part that only
            // overhangs the end still brings in the bytes behind the row, but these influence only
            // pixels further right, and StoreDiagonal drops them.
            const ptrdiff_t start = t - k;
            f[k] =
                start + 8 <= 0 || start >= pixels
                    ? _mm256_setzero_si256()
                    : In(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in[k] + 4 * start)));
        }
        Transpose(f);
        // As t is a multiple of 8, only the round at 0 has rows that begin partway through it.
        if (t == 0)
            for (int j = 0; j < 7; ++j) {
                qint32 keep[8];
                for (int k = 0; k < 8; ++k)
                    keep[k] = k <= j ? -1 : 0;
                f[j] = _mm256_and_si256(f[j],
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keep)));
            }
    }
    VX_AVX2 static void StoreDiagonal(__m256i r[8], uchar* const out[8], ptrdiff_t t,
                                      ptrdiff_t pixels) {
        // Transposes r in place, so the caller's vectors are used up. When a part lies wholly
        // outside the row, hi is not above lo and nothing is written, which makes the early rounds
        // of a lagging chain harmless.
        Transpose(r);
        for (ptrdiff_t k = 0; k < 8; ++k) {
            const ptrdiff_t start = t - k;
            const __m256i v = Out(r[k]);
            if (start >= 0 && start + 8 <= pixels) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[k] + 4 * start), v);
            } else {
                alignas(32) uchar tmp[32];
                _mm256_store_si256(reinterpret_cast<__m256i*>(tmp), v);
                const ptrdiff_t lo = std::max<ptrdiff_t>(start, 0);
                const ptrdiff_t hi = std::min<ptrdiff_t>(start + 8, pixels);
                if (hi > lo)
                    std::memcpy(out[k] + 4 * lo, tmp + 4 * (lo - start), size_t(hi - lo) * 4);
            }
        }
    }

    // Rows in[k] readable from 32 bytes before to 64 after their n pixels, prev to its end.
    // n >= 16.
    template <int ModeA, int ModeB>
    VX_AVX2 static void Sixteen(const uchar* const in[16], const uchar* prev, uchar* const out[16],
                                const uchar filters[16], size_t n) {
        TLaneMasks ma{}, mb{};
        if (ModeA == K::mMixed) ma = Masks(filters);
        if (ModeB == K::mMixed) mb = Masks(filters + 8);
        __m256i oa = _mm256_setzero_si256(), ca = oa, ob = oa, cb = oa;
        // Row 15 trails row 0 by 15 pixels. With n = 16 that is 31 steps, and the round at t = 24
        // has the second chain at 16, where row 15 finishes.
        const ptrdiff_t pixels = ptrdiff_t(n), steps = pixels + 15;
        for (ptrdiff_t t = 0; t < steps; t += 8) {
            __m256i fa[8], fb[8];
            LoadDiagonal(in, t, pixels, fa);
            LoadDiagonal(in + 8, t - 8, pixels, fb);
            for (int j = 0; j < 8; ++j) {
                qint32 above = 0;
                // Past the end of the row above a zero is used, so unlike Eight this needs no
                // readable room after prev.
                if (t + j < pixels) std::memcpy(&above, prev + 4 * (t + j), 4);
                const __m256i ba =
                    _mm256_or_si256(LanesUp(oa), _mm256_zextsi128_si256(_mm_cvtsi32_si128(above)));
                // Row 7's last pixel, a step old, is the pixel above row 8's.
                const __m256i bb = _mm256_or_si256(
                    LanesUp(ob), _mm256_srli_si256(_mm256_permute2x128_si256(oa, oa, 0x81), 12));
                // Both ba and bb are taken from the previous step, so they must be computed before
                // oa is overwritten. At step s, row 8 is at pixel s - 8, and row 7 was there at
                // step s - 1. The results replace the filtered input in fa and fb.
                oa = _mm256_add_epi8(fa[j], Predict(ModeA, ma, oa, ba, ca));
                ob = _mm256_add_epi8(fb[j], Predict(ModeB, mb, ob, bb, cb));
                ca = ba;
                cb = bb;
                fa[j] = oa;
                fb[j] = ob;
            }
            StoreDiagonal(fa, out, t, pixels);
            StoreDiagonal(fb, out + 8, t - 8, pixels);
        }
    }

    // Thirty-two rows of one filter as four such chains: each takes the pixel above its first
    // row from the chain before it, a step old.
    template <int Mode>
    VX_AVX2 static void ThirtyTwo(const uchar* const in[32], const uchar* prev,
                                  uchar* const out[32], size_t n) {
        // Only the uniform Paeth and Avg modes are used with this, so the masks stay zero. Chain
        // ch runs 8 * ch pixels behind the first, which gives 31 extra steps for row 31.
        constexpr int Chains = 4;
        const TLaneMasks m{};
        __m256i o[Chains], c[Chains];
        for (int ch = 0; ch < Chains; ++ch)
            o[ch] = c[ch] = _mm256_setzero_si256();
        const ptrdiff_t pixels = ptrdiff_t(n), steps = pixels + 8 * Chains - 1;
        for (ptrdiff_t t = 0; t < steps; t += 8) {
            __m256i f[Chains][8];
            for (int ch = 0; ch < Chains; ++ch)
                LoadDiagonal(in + 8 * ch, t - 8 * ch, pixels, f[ch]);
            for (int j = 0; j < 8; ++j) {
                qint32 above = 0;
                if (t + j < pixels) std::memcpy(&above, prev + 4 * (t + j), 4);
                __m256i b[Chains];
                b[0] = _mm256_or_si256(LanesUp(o[0]),
                                       _mm256_zextsi128_si256(_mm_cvtsi32_si128(above)));
                // The permute moves the upper half of the chain before down and clears the rest;
                // the shift then leaves its lane 7 alone in lane 0. All of b is filled before the
                // next loop changes any o, since each chain needs its predecessor's value from the
                // step before.
                for (int ch = 1; ch < Chains; ++ch)
                    b[ch] = _mm256_or_si256(
                        LanesUp(o[ch]),
                        _mm256_srli_si256(_mm256_permute2x128_si256(o[ch - 1], o[ch - 1], 0x81),
                                          12));
                for (int ch = 0; ch < Chains; ++ch) {
                    o[ch] = _mm256_add_epi8(f[ch][j], Predict(Mode, m, o[ch], b[ch], c[ch]));
                    c[ch] = b[ch];
                    f[ch][j] = o[ch];
                }
            }
            for (int ch = 0; ch < Chains; ++ch)
                StoreDiagonal(f[ch], out + 8 * ch, t - 8 * ch, pixels);
        }
    }
    // Four chains are used only when all 32 rows share Paeth or share Avg and are at least 16
    // pixels wide. Otherwise two groups of sixteen follow each other; the second reads out[15], so
    // the first must be finished.
    static void Rows32(const uchar* const in[32], const uchar* prev, uchar* const out[32],
                       const uchar filters[32], size_t n) {
        const bool paeth = std::all_of(filters, filters + 32, [](uchar f) { return f == fPaeth; });
        const bool avg = std::all_of(filters, filters + 32, [](uchar f) { return f == fAvg; });
        if (n >= 16 && paeth) return ThirtyTwo<K::mPaeth>(in, prev, out, n);
        if (n >= 16 && avg) return ThirtyTwo<K::mAvg>(in, prev, out, n);
        Rows16(in, prev, out, filters, n);
        Rows16(in + 16, out[15], out + 16, filters + 16, n);
    }

    static int ModeOf(const uchar filters[8]) {
        bool allPaeth = true, allAvg = true;
        for (int k = 0; k < 8; ++k) {
            allPaeth &= filters[k] == fPaeth;
            allAvg &= filters[k] == fAvg;
        }
        // Called only for groups that have at least one Avg or Paeth row, so mixed here includes
        // rows of the simple filters beside it.
        return allPaeth ? K::mPaeth : allAvg ? K::mAvg : K::mMixed;
    }
    // Turns the two modes found at run time into template arguments, one here and one in Rows16.
    // That makes nine variants of Sixteen, each with its predictors fixed inside the loop.
    template <int ModeA>
    static void SixteenB(int modeB, const uchar* const in[16], const uchar* prev,
                         uchar* const out[16], const uchar filters[16], size_t n) {
        if (modeB == K::mPaeth) return Sixteen<ModeA, K::mPaeth>(in, prev, out, filters, n);
        if (modeB == K::mAvg) return Sixteen<ModeA, K::mAvg>(in, prev, out, filters, n);
        Sixteen<ModeA, K::mMixed>(in, prev, out, filters, n);
    }
    // True when some row depends on the pixel just undone to its left in a way that can't be done
    // as a running sum, which is what the diagonal kernels are for.
    static bool Serial(const uchar filters[8]) {
        for (int k = 0; k < 8; ++k)
            if (filters[k] == fAvg || filters[k] == fPaeth) return true;
        return false;
    }
    static void Rows16(const uchar* const in[16], const uchar* prev, uchar* const out[16],
                       const uchar filters[16], size_t n) {
        // Two chains pay only if both halves have work for them. Otherwise Rows8 decides for each
        // half alone, and a half with only None, Sub and Up goes row by row. The second call needs
        // out[7] from the first.
        if (n < 16 || !Serial(filters) || !Serial(filters + 8)) {
            Rows8(in, prev, out, filters, n);
            Rows8(in + 8, out[7], out + 8, filters + 8, n);
            return;
        }
        const int modeA = ModeOf(filters), modeB = ModeOf(filters + 8);
        if (modeA == K::mPaeth) return SixteenB<K::mPaeth>(modeB, in, prev, out, filters, n);
        if (modeA == K::mAvg) return SixteenB<K::mAvg>(modeB, in, prev, out, filters, n);
        SixteenB<K::mMixed>(modeB, in, prev, out, filters, n);
    }

    static void Rows8(const uchar* const in[8], const uchar* prev, uchar* const out[8],
                      const uchar filters[8], size_t n) {
        bool serial = false, allPaeth = true, allAvg = true;
        for (int k = 0; k < 8; ++k) {
            serial |= filters[k] == fAvg || filters[k] == fPaeth;
            allPaeth &= filters[k] == fPaeth;
            allAvg &= filters[k] == fAvg;
        }
        // Eight needs 16 pixels; narrower rows go to Rows4, which in turn needs 8 for its own
        // diagonal and otherwise goes row by row.
        if (!serial || n < 16) {
            K::Rows4(in, prev, out, filters, n);
            K::Rows4(in + 4, out[3], out + 4, filters + 4, n);
        } else if (allPaeth) {
            Eight<K::mPaeth>(in, prev, out, filters, n);
        } else if (allAvg) {
            Eight<K::mAvg>(in, prev, out, filters, n);
        } else {
            Eight<K::mMixed>(in, prev, out, filters, n);
        }
    }
};
#endif

// RGBA rows: the filtered bytes are reordered as they are read.
void UnfilterRgba(uchar filter, const uchar* in, const uchar* prev, uchar* out, size_t n) {
    TKernel<true, false>::Row(filter, in, prev, out, n);
}
// Spread RGB rows (B, G, R, any): the fourth byte is set to 255.
void UnfilterRgbx(uchar filter, const uchar* in, const uchar* prev, uchar* out, size_t n) {
    TKernel<false, true>::Row(filter, in, prev, out, n);
}
// Four rows at once, each readable from 16 bytes before to 32 bytes after its pixels, the
// row above the first readable to 32 bytes after its end.
void UnfilterRgba4(const uchar* const in[4], const uchar* prev, uchar* const out[4],
                   const uchar filters[4], size_t n) {
    TKernel<true, false>::Rows4(in, prev, out, filters, n);
}
void UnfilterRgbx4(const uchar* const in[4], const uchar* prev, uchar* const out[4],
                   const uchar filters[4], size_t n) {
    TKernel<false, true>::Rows4(in, prev, out, filters, n);
}
// Eight rows at once where the processor has AVX2, else twice four; each readable from 32
// bytes before to 64 after its pixels, the row above the first to 64 after its end.
void UnfilterRgba8(const uchar* const in[8], const uchar* prev, uchar* const out[8],
                   const uchar filters[8], size_t n) {
#if defined(VX_HAS_AVX2_ROWS)
    if (UseAvx2()) return TKernel8<true, false>::Rows8(in, prev, out, filters, n);
#endif
    // The second four are undone against out[3], so the order of the two calls matters.
    UnfilterRgba4(in, prev, out, filters, n);
    UnfilterRgba4(in + 4, out[3], out + 4, filters + 4, n);
}
void UnfilterRgbx8(const uchar* const in[8], const uchar* prev, uchar* const out[8],
                   const uchar filters[8], size_t n) {
#if defined(VX_HAS_AVX2_ROWS)
    if (UseAvx2()) return TKernel8<false, true>::Rows8(in, prev, out, filters, n);
#endif
    UnfilterRgbx4(in, prev, out, filters, n);
    UnfilterRgbx4(in + 4, out[3], out + 4, filters + 4, n);
}
// Sixteen rows at once where the processor has AVX2, else twice eight; readable as for eight.
void UnfilterRgba16(const uchar* const in[16], const uchar* prev, uchar* const out[16],
                    const uchar filters[16], size_t n) {
#if defined(VX_HAS_AVX2_ROWS)
    if (UseAvx2()) return TKernel8<true, false>::Rows16(in, prev, out, filters, n);
#endif
    UnfilterRgba8(in, prev, out, filters, n);
    UnfilterRgba8(in + 8, out[7], out + 8, filters + 8, n);
}
void UnfilterRgbx16(const uchar* const in[16], const uchar* prev, uchar* const out[16],
                    const uchar filters[16], size_t n) {
#if defined(VX_HAS_AVX2_ROWS)
    if (UseAvx2()) return TKernel8<false, true>::Rows16(in, prev, out, filters, n);
#endif
    UnfilterRgbx8(in, prev, out, filters, n);
    UnfilterRgbx8(in + 8, out[7], out + 8, filters + 8, n);
}
void UnfilterRgba32(const uchar* const in[32], const uchar* prev, uchar* const out[32],
                    const uchar filters[32], size_t n) {
#if defined(VX_HAS_AVX2_ROWS)
    if (UseAvx2()) return TKernel8<true, false>::Rows32(in, prev, out, filters, n);
#endif
    // Without AVX2 the group is halved down to fours, each half starting from the last finished
    // row of the one before.
    UnfilterRgba16(in, prev, out, filters, n);
    UnfilterRgba16(in + 16, out[15], out + 16, filters + 16, n);
}
void UnfilterRgbx32(const uchar* const in[32], const uchar* prev, uchar* const out[32],
                    const uchar filters[32], size_t n) {
#if defined(VX_HAS_AVX2_ROWS)
    if (UseAvx2()) return TKernel8<false, true>::Rows32(in, prev, out, filters, n);
#endif
    UnfilterRgbx16(in, prev, out, filters, n);
    UnfilterRgbx16(in + 16, out[15], out + 16, filters + 16, n);
}

// Premultiplies a row as qPremultiply does; returns the AND of its pixels.
quint32 PremultiplyRowSse2(const uchar* src, uchar* dst, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(qint32(0xFF000000u));
    const __m128i half = _mm_set1_epi16(0x80);
    __m128i all = _mm_set1_epi32(-1);
    // Divides by 255 with rounding, without a division: t = x * a, then (t + t / 256 + 128) / 256.
    // For x = 200 and a = 128, t is 25600, the sum is 25600 + 100 + 128 = 25828, and the result is
    // 100. The largest sum, for 255 * 255, is 65407 and still fits 16 bits. The shuffles copy a
    // pixel's alpha to all its lanes.
    auto mul = [&](__m128i v) {
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
        __m128i t = _mm_mullo_epi16(v, a);
        t = _mm_add_epi16(t, _mm_add_epi16(_mm_srli_epi16(t, 8), half));
        return _mm_srli_epi16(t, 8);
    };
    // The AND is taken of the source pixels, before they are changed. The alpha byte was
    // multiplied by itself along with the colours, so the original is put back at the end. Bits
    // set in unused keep lanes without a pixel from clearing bits of the AND.
    auto pm = [&](__m128i v, __m128i unused) {
        all = _mm_and_si128(all, _mm_or_si128(v, unused));
        const __m128i p =
            _mm_packus_epi16(mul(_mm_unpacklo_epi8(v, zero)), mul(_mm_unpackhi_epi8(v, zero)));
        return _mm_or_si128(_mm_andnot_si128(alphaMask, p), _mm_and_si128(v, alphaMask));
    };
    size_t x = 0;
    for (; x + 4 <= n; x += 4)
        Store16(dst + 4 * x, pm(Load16(src + 4 * x), zero));
    // A single pixel is loaded with zeros in lanes 1 to 3. Without this mask one leftover pixel
    // would make those lanes zero, and an opaque row would be reported as having transparency.
    const __m128i upper = _mm_set_epi32(-1, -1, -1, 0);
    for (; x < n; ++x)
        Store4(dst + 4 * x, pm(Load4(src + 4 * x), upper));
    // Folds the four lanes into the lowest: first the two halves with each other, then the two
    // neighbours. For an empty row the result is all ones, which changes nothing in the caller's
    // AND.
    all = _mm_and_si128(all, _mm_shuffle_epi32(all, 0x4E));
    all = _mm_and_si128(all, _mm_shuffle_epi32(all, 0xB1));
    return quint32(_mm_cvtsi128_si32(all));
}

#if defined(__GNUC__) && defined(__x86_64__)
#define VX_HAS_AVX2_PATH 1
// The same with eight pixels at a time, for processors that have AVX2.
__attribute__((target("avx2"))) __m256i PremultiplyAvx2(__m256i v) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(0x80);
    const __m256i alphaMask = _mm256_set1_epi32(qint32(0xFF000000u));
    // Unpacking and packing both work within the 128-bit halves, so the pixels come back in their
    // old order without a permute.
    __m256i lo = _mm256_unpacklo_epi8(v, zero), hi = _mm256_unpackhi_epi8(v, zero);
    __m256i t =
        _mm256_mullo_epi16(lo, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lo, 0xFF), 0xFF));
    lo = _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_add_epi16(_mm256_srli_epi16(t, 8), half)), 8);
    t = _mm256_mullo_epi16(hi, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(hi, 0xFF), 0xFF));
    hi = _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_add_epi16(_mm256_srli_epi16(t, 8), half)), 8);
    const __m256i p = _mm256_packus_epi16(lo, hi);
    return _mm256_or_si256(_mm256_andnot_si256(alphaMask, p), _mm256_and_si256(v, alphaMask));
}

__attribute__((target("avx2"))) quint32 PremultiplyRowAvx2(const uchar* src, uchar* dst, size_t n) {
    __m256i all = _mm256_set1_epi32(-1);
    size_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x));
        all = _mm256_and_si256(all, v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * x), PremultiplyAvx2(v));
    }
    // The two halves and then the four lanes are combined, and the fewer than eight pixels left
    // are done by the SSE2 version. With none left, that returns all ones and the result stands.
    const __m128i half =
        _mm_and_si128(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
    alignas(16) quint32 lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), half);
    return lanes[0] & lanes[1] & lanes[2] & lanes[3] &
           PremultiplyRowSse2(src + 4 * x, dst + 4 * x, n - x);
}
#endif

quint32 PremultiplyRow(const uchar* src, uchar* dst, size_t n) {
#if defined(VX_HAS_AVX2_PATH)
    if (UseAvx2()) return PremultiplyRowAvx2(src, dst, n);
#endif
    return PremultiplyRowSse2(src, dst, n);
}

#else // no SSE2: byte by byte

// The ties go to a, then b, then c. For a = 10, b = 20, c = 12, p is 18, the distances are 8, 2
// and 6, and b is returned.
int PaethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes a row whose bytes are already in the output's order, in place in out.
void UnfilterInPlace(uchar filter, const uchar* prev, uchar* out, size_t n) {
    // Bytes go from left to right, because out[i - 4] must already be undone when out[i] is. The
    // first pixel has no left neighbour: Sub leaves it alone, Avg takes 0, and Paeth comes down to
    // the byte above.
    const size_t bytes = n * 4;
    switch (filter) {
    case fSub:
        for (size_t i = 4; i < bytes; ++i)
            out[i] = uchar(out[i] + out[i - 4]);
        break;
    case fUp:
        for (size_t i = 0; i < bytes; ++i)
            out[i] = uchar(out[i] + prev[i]);
        break;
    case fAvg:
        for (size_t i = 0; i < bytes; ++i)
            out[i] = uchar(out[i] + ((i >= 4 ? out[i - 4] : 0) + prev[i]) / 2);
        break;
    case fPaeth:
        for (size_t i = 0; i < bytes; ++i)
            out[i] = uchar(out[i] +
                           (i >= 4 ? PaethPredictor(out[i - 4], prev[i], prev[i - 4]) : prev[i]));
        break;
    // Filter None: the bytes are already right.
    default:
        break;
    }
}

void UnfilterRgba(uchar filter, const uchar* in, const uchar* prev, uchar* out, size_t n) {
    // The bytes are reordered first, so that they line up with prev, which is in the output's
    // order.
    for (size_t x = 0; x < n; ++x) {
        out[4 * x] = in[4 * x + 2];
        out[4 * x + 1] = in[4 * x + 1];
        out[4 * x + 2] = in[4 * x];
        out[4 * x + 3] = in[4 * x + 3];
    }
    UnfilterInPlace(filter, prev, out, n);
}

void UnfilterRgbx(uchar filter, const uchar* in, const uchar* prev, uchar* out, size_t n) {
    std::memcpy(out, in, n * 4);
    UnfilterInPlace(filter, prev, out, n);
    // Done last, since the filters change the fourth byte too.
    for (size_t x = 0; x < n; ++x)
        out[4 * x + 3] = 0xFF;
}

void UnfilterRgba4(const uchar* const in[4], const uchar* prev, uchar* const out[4],
                   const uchar filters[4], size_t n) {
    // Each row is undone against the one finished just before it; only the first uses prev.
    for (int k = 0; k < 4; ++k)
        UnfilterRgba(filters[k], in[k], k == 0 ? prev : out[k - 1], out[k], n);
}
void UnfilterRgbx4(const uchar* const in[4], const uchar* prev, uchar* const out[4],
                   const uchar filters[4], size_t n) {
    for (int k = 0; k < 4; ++k)
        UnfilterRgbx(filters[k], in[k], k == 0 ? prev : out[k - 1], out[k], n);
}

void UnfilterRgba8(const uchar* const in[8], const uchar* prev, uchar* const out[8],
                   const uchar filters[8], size_t n) {
    UnfilterRgba4(in, prev, out, filters, n);
    UnfilterRgba4(in + 4, out[3], out + 4, filters + 4, n);
}
void UnfilterRgbx8(const uchar* const in[8], const uchar* prev, uchar* const out[8],
                   const uchar filters[8], size_t n) {
    UnfilterRgbx4(in, prev, out, filters, n);
    UnfilterRgbx4(in + 4, out[3], out + 4, filters + 4, n);
}
void UnfilterRgba16(const uchar* const in[16], const uchar* prev, uchar* const out[16],
                    const uchar filters[16], size_t n) {
    UnfilterRgba8(in, prev, out, filters, n);
    UnfilterRgba8(in + 8, out[7], out + 8, filters + 8, n);
}
void UnfilterRgbx16(const uchar* const in[16], const uchar* prev, uchar* const out[16],
                    const uchar filters[16], size_t n) {
    UnfilterRgbx8(in, prev, out, filters, n);
    UnfilterRgbx8(in + 8, out[7], out + 8, filters + 8, n);
}
void UnfilterRgba32(const uchar* const in[32], const uchar* prev, uchar* const out[32],
                    const uchar filters[32], size_t n) {
    UnfilterRgba16(in, prev, out, filters, n);
    UnfilterRgba16(in + 16, out[15], out + 16, filters + 16, n);
}
void UnfilterRgbx32(const uchar* const in[32], const uchar* prev, uchar* const out[32],
                    const uchar filters[32], size_t n) {
    UnfilterRgbx16(in, prev, out, filters, n);
    UnfilterRgbx16(in + 16, out[15], out + 16, filters + 16, n);
}

quint32 PremultiplyRow(const uchar* src, uchar* dst, size_t n) {
    quint32 all = 0xFFFFFFFFu;
    for (size_t x = 0; x < n; ++x) {
        // A QRgb has these bytes in memory as B, G, R, A only on a little-endian machine, and
        // VXDecodePngFast takes this path only there.
        QRgb p;
        std::memcpy(&p, src + 4 * x, 4);
        all &= p;
        p = qPremultiply(p);
        std::memcpy(dst + 4 * x, &p, 4);
    }
    return all;
}

#endif

} // namespace

// The functions from here on are the ones other files call. They forward to whichever set of
// kernels above was built, with SSE2 or without, so callers need not know which.
void VXSpreadRgb(const uchar* in, uchar* out, size_t pixels) {
    SpreadRgb(in, out, pixels);
}
// No kernel treats the first row of a picture specially: the caller passes a row of zeros as prev,
// as Decode does.
void VXUnfilterRgba(uchar filter, const uchar* in, const uchar* prev, uchar* out, size_t n) {
    UnfilterRgba(filter, in, prev, out, n);
}
void VXUnfilterRgbx(uchar filter, const uchar* in, const uchar* prev, uchar* out, size_t n) {
    UnfilterRgbx(filter, in, prev, out, n);
}
void VXUnfilterRgba4(const uchar* const in[4], const uchar* prev, uchar* const out[4],
                     const uchar filters[4], size_t n) {
    UnfilterRgba4(in, prev, out, filters, n);
}
void VXUnfilterRgbx4(const uchar* const in[4], const uchar* prev, uchar* const out[4],
                     const uchar filters[4], size_t n) {
    UnfilterRgbx4(in, prev, out, filters, n);
}
void VXUnfilterRgba8(const uchar* const in[8], const uchar* prev, uchar* const out[8],
                     const uchar filters[8], size_t n) {
    UnfilterRgba8(in, prev, out, filters, n);
}
void VXUnfilterRgbx8(const uchar* const in[8], const uchar* prev, uchar* const out[8],
                     const uchar filters[8], size_t n) {
    UnfilterRgbx8(in, prev, out, filters, n);
}
void VXUnfilterRgba16(const uchar* const in[16], const uchar* prev, uchar* const out[16],
                      const uchar filters[16], size_t n) {
    UnfilterRgba16(in, prev, out, filters, n);
}
void VXUnfilterRgbx16(const uchar* const in[16], const uchar* prev, uchar* const out[16],
                      const uchar filters[16], size_t n) {
    UnfilterRgbx16(in, prev, out, filters, n);
}
// The rows are undone as if one by one from the top, so out[k] is what the next row is predicted
// from and prev must be finished before the call.
void VXUnfilterRgba32(const uchar* const in[32], const uchar* prev, uchar* const out[32],
                      const uchar filters[32], size_t n) {
    UnfilterRgba32(in, prev, out, filters, n);
}
void VXUnfilterRgbx32(const uchar* const in[32], const uchar* prev, uchar* const out[32],
                      const uchar filters[32], size_t n) {
    UnfilterRgbx32(in, prev, out, filters, n);
}
// The top byte of the result is 255 only if every pixel of the row is opaque. Decode ANDs the
// results of all rows to learn whether the whole picture is.
quint32 VXPremultiplyRow(const uchar* src, uchar* dst, size_t n) {
    return PremultiplyRow(src, dst, n);
}
