#include "VXComposeRows.h"

#include "VXComposeView.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <latch>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The drawing of a band is built twice (see DrawBandAvx2): everything it calls is built into it.
#if defined(__GNUC__)
#define VX_ROW_CODE __attribute__((always_inline)) inline
#else
#define VX_ROW_CODE inline
#endif

namespace {

// Threads that draw bands: at most eight; past that the rows' shared reading of the pictures
// saves nothing more.
constexpr int MaxBandThreads = 8;
constexpr int MaxBandRows = 32;
// Hidden pixels between two visible runs of a picture that are drawn rather than skipped.
constexpr int MinGap = 16;
// Spans drawn between asking for a span's pixels and drawing it.
constexpr size_t Ahead = 32;

QThreadPool& BandPool() {
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(MaxBandThreads - 1);
        return true;
    }();
    (void)sized;
    return pool;
}

// ---------------------------------------------------------------------------- blending

// d * a / 255 per byte, rounded as the painter rounds.
VX_ROW_CODE quint32 ByteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
}

// Source over of premultiplied pixels: s + d * (255 - alpha(s)) / 255. Opaque s gives s and clear
// s gives d, exactly, as the painter's shortcuts for them do.
VX_ROW_CODE quint32 Over(quint32 s, quint32 d) {
    return s + ByteMul(d, 255 - (s >> 24));
}

#if defined(__SSE2__)
VX_ROW_CODE __m128i Over4(__m128i s, __m128i d) {
    const __m128i low = _mm_set1_epi32(0x00ff00ff);
    const __m128i half = _mm_set1_epi16(0x80);
    __m128i a = _mm_xor_si128(_mm_srli_epi32(s, 24), _mm_set1_epi32(0xff)); // 255 - alpha
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    __m128i rb = _mm_mullo_epi16(_mm_and_si128(d, low), a);
    __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(d, 8), a);
    rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
    ag = _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half);
    ag = _mm_andnot_si128(low, ag);
    return _mm_add_epi32(s, _mm_or_si128(rb, ag));
}
#endif

// Pixels [a, b) of a row of `width` blended with src (src[0] for pixel a). The row is read and
// written in aligned groups of four, also where a span starts or ends inside one (with clear
// pixels, which change nothing, in the lanes outside): the spans of a row overlap one another,
// and a read that only partly matches a write just made would wait for it.
VX_ROW_CODE void BlendRow(quint32* row, int width, int a, int b, const quint32* src) {
#if defined(__SSE2__)
    const int phase = int((quintptr(row) / 4) & 3); // row[x] is aligned where (x + phase) % 4 == 0
    int x = a;
    const int firstGroup = ((a + phase) & ~3) - phase;
    if (firstGroup != a) {
        if (firstGroup < 0 || firstGroup + 4 > width) {
            for (; x < std::min(b, firstGroup + 4); ++x)
                row[x] = Over(src[x - a], row[x]);
        } else {
            alignas(16) quint32 lanes[4] = {0, 0, 0, 0};
            for (int i = 0; i < 4; ++i)
                if (firstGroup + i >= a && firstGroup + i < b) lanes[i] = src[firstGroup + i - a];
            auto* at = reinterpret_cast<__m128i*>(row + firstGroup);
            _mm_store_si128(at, Over4(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes)),
                                      _mm_load_si128(at)));
            x = std::min(b, firstGroup + 4);
        }
    }
    for (; x + 4 <= b; x += 4) {
        auto* at = reinterpret_cast<__m128i*>(row + x);
        _mm_store_si128(at, Over4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + (x - a))),
                                  _mm_load_si128(at)));
    }
    if (x < b) {
        if (x + 4 > width) {
            for (; x < b; ++x)
                row[x] = Over(src[x - a], row[x]);
        } else {
            alignas(16) quint32 lanes[4] = {0, 0, 0, 0};
            for (int i = 0; x + i < b; ++i)
                lanes[i] = src[x + i - a];
            auto* at = reinterpret_cast<__m128i*>(row + x);
            _mm_store_si128(at, Over4(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes)),
                                      _mm_load_si128(at)));
        }
    }
