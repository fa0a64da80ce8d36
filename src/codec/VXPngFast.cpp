// The fast path for the common PNG files: chunks read here, the image data inflated whole by
// libdeflate (or a band at a time by ISA-L where only the first rows are wanted or the picture is
// very large), its Adler-32 checked, and the
// row filters undone straight into QImage's BGRA rows (VXPngFilters), premultiplied in the same
// pass. Anything unusual or broken goes back to libpng, so what this path accepts is exactly what
// libpng would make of it.
#include "VXPngFast.h"

#include "VXCrc32.h"
#include "VXInflateZlib.h"
#include "VXPngFilters.h"

#include <isa-l/igzip_lib.h>

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <zlib.h>

namespace {

constexpr uchar kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kReadBlock = 64 * 1024;
// Ancillary chunks before the image data are checked and skipped; a larger one goes to libpng.
constexpr quint32 kMaxSkippedChunk = 1 << 20;
// Filtered rows are inflated this many bytes at a time, so that they are still in the cache
// when the filters are undone.
constexpr size_t kScratchBytes = 128 * 1024;
// Pictures up to this size of filtered data are inflated whole in memory, which is faster;
// larger ones a band at a time.
constexpr size_t kMaxWholeBytes = 64 << 20;

constexpr quint32 Tag(const char (&s)[5]) {
    return quint32(uchar(s[0])) << 24 | quint32(uchar(s[1])) << 16 | quint32(uchar(s[2])) << 8 |
           quint32(uchar(s[3]));
}
constexpr quint32 kIHDR = Tag("IHDR"), kIDAT = Tag("IDAT"), kTRNS = Tag("tRNS");
constexpr quint32 kAncillaryBit = 0x20000000; // lower case first letter

quint32 Be32(const uchar* p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

bool IsLetter(uchar c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

uLong TypeCrc(quint32 type) {
    const uchar b[4] = {uchar(type >> 24), uchar(type >> 16), uchar(type >> 8), uchar(type)};
    return crc32(0, b, 4);
}

// ---------------------------------------------------------------------------- reading

class TReader {
public:
    explicit TReader(QFile& file) : FFile(file), FBuf(new uchar[kReadBlock]) {}

    // Up to max of the bytes that follow, at least one; false at the end of the file.
    bool Next(const uchar*& data, size_t& n, size_t max) {
        if (FPos == FLen && !Fill()) return false;
        n = std::min(max, FLen - FPos);
        data = FBuf.get() + FPos;
        FPos += n;
        return true;
    }

    bool Read(uchar* dst, size_t n) {
        while (n > 0) {
            const uchar* p;
            size_t got;
            if (!Next(p, got, n)) return false;
            std::memcpy(dst, p, got);
            dst += got;
            n -= got;
        }
        return true;
    }

    bool CheckCrc(uLong crc) {
        uchar b[4];
        return Read(b, 4) && Be32(b) == quint32(crc);
    }

private:
    bool Fill() {
        const qint64 got = FFile.read(reinterpret_cast<char*>(FBuf.get()), qint64(kReadBlock));
        if (got <= 0) return false;
        FPos = 0;
        FLen = size_t(got);
        return true;
    }

    QFile& FFile;
    std::unique_ptr<uchar[]> FBuf;
    size_t FPos = 0, FLen = 0;
};

struct TChunk {
    quint32 Length = 0;
    quint32 Type = 0;
};

bool ReadChunkHeader(TReader& r, TChunk& c) {
    uchar h[8];
    if (!r.Read(h, 8)) return false;
    c.Length = Be32(h);
    c.Type = Be32(h + 4);
    return c.Length <= 0x7FFFFFFFu && IsLetter(h[4]) && IsLetter(h[5]) && IsLetter(h[6]) &&
           IsLetter(h[7]);
}

bool SkipChunk(TReader& r, const TChunk& c) {
    uLong crc = TypeCrc(c.Type);
    size_t left = c.Length;
    while (left > 0) {
        const uchar* p;
        size_t n;
        if (!r.Next(p, n, left)) return false;
        crc = VXCrc32(quint32(crc), p, n);
        left -= n;
    }
    return r.CheckCrc(crc);
}

// The data of consecutive IDAT chunks as one stream; each chunk's CRC is checked when the
// stream goes past its end.
class TIdatStream {
public:
    TIdatStream(TReader& r, quint32 firstLength)
        : FReader(r), FLeft(firstLength), FCrc(TypeCrc(kIDAT)) {}

    // The next piece of the stream; false when there is none or the file is broken.
    bool Next(const uchar*& data, size_t& n) {
        while (FLeft == 0) {
            if (FEnded || !FReader.CheckCrc(FCrc)) return false;
            // Whatever follows the last IDAT chunk is not read, as libpng does not read it. An
            // IDAT header of a length no chunk can have is broken to libpng, though.
            TChunk c;
            const bool valid = ReadChunkHeader(FReader, c);
            if (!valid && c.Type == kIDAT) return false;
            if (!valid || c.Type != kIDAT) {
                FEnded = true;
                return false;
            }
            FLeft = c.Length;
            FCrc = TypeCrc(kIDAT);
        }
        if (!FReader.Next(data, n, FLeft)) return false;
        FCrc = VXCrc32(quint32(FCrc), data, n);
        FLeft -= n;
        return true;
    }

    // The rest of the stream into dst, up to cap bytes; false when there is more or the file is
    // broken.
    bool ReadAll(uchar* dst, size_t cap, size_t& size) {
        const uchar* p;
        size_t n;
        size = 0;
        while (Next(p, n)) {
            if (n > cap - size) return false;
            std::memcpy(dst + size, p, n);
            size += n;
        }
        return FEnded;
    }

    // Reads the rest of the stream, checking every CRC; false when the file is broken.
    bool Drain() {
        const uchar* p;
        size_t n;
        while (Next(p, n)) {
        }
        return FEnded;
    }

private:
    TReader& FReader;
    size_t FLeft;
    uLong FCrc;
    bool FEnded = false;
};

// Deflate, a window of 32 KiB, no preset dictionary, the check bits right. A smaller window is
// left to libpng: zlib there refuses a distance beyond it, which libdeflate would not notice.
bool ZlibHeaderOk(uchar cmf, uchar flg) {
    return (cmf & 0x0F) == 8 && (cmf >> 4) == 7 && !(flg & 0x20) && ((cmf << 8) | flg) % 31 == 0;
}

// ---------------------------------------------------------------------------- decoding

// The buffers of the whole-stream path, kept by each decoding thread from one picture to the
// next: a large block that is freed goes back to the system, and faulting its pages in again
// for every picture can cost more than decoding a small picture. A buffer larger than
// kMaxKeptScratch is freed after use, so that an idle thread holds at most that much twice;
// such a buffer comes in huge pages (VXNewBlock), which are few to fault in.
constexpr size_t kMaxKeptScratch = 16 << 20;

struct TScratch {
    struct TBuffer {
        TVXBlock Block;
        size_t Size = 0;
        // Room for n bytes, or null when memory runs out.
        uchar* Reserve(size_t n) {
            if (Size < n) {
                Block.reset();
                Size = 0;
                Block = VXNewBlock(n);
                if (!Block) return nullptr;
                Size = n;
            }
            return Block.get();
        }
        void Trim() {
            if (Size > kMaxKeptScratch) Block.reset(), Size = 0;
        }
    };
    TBuffer Data; // the image data as stored
    TBuffer Raw;  // inflated: the filtered rows, with room around them
    struct TTrim {
        TScratch& S;
        ~TTrim() {
            S.Data.Trim();
            S.Raw.Trim();
        }
    };
};

TScratch& ThreadScratch() {
    thread_local TScratch scratch;
    return scratch;
}

// Inflates the image data a band of rows at a time, handing each band to unfilter, with ISA-L's
// inflater (about two and a half times as fast as zlib's here, and unlike libdeflate it can stop
// after the rows wanted). With fewer rows wanted than the picture has, it stops after them and
// checks nothing beyond; otherwise the stream must end there and its Adler-32 match.
template <typename TUnfilter>
bool Stream(TIdatStream& idat, size_t rowBytes, size_t h, size_t wanted, TUnfilter& unfilter) {
    uchar zh[2];
    const uchar* in = nullptr;
    size_t inLen = 0;
    for (int got = 0; got < 2;) {
        if (!idat.Next(in, inLen)) return false;
        while (inLen > 0 && got < 2) {
            zh[got++] = *in++;
            --inLen;
        }
    }
    if (!ZlibHeaderOk(zh[0], zh[1])) return false;
    auto state = std::make_unique<inflate_state>();
    isal_inflate_init(state.get());
    // Deflate data, then the zlib check value, which the inflater checks itself.
    state->crc_flag = ISAL_ZLIB_NO_HDR_VER;
    inflate_state& z = *state;

    // Each band is inflated right behind the last 32 KiB of the output before it, the history
    // that its matches may reach back into.
    constexpr size_t kPad = 64, kHistory = 32 * 1024;
    const size_t rowsPerPass = std::max<size_t>(1, kScratchBytes / rowBytes / 8) * 8;
    if (rowsPerPass * rowBytes > std::numeric_limits<uint32_t>::max()) return false;
    std::vector<uchar> scratchBuf(kPad + kHistory + rowsPerPass * rowBytes + kPad);
    uchar* const history = scratchBuf.data() + kPad;
    uchar* const scratch = history + kHistory;

    auto feed = [&]() {
        if (z.avail_in > 0) return true;
        if (inLen == 0 && !idat.Next(in, inLen)) return false;
        // A chunk's data may be up to 2^31 - 1 bytes: fed in parts that fit the inflater.
        const size_t take = std::min<size_t>(inLen, std::numeric_limits<uint32_t>::max() / 2);
        z.next_in = const_cast<uchar*>(in);
        z.avail_in = uint32_t(take);
        in += take;
        inLen -= take;
        return true;
    };
    for (size_t y = 0; y < wanted;) {
        const size_t rows = std::min(rowsPerPass, wanted - y);
        const size_t bytes = rows * rowBytes;
        z.next_out = scratch;
        z.avail_out = uint32_t(bytes);
        while (z.avail_out > 0) {
            if (z.block_state == ISAL_BLOCK_FINISH || !feed()) return false; // too little data
            if (isal_inflate(&z) < 0) return false;
        }
        if (!unfilter(scratch, rows, y)) return false;
        // The last 32 KiB of what came out so far: the band's end, or the band after some of the
        // history before it (which lies right in front of it).
        std::memmove(history, scratch + bytes - kHistory, kHistory);
        y += rows;
    }
    if (wanted < h) return true;

    // The stream must end right here, its check value right; over-long or unfinished data goes
    // to libpng.
    while (z.block_state != ISAL_BLOCK_FINISH) {
        uchar extra;
        z.next_out = &extra;
        z.avail_out = 1;
        if (z.avail_in == 0 && !feed()) return false;
        if (isal_inflate(&z) < 0 || z.avail_out == 0) return false;
    }
    // Bytes after the check value are allowed, as libpng allows them (with a warning).
    return idat.Drain();
}

bool Decode(QFile& file, TVXDecoded& out, TVXPngInflate how) {
    TReader r(file);
    uchar head[8 + 8 + 13 + 4];
    if (!r.Read(head, sizeof head) || std::memcmp(head, kSignature, 8) != 0) return false;
    if (Be32(head + 8) != 13 || Be32(head + 12) != kIHDR) return false;
    if (crc32(0, head + 12, 17) != Be32(head + 29)) return false;
    const uchar* ihdr = head + 16;
    const quint32 width = Be32(ihdr), height = Be32(ihdr + 4);
    const int depth = ihdr[8], colorType = ihdr[9];
    // Compression, filter method and interlacing all 0.
    if (depth != 8 || (colorType != 2 && colorType != 6) || ihdr[10] || ihdr[11] || ihdr[12])
        return false;
    if (!VXSizeAllowed(width, height)) return false;

    // Ancillary chunks before the image data change nothing that is decoded here; a critical
    // one (PLTE, an unknown one) or a tRNS chunk goes to libpng.
    TChunk chunk;
    for (;;) {
        if (!ReadChunkHeader(r, chunk)) return false;
        if (chunk.Type == kIDAT) break;
        if (!(chunk.Type & kAncillaryBit) || chunk.Type == kTRNS ||
            chunk.Length > kMaxSkippedChunk || !SkipChunk(r, chunk))
            return false;
    }

    const bool alpha = colorType == 6;
    const size_t w = width, h = height;
    // Rows past the wanted ones are never inflated.
    const size_t wanted = out.Rows > 0 ? std::min(h, size_t(out.Rows)) : h;
    const size_t rowBytes = 1 + w * (alpha ? 4 : 3);
    // Only the premultiplied picture kept: its straight rows pass through a ring of rows, which
    // stays in the cache, instead of a whole picture of fresh memory.
    const bool ringRows = alpha && out.PremultipliedOnly;
    // Rows are undone up to 32 at a time (fewer on wide pictures, so that the rows of a group
    // stay within about half a megabyte), then 8 or 4; the filters may read a little outside
    // each row.
    const size_t maxGroup = w <= 2048 ? 32 : w <= 4096 ? 16 : 8;
    // A group and the row above it, never wrapping over.
    const size_t ringCount = 2 * maxGroup;
    constexpr size_t kPad = 64;
    const size_t ringStride = w * 4 + kPad;
    std::vector<uchar> ring;
    const size_t rawBytes = h * rowBytes;
    // Whole is the faster inflater; a band at a time stops early where few rows are wanted.
    const bool whole = how == TVXPngInflate::Whole ||
                       (how == TVXPngInflate::Auto && rawBytes <= kMaxWholeBytes && wanted * 2 > h);
    // The premultiplied picture alone, inflated whole, while picture buffers are reused: the
    // filtered rows are inflated into the picture's own buffer and undone in place (row y's
    // pixels go where row y's filtered bytes began, so they never reach a row not undone yet),
    // rather than into a scratch buffer as large that each decoding thread keeps. Otherwise the
    // picture stays exactly its size, for the pictures that are kept.
    const bool inPlace = ringRows && whole && VXReusingBuffers();
    QImage img, pm;
    if (ringRows) {
        const size_t pmBytes = wanted * w * 4;
        pm = inPlace ? VXNewImage(int(w), int(wanted), QImage::Format_ARGB32_Premultiplied, kPad,
                                  rawBytes + kPad - pmBytes)
                     : VXNewImage(int(w), int(wanted), QImage::Format_ARGB32_Premultiplied);
        if (pm.isNull()) return false;
        ring.resize(ringCount * ringStride + kPad);
    } else if (alpha) {
        if (!VXNewImagePair(int(w), int(wanted), QImage::Format_ARGB32,
                            QImage::Format_ARGB32_Premultiplied, img, pm))
            return false;
    } else {
        img = VXNewImage(int(w), int(wanted), QImage::Format_RGB32);
        if (img.isNull()) return false;
    }
    const size_t spreadStride = w * 4 + kPad;
    std::vector<uchar> spread(alpha ? 0 : kPad + maxGroup * spreadStride);
    const std::vector<uchar> zeros(w * 4 + kPad, 0);
    quint32 alphaAnd = 0xFFFFFFFFu;

    // Filtered rows, one after the other, readable kPad bytes before and after, into the
    // picture's rows from y on.
    auto unfilter = [&](const uchar* data, size_t rows, size_t y) {
        for (size_t i = 0; i < rows;) {
            const size_t left = std::min(rows - i, maxGroup);
            const size_t group = left >= 32   ? 32
                                 : left >= 16 ? 16
                                 : left >= 8  ? 8
                                 : left >= 4  ? 4
                                              : 1;
            const uchar* src[32];
            uchar filters[32];
            uchar* dst[32];
            for (size_t k = 0; k < group; ++k) {
                const uchar* row = data + (i + k) * rowBytes;
                filters[k] = row[0];
                if (filters[k] > VXPngFilterMax) return false;
                dst[k] = ringRows ? ring.data() + (y + k) % ringCount * ringStride
                                  : img.scanLine(int(y + k));
                if (alpha) {
                    src[k] = row + 1;
                } else {
                    uchar* s = spread.data() + kPad + k * spreadStride;
                    VXSpreadRgb(row + 1, s, w);
                    src[k] = s;
                }
            }
            const uchar* prev = y == 0     ? zeros.data()
                                : ringRows ? ring.data() + (y - 1) % ringCount * ringStride
                                           : img.constScanLine(int(y - 1));
            if (group == 32)
                (alpha ? VXUnfilterRgba32 : VXUnfilterRgbx32)(src, prev, dst, filters, w);
            else if (group == 16)
                (alpha ? VXUnfilterRgba16 : VXUnfilterRgbx16)(src, prev, dst, filters, w);
            else if (group == 8)
                (alpha ? VXUnfilterRgba8 : VXUnfilterRgbx8)(src, prev, dst, filters, w);
            else if (group == 4)
                (alpha ? VXUnfilterRgba4 : VXUnfilterRgbx4)(src, prev, dst, filters, w);
            else
                (alpha ? VXUnfilterRgba : VXUnfilterRgbx)(filters[0], src[0], prev, dst[0], w);
            if (alpha)
                for (size_t k = 0; k < group; ++k)
                    alphaAnd &= VXPremultiplyRow(dst[k], pm.scanLine(int(y + k)), w);
            i += group;
            y += group;
        }
        return true;
    };

    TIdatStream idat(r, chunk.Length);
    if (whole) {
        // The whole stream in memory, decoded in one call; bytes after its check value are
        // allowed, as libpng allows them (with a warning).
        const size_t limit = rawBytes + rawBytes / 256 + 1024;
        TScratch& scratch = ThreadScratch();
        const TScratch::TTrim trim{scratch};
        // The image data are a part of the file (a regular file; one that grows meanwhile goes
        // to libpng).
        const size_t cap = size_t(std::clamp<qint64>(file.size(), 0, qint64(limit)));
        uchar* const data = scratch.Data.Reserve(cap);
        uchar* const raw = inPlace ? pm.bits() - kPad : scratch.Raw.Reserve(kPad + rawBytes + kPad);
        size_t size = 0;
        if (data == nullptr || raw == nullptr || !idat.ReadAll(data, cap, size) || size < 6 ||
            !ZlibHeaderOk(data[0], data[1]))
            return false;
        std::memset(raw, 0, kPad);
        std::memset(raw + kPad + rawBytes, 0, kPad);
        size_t used = 0;
        if (!VXInflateZlib(data, size, raw + kPad, rawBytes, &used)) return false;
        if (!unfilter(raw + kPad, wanted, 0)) return false;
    } else if (!Stream(idat, rowBytes, h, wanted, unfilter)) {
        return false;
    }

    out = TVXDecoded();
    out.Kind = pkPng;
    out.Transparent = alpha;
    out.TrColor = 0;
    out.HasAlpha = alpha;
    if (ringRows) {
        // Opaque everywhere, the premultiplied rows are the picture's own.
        if ((alphaAnd >> 24) == 0xFF) {
            pm.reinterpretAsFormat(QImage::Format_RGB32);
            out.Image = std::move(pm);
        } else {
            out.Premultiplied = std::move(pm);
        }
        return true;
    }
    if (alpha && (alphaAnd >> 24) == 0xFF) {
        // Opaque everywhere: kept as RGB32, like the general decoder does.
        img.reinterpretAsFormat(QImage::Format_RGB32);
    } else if (alpha) {
        out.Premultiplied = std::move(pm);
    }
    out.Image = std::move(img);
    return true;
}

} // namespace

bool VXDecodePngFast(QFile& file, TVXDecoded& out, TVXPngInflate how) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return Decode(file, out, how);
#else
    Q_UNUSED(file);
    Q_UNUSED(out);
    Q_UNUSED(how);
    return false;
#endif
}

bool VXDecodePngFast(QFile& file, TVXDecoded& out) {
    return VXDecodePngFast(file, out, TVXPngInflate::Auto);
}
