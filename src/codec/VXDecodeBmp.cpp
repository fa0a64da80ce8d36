// BMP: the OS/2 1.x and 2.x headers and the Windows ones of 40 to 124 bytes, 1 to 64 bits per
// pixel, bit fields of any width, run-length data. The size is checked from the header before
// anything is allocated, and uncompressed pixels must all be in the file.
#include "VXBmpParts.h"
#include "VXDecoders.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr int kFileHeader = 14;
constexpr qsizetype kChunk = 256 * 1024;
constexpr QRgb kBlack = 0xFF000000u;

quint16 U16(const uchar* p) {
    return quint16(p[0] | (p[1] << 8));
}
quint32 U32(const uchar* p) {
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

enum class TEncoding { Plain, Fields, Rle8, Rle4, Rle24 };

struct THeader {
    int Width = 0, Height = 0, Bpp = 0;
    bool TopDown = false;
    TEncoding Encoding = TEncoding::Plain;
    TVXBmpChannel Red, Green, Blue;
    qint64 PixelOffset = 0;
    QRgb Palette[256];
};

bool IsDepth(int bpp) {
    return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32 ||
           bpp == 64;
}

// The encoding the compression field names, checked against the depth; the masks of bit fields
// come from the header (sizes of 52 and up) or follow it (*extra bytes).
bool ChooseEncoding(THeader& h, quint32 compression, bool os2v2, int* extra) {
    const int bpp = h.Bpp;
    *extra = 0;
    switch (compression) {
    case 0:
        h.Encoding = bpp == 16 || bpp == 32 ? TEncoding::Fields : TEncoding::Plain;
        return IsDepth(bpp);
    case 1:
        h.Encoding = TEncoding::Rle8;
        return bpp == 8 && !h.TopDown;
    case 2:
        h.Encoding = TEncoding::Rle4;
        return bpp == 4 && !h.TopDown;
    case 3: // bit fields; OS/2 uses the value for one-bit Huffman data, which is not read here
    case 6: // bit fields with alpha, which a bitmap ignores
        h.Encoding = TEncoding::Fields;
        *extra = compression == 3 ? 12 : 16;
        return !os2v2 && (bpp == 16 || bpp == 32);
    case 4: // OS/2: 24-bit runs; Windows: embedded JPEG, not read here
        h.Encoding = TEncoding::Rle24;
        return os2v2 && bpp == 24 && !h.TopDown;
    default:
        return false;
    }
}

bool ReadHeader(QFile& file, THeader& h) {
    const QByteArray head = file.read(2 * kFileHeader + 124 + 16 + 256 * 4);
    const auto* b = reinterpret_cast<const uchar*>(head.constData());
    // An OS/2 bitmap array: its first bitmap follows, offsets counting from the file's start.
    const qsizetype base = head.startsWith("BA") ? kFileHeader : 0;
    if (head.size() < base + kFileHeader + 16 || b[base] != 'B' || b[base + 1] != 'M') return false;
    const qint64 offBits = U32(b + base + 10);
    const uchar* info = b + base + kFileHeader;
    const quint32 size = U32(info);
    const bool os2v1 = size == 12;
    const bool windows = size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
    const bool os2v2 = !windows && size >= 16 && size <= 64;
    const qsizetype avail = head.size() - base - kFileHeader;
    if (!(os2v1 || windows || os2v2) || avail < qsizetype(size)) return false;

    uchar fields[64] = {}; // the header's first bytes, zero where it is shorter
    std::memcpy(fields, info, std::min<size_t>(size, sizeof fields));
    quint32 compression = 0, colorsUsed = 0;
    qint64 height = 0;
    if (os2v1) {
        h.Width = U16(fields + 4);
        height = U16(fields + 6);
        h.Bpp = U16(fields + 10);
    } else {
        const qint64 width = qint32(U32(fields + 4));
        if (width <= 0 || width > VXMaxPictureSide) return false;
        h.Width = int(width);
        height = qint32(U32(fields + 8));
        h.Bpp = U16(fields + 14);
        compression = U32(fields + 16);
        colorsUsed = U32(fields + 32);
    }
    h.TopDown = height < 0;
    height = qAbs(height);
    if (!VXSizeAllowed(h.Width, height)) return false;
    h.Height = int(height);
    int extra = 0;
    if (!ChooseEncoding(h, compression, os2v2, &extra)) return false;

    qsizetype palStart = kFileHeader + size; // counted from the start of the file header
    if (h.Encoding == TEncoding::Fields) {
        quint32 masks[3] = {0xFF0000, 0xFF00, 0xFF};
        if (h.Bpp == 16) masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
        const uchar* m = nullptr;
        if (extra && size >= 52) {
            m = fields + 40;
        } else if (extra) {
            if (avail < qsizetype(size) + extra) return false;
            m = info + size;
            palStart += extra;
        }
        // Masks that are all zero mean the usual layout.
        if (m && (U32(m) | U32(m + 4) | U32(m + 8)))
            for (int i = 0; i < 3; ++i)
                masks[i] = U32(m + 4 * i);
        h.Red.SetMask(masks[0]);
        h.Green.SetMask(masks[1]);
        h.Blue.SetMask(masks[2]);
    }

    // The palette: as many entries as the header says (all the depth allows when it says
    // nothing), fewer when the pixels start sooner; indices past its end are black.
    const int entrySize = os2v1 ? 3 : 4;
    const qint64 nominal = colorsUsed ? colorsUsed : h.Bpp <= 8 ? 1 << h.Bpp : 0;
    const qint64 palFile = base + palStart;
    qint64 entries = nominal;
    if (offBits >= palFile && offBits <= file.size()) {
        entries = std::min(entries, (offBits - palFile) / entrySize);
        h.PixelOffset = offBits;
    } else {
        h.PixelOffset = palFile + nominal * entrySize;
    }
    std::fill(std::begin(h.Palette), std::end(h.Palette), kBlack);
    if (h.Bpp <= 8)
        entries = std::min<qint64>(entries, 1 << h.Bpp);
    else
        entries = 0;
    for (qint64 i = 0; i < entries && base + palStart + (i + 1) * entrySize <= head.size(); ++i)
        h.Palette[i] =
            qRgb(b[base + palStart + i * entrySize + 2], b[base + palStart + i * entrySize + 1],
                 b[base + palStart + i * entrySize]);
    return true;
}

// 16-bit fixed-point samples (1.0 = 8192) of linear light to 8-bit sRGB.
uchar LinearToSrgb(int v) {
    static const std::array<uchar, 8193> lut = [] {
        std::array<uchar, 8193> t{};
        for (int i = 0; i <= 8192; ++i) {
            const double l = i / 8192.0;
            const double s = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
            t[size_t(i)] = uchar(std::lround(s * 255));
        }
        return t;
    }();
    return lut[size_t(std::clamp(v, 0, 8192))];
}

void ConvertRow(const THeader& h, const uchar* s, QRgb* d) {
    const int w = h.Width;
    switch (h.Bpp) {
    case 8:
        for (int x = 0; x < w; ++x)
            d[x] = h.Palette[s[x]];
        return;
    case 1:
    case 2:
    case 4: {
        const int bpp = h.Bpp, perByte = 8 / bpp, mask = (1 << bpp) - 1;
        for (int x = 0; x < w; ++x)
            d[x] = h.Palette[(s[x / perByte] >> (8 - bpp * (x % perByte + 1))) & mask];
        return;
    }
    case 24:
        for (int x = 0; x < w; ++x, s += 3)
            d[x] = qRgb(s[2], s[1], s[0]);
        return;
    case 64:
        for (int x = 0; x < w; ++x, s += 8)
            d[x] = qRgb(LinearToSrgb(qint16(U16(s + 4))), LinearToSrgb(qint16(U16(s + 2))),
                        LinearToSrgb(qint16(U16(s))));
        return;
    case 32:
        if (h.Red.Mask() == 0xFF0000 && h.Green.Mask() == 0xFF00 && h.Blue.Mask() == 0xFF) {
            for (int x = 0; x < w; ++x)
                d[x] = U32(s + 4 * x) | kBlack;
            return;
        }
        for (int x = 0; x < w; ++x) {
            const quint32 p = U32(s + 4 * x);
            d[x] = qRgb(h.Red.Scale(p), h.Green.Scale(p), h.Blue.Scale(p));
        }
        return;
    case 16:
        for (int x = 0; x < w; ++x) {
            const quint32 p = U16(s + 2 * x);
            d[x] = qRgb(h.Red.Scale(p), h.Green.Scale(p), h.Blue.Scale(p));
        }
        return;
    }
}

bool ReadPlain(TVXBmpInput& in, const THeader& h, QImage& img) {
    const qsizetype rowBytes = (qsizetype(h.Width) * h.Bpp + 7) / 8;
    const qsizetype stride = (qsizetype(h.Width) * h.Bpp + 31) / 32 * 4;
    for (int i = 0; i < h.Height; ++i) {
        // The last row may lack its padding.
        const uchar* s = in.Take(i == h.Height - 1 ? rowBytes : stride);
        if (!s) return false;
        ConvertRow(h, s, reinterpret_cast<QRgb*>(img.scanLine(h.TopDown ? i : h.Height - 1 - i)));
    }
    return true;
}

} // namespace