#else
    (void)width;
    for (int x = a; x < b; ++x)
        row[x] = Over(src[x - a], row[x]);
#endif
}

// ---------------------------------------------------------------------------- covered pixels

// The pixels of one row that an opaque pixel higher up decides, one bit each.
class TCover {
public:
    VX_ROW_CODE void Reset(int width) {
        const int words = (width + 63) / 64;
        FBits.assign(size_t(words), 0);
        if (width % 64 != 0) FBits.back() = ~0ull << (width % 64); // past the row: covered
        FOpenWords = words;
    }
    VX_ROW_CODE bool Full() const { return FOpenWords == 0; }
    VX_ROW_CODE bool Has(int x) const { return (FBits[size_t(x >> 6)] >> (x & 63)) & 1; }

    VX_ROW_CODE void Set(int a, int b) {
        while (a < b) {
            const int bit = a & 63, take = std::min(64 - bit, b - a);
            Put(a >> 6, Ones(take) << bit);
            a += take;
        }
    }
    // Bits [from, from + (b - a)) of `source` put at [a, b).
    VX_ROW_CODE void Or(int a, int b, const quint64* source, qint64 from) {
        while (a < b) {
            const int bit = a & 63, take = std::min(64 - bit, b - a);
            const qint64 w = from >> 6;
            const int s = int(from & 63);
            quint64 v = source[w] >> s;
            if (s != 0 && s + take > 64) v |= source[w + 1] << (64 - s);
            Put(a >> 6, (v & Ones(take)) << bit);
            a += take;
            from += take;
        }
    }
    // f(start, end) for each run of pixels in [a, b) that nothing covers yet.
    template <class F> VX_ROW_CODE void ForOpen(int a, int b, F&& f) const {
        int x = a;
        while (x < b) {
            int w = x >> 6;
            quint64 open = ~FBits[size_t(w)] & (~0ull << (x & 63));
            while (open == 0) {
                if (++w * 64 >= b) return;
                open = ~FBits[size_t(w)];
            }
            const int start = w * 64 + std::countr_zero(open);
            if (start >= b) return;
            quint64 shut = FBits[size_t(w)] & (~0ull << (start & 63));
            int end = b;
            while (shut == 0) {
                if (++w * 64 >= b) break;
                shut = FBits[size_t(w)];
            }
            if (shut != 0) end = std::min(b, w * 64 + std::countr_zero(shut));
            f(start, end);
            x = end;
        }
    }

private:
    VX_ROW_CODE static quint64 Ones(int n) { return n >= 64 ? ~0ull : (1ull << n) - 1; }
    VX_ROW_CODE void Put(int w, quint64 bits) {
        quint64& word = FBits[size_t(w)];
        if (word != ~0ull && (word | bits) == ~0ull) --FOpenWords;
        word |= bits;
    }
    std::vector<quint64> FBits;
    int FOpenWords = 0; // words with a pixel not covered yet
};

// A run of pixels of one row that a band draws: of an entry's image (In: where its pixels are
// read, the whole image row when enlarged) or outline, or of the background.
struct TSpan {
    const quint32* In;
    int Item;
    int Y, A, B;
};

struct TRowContext {
    std::span<const TVXRowItem> Items;
    const TVXViewMap* Map;
    int Width;
    quint32 Fill;
};

// The image row that a view row shows.
VX_ROW_CODE const quint32* ImageRow(const TVXRowItem& e, int y, const TVXViewMap& map) {
    const qint64 row = e.Columns ? map.PictureY(y) - e.PosY : y - e.Top;
    return reinterpret_cast<const quint32*>(e.Image->constScanLine(int(row)));
}

// The pixels of the entry's image on row y that are opaque, into the cover (within [a, b)).
VX_ROW_CODE void CoverOpaque(TCover& cover, const TVXRowItem& e, int y, int a, int b,
                             const TVXViewMap& map) {
    if (e.Image->format() == QImage::Format_RGB32) {
        cover.Set(a, b);
        return;
    }
    if (e.Opaque == nullptr) return;
    if (e.Columns == nullptr) {
        cover.Or(a, b, e.Opaque->Row(int(y - e.Top)), a - e.Left);
        return;
    }
    // Enlarged: each run of opaque picture pixels covers the view pixels it is enlarged to.
    const quint64* bits = e.Opaque->Row(int(map.PictureY(y) - e.PosY));
    const int first = e.Columns[a - e.Rect.left()], last = e.Columns[b - 1 - e.Rect.left()] + 1;
    int p = first;
    while (p < last) {
        int w = p >> 6;
        quint64 on = bits[w] & (~0ull << (p & 63));
        while (on == 0 && ++w * 64 < last)
            on = bits[w];
        if (on == 0) return;
        const int start = w * 64 + std::countr_zero(on);
        if (start >= last) return;
        quint64 off = ~bits[w] & (~0ull << (start & 63));
        while (off == 0 && ++w * 64 < last)
            off = ~bits[w];
        const int end = off == 0 ? last : std::min(last, w * 64 + std::countr_zero(off));
        const qint64 from = std::max<qint64>(a, map.ViewX(e.PosX + start));
        const qint64 to = std::min<qint64>(b, map.ViewX(e.PosX + end));
        if (from < to) cover.Set(int(from), int(to));
        p = end;
    }
}

VX_ROW_CODE bool IsDot(const TVXRowItem& e, qint64 x, qint64 y) {
    return ((x - e.OutLeft + y - e.OutTop) & 1) == 0;
}

VX_ROW_CODE void DrawSpan(uchar* bits, qsizetype stride, const TSpan& s, const TRowContext& c) {
    quint32* out = reinterpret_cast<quint32*>(bits + qsizetype(s.Y) * stride);
    if (s.Item < 0) {
        std::fill(out + s.A, out + s.B, c.Fill);
        return;
    }
    const TVXRowItem& e = c.Items[size_t(s.Item)];
    if (s.In == nullptr) { // outline
        for (int x = s.A; x < s.B; ++x)
            if (IsDot(e, x, s.Y)) out[x] = VXSelectionOutline;
        return;
    }
    const bool opaque = e.Image->format() == QImage::Format_RGB32;
    if (e.Columns == nullptr) {
        if (opaque)
            std::memcpy(out + s.A, s.In, size_t(s.B - s.A) * 4);
        else
            BlendRow(out, c.Width, s.A, s.B, s.In);
        return;
    }
    const int* columns = e.Columns + (s.A - e.Rect.left());
    if (opaque) {
        for (int x = s.A; x < s.B; ++x)
            out[x] = s.In[*columns++];
    } else {
        for (int x = s.A; x < s.B; ++x)
            out[x] = Over(s.In[*columns++], out[x]);
    }
}

// The compiler may drop its own prefetch, which has no effect it sees.
VX_ROW_CODE void PrefetchLine(const char* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*p));
#else
    __builtin_prefetch(p);
#endif
}

// Asks for the memory that a span will be read from a few spans ahead of drawing it: the spans
// are short and far apart, so that each read would otherwise wait on its own.
VX_ROW_CODE void Prefetch(const TSpan& s, const TRowContext& c) {
#if defined(__GNUC__)
    if (s.In == nullptr) return;
    const TVXRowItem& e = c.Items[size_t(s.Item)];
    const quint32* from = s.In;
    int n = s.B - s.A;
    if (e.Columns != nullptr) {
        from += e.Columns[s.A - e.Rect.left()];
        n = e.Columns[s.B - 1 - e.Rect.left()] - e.Columns[s.A - e.Rect.left()] + 1;
    }
    const char* p = reinterpret_cast<const char*>(quintptr(from) & ~quintptr(63));
    const char* end = reinterpret_cast<const char*>(from + n);
    for (; p < end; p += 64)
        PrefetchLine(p);
#else
    (void)s;
    (void)c;
#endif
}