bool TVXBmpInput::Fill(qsizetype n) {
    const qsizetype keep = FEnd - FPos;
    if (FCap < std::max(n, kChunk)) {
        FCap = std::max(n, kChunk);
        auto bigger = std::make_unique<uchar[]>(size_t(FCap));
        if (keep) std::memcpy(bigger.get(), FBuf.get() + FPos, size_t(keep));
        FBuf = std::move(bigger);
    } else if (keep) {
        std::memmove(FBuf.get(), FBuf.get() + FPos, size_t(keep));
    }
    FPos = 0;
    FEnd = keep;
    while (FEnd < n) {
        const qint64 got = FFile.read(reinterpret_cast<char*>(FBuf.get() + FEnd), FCap - FEnd);
        if (got <= 0) return false;
        FEnd += qsizetype(got);
    }
    return true;
}

void TVXBmpChannel::SetMask(quint32 mask) {
    FMask = mask;
    FShift = mask ? std::countr_zero(mask) : 0;
    FMax = mask >> FShift;
    FLut.clear();
    if (FMax && FMax < 4096) {
        FLut.resize(FMax + 1);
        for (quint32 v = 0; v <= FMax; ++v)
            FLut[v] = uchar((v * 510 + FMax) / (2 * FMax));
    }
}

bool VXDecodeBmp(QFile& file, TVXDecoded& out) {
    THeader h;
    if (!file.seek(0) || !ReadHeader(file, h)) return false;
    const bool rle = h.Encoding == TEncoding::Rle8 || h.Encoding == TEncoding::Rle4 ||
                     h.Encoding == TEncoding::Rle24;
    if (!rle) {
        const qint64 rowBytes = (qint64(h.Width) * h.Bpp + 7) / 8;
        const qint64 stride = (qint64(h.Width) * h.Bpp + 31) / 32 * 4;
        if (h.PixelOffset + stride * (h.Height - 1) + rowBytes > file.size()) return false;
    }
    if (!file.seek(h.PixelOffset)) return false;
    QImage img = VXNewImage(h.Width, h.Height, QImage::Format_RGB32);
    if (img.isNull()) return false;
    TVXBmpInput in(file);
    if (rle) {
        // Pixels that no run sets take palette entry 0, as in a bitmap made empty and then
        // painted by the runs.
        img.fill(h.Encoding == TEncoding::Rle24 ? kBlack : h.Palette[0]);
        const TVXBmpRle kind = h.Encoding == TEncoding::Rle8   ? TVXBmpRle::Rle8
                               : h.Encoding == TEncoding::Rle4 ? TVXBmpRle::Rle4
                                                               : TVXBmpRle::Rle24;
        if (!VXDecodeBmpRle(in, kind, h.Palette, img)) return false;
    } else if (!ReadPlain(in, h, img)) {
        return false;
    }

    out = TVXDecoded();
    out.Kind = pkBitmap;
    // The transparent colour: the bottom-left pixel, white for a one-bit bitmap.
    const QRgb corner = reinterpret_cast<const QRgb*>(img.constScanLine(h.Height - 1))[0];
    out.TrColor = (h.Bpp == 1 ? 0x00FFFFFF : VXColorFromRgb(corner)) | VXBitmapColorFlag;
    out.Image = std::move(img);
    return true;
}