// One row, from the top down: what each entry (here: top of the stack first) leaves to see,
// then the background where nothing opaque lies.
VX_ROW_CODE void CollectRow(int y, const std::vector<int>& here, const TRowContext& c,
                            TCover& cover, std::vector<TSpan>& spans) {
    cover.Reset(c.Width);
    for (const int i : here) {
        const TVXRowItem& e = c.Items[size_t(i)];
        if (e.Outlined && y >= e.OutTop && y < e.OutBottom) {
            const auto add = [&](int a, int b) { spans.push_back({nullptr, i, y, a, b}); };
            if (y == e.OutTop || y == e.OutBottom - 1) {
                cover.ForOpen(int(std::max<qint64>(e.OutLeft, 0)),
                              int(std::min<qint64>(e.OutRight, c.Width)), add);
            } else {
                const auto edge = [&](qint64 x) {
                    if (x >= 0 && x < c.Width && !cover.Has(int(x))) add(int(x), int(x) + 1);
                };
                edge(e.OutLeft);
                if (e.OutRight - 1 != e.OutLeft) edge(e.OutRight - 1);
            }
        }
        if (e.Image != nullptr && y >= e.Rect.top() && y <= e.Rect.bottom()) {
            const size_t before = spans.size();
            const quint32* in = ImageRow(e, y, *c.Map);
            cover.ForOpen(e.Rect.left(), e.Rect.right() + 1, [&](int a, int b) {
                // A short gap is drawn too (what is drawn there is covered again later): one
                // read of a few more pixels costs less than a read of its own.
                if (spans.size() != before && a - spans.back().B < MinGap) {
                    spans.back().B = b;
                    return;
                }
                spans.push_back({e.Columns ? in : in + (a - e.Left), i, y, a, b});
            });
            if (spans.size() != before)
                CoverOpaque(cover, e, y, e.Rect.left(), e.Rect.right() + 1, *c.Map);
        }
        if (cover.Full()) break;
    }
    cover.ForOpen(0, c.Width, [&](int a, int b) { spans.push_back({nullptr, -1, y, a, b}); });
}

struct TBandScratch {
    std::vector<int> Here;
    TCover Cover;
    std::vector<TSpan> Spans;
};

// One band of rows [top, bottom), built into each of the two below.
VX_ROW_CODE void DrawBand(uchar* bits, qsizetype stride, int top, int bottom,
                          const TRowContext& context) {
    const std::span<const TVXRowItem> items = context.Items;
    const int width = context.Width;
    // The entries that reach into the band, top of the stack first.
    // Kept by each thread from band to band and paint to paint: fresh memory for every band
    // cost a first drag frame on this machine four times its time in page faults.
    thread_local TBandScratch scratch;
    std::vector<int>& here = scratch.Here;
    here.clear();
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        const TVXRowItem& e = items[size_t(i)];
        const bool picture = e.Image != nullptr && e.Rect.top() < bottom && e.Rect.bottom() >= top;
        const bool outline = e.Outlined && e.OutTop < bottom && e.OutBottom > top;
        if (picture || outline) here.push_back(i);
    }
    // The band's rows collected first, each turned round to be drawn bottom up; drawn row
    // after row (the bitmap's row stays in the cache), each span's pixels asked for about a
    // row ahead of drawing it.
    TCover& cover = scratch.Cover;
    std::vector<TSpan>& spans = scratch.Spans;
    spans.clear();
    for (int y = top; y < bottom; ++y) {
        const size_t first = spans.size();
        CollectRow(y, here, context, cover, spans);
        std::reverse(spans.begin() + qsizetype(first), spans.end());
    }
    for (size_t k = 0; k < std::min(Ahead, spans.size()); ++k)
        Prefetch(spans[k], context);
    // The bitmap's rows too: the background fills little of a row, so that its pixels
    // are first read in scattered places.
    const auto prefetchRow = [&](int y) {
        if (y >= bottom) return;
        const uchar* p = bits + qsizetype(y) * stride;
        for (qsizetype i = 0; i < qsizetype(width) * 4; i += 64)
            PrefetchLine(reinterpret_cast<const char*>(p + i));
    };
    prefetchRow(top);
    prefetchRow(top + 1);
    int row = top - 1;
    for (size_t k = 0; k < spans.size(); ++k) {
        if (spans[k].Y != row) {
            row = spans[k].Y;
            prefetchRow(row + 2);
        }
        if (k + Ahead < spans.size()) Prefetch(spans[k + Ahead], context);
        DrawSpan(bits, stride, spans[k], context);
    }
}

void DrawBandBase(uchar* bits, qsizetype stride, int top, int bottom, const TRowContext& c) {
    DrawBand(bits, stride, top, bottom, c);
}

// The same built for processors with AVX2, where they have it: the blends then use the VEX form
// of their instructions. Measured on the machine this was made on, the older form took twice as
// long (a processor left in the wide registers' state makes each older instruction wait).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx2"))) void DrawBandAvx2(uchar* bits, qsizetype stride, int top,
                                                  int bottom, const TRowContext& c) {
    DrawBand(bits, stride, top, bottom, c);
}
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
void DrawBandAvx2(uchar* bits, qsizetype stride, int top, int bottom, const TRowContext& c) {
    DrawBand(bits, stride, top, bottom, c);
}
bool HasAvx2() {
    return false;
}
#endif

quint32 FillPixel(QImage::Format format, QRgb fill) {
    QImage one(1, 1, format);
    one.fill(fill);
    return *reinterpret_cast<const quint32*>(one.constBits());
}

} // namespace

TVXOpaqueBits VXFindOpaque(const QImage& image) {
    TVXOpaqueBits found;
    const int width = image.width(), height = image.height();
    found.Words = (width + 63) / 64;
    found.Bits.assign(size_t(found.Words) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const quint32*>(image.constScanLine(y));
        quint64* out = found.Bits.data() + qsizetype(y) * found.Words;
        for (int w = 0; w < found.Words; ++w) {
            const int from = w * 64, n = std::min(64, width - from);
            quint64 bits = 0;
            for (int i = 0; i < n; ++i)
                bits |= quint64(in[from + i] >= 0xff000000u) << i;
            out[w] = bits;
        }
    }
    return found;
}

void VXRunOnBandThreads(int threads, int count, const std::function<void(int)>& work) {
    std::atomic<int> next{0};
    const auto run = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            work(i);
    };
    const int helpers = std::clamp(std::min(threads, count), 1, MaxBandThreads) - 1;
    std::latch done(helpers);
    for (int i = 0; i < helpers; ++i)
        BandPool().start([&] {
            try {
                run();
            } catch (...) {
            }
            done.count_down();
        });
    try {
        run();
    } catch (...) {
    }
    done.wait();
}

void VXDrawRows(QImage& bitmap, QRgb fill, std::span<const TVXRowItem> items, const TVXViewMap& map,
                int threads) {
    const int width = bitmap.width(), height = bitmap.height();
    if (width <= 0 || height <= 0) return;
    threads = std::clamp(threads, 1, MaxBandThreads);
    // A few bands a thread, so that a thread done early takes another.
    // A few bands a thread, so that a thread done early takes another; no taller than keeps a
    // band's rows in a core's cache while each picture is drawn over all of them in turn.
    const int rowsPerBand = std::clamp((height + 4 * threads - 1) / (4 * threads), 2, MaxBandRows);
    const int bands = (height + rowsPerBand - 1) / rowsPerBand;
    const TRowContext context{items, &map, width, FillPixel(bitmap.format(), fill)};
    uchar* const bits = bitmap.bits();
    const qsizetype stride = bitmap.bytesPerLine();
    const auto draw = HasAvx2() ? DrawBandAvx2 : DrawBandBase;
    VXRunOnBandThreads(threads, bands, [&](int band) {
        const int top = band * rowsPerBand;
        draw(bits, stride, top, std::min(height, top + rowsPerBand), context);
    });
}
