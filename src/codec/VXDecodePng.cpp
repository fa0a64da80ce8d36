// PNG through libpng, everything expanded to 8-bit BGRA / BGRX rows that are QImage's own
// layout. Errors unwind with longjmp to the phase that started the call; the phases hold no
// C++ objects, so nothing with a destructor is ever skipped.
#include "VXPngFast.h"

#include <QFile>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

namespace {

// Ancillary chunks larger than this (text, profiles) are skipped rather than held in memory.
constexpr png_alloc_size_t kMaxChunkBytes = 16 * 1024 * 1024;

quint32 Be32(const uchar* p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// libpng allocates (and clears) the length a chunk header declares before it finds the data
// missing, whatever its allocation limit says: every chunk that it will read, up to the end of
// the image data, must fit into the file. False when one does not; the file is left where it
// was. A short or odd file otherwise is libpng's to refuse.
bool ChunksFit(QFile& file) {
    const qint64 start = file.pos(), size = file.size();
    qint64 at = start + 8; // the signature
    bool idat = false;
    bool fit = true;
    for (;;) {
        uchar h[8];
        if (at + 8 > size || !file.seek(at) || file.read(reinterpret_cast<char*>(h), 8) != 8) break;
        const quint32 length = Be32(h);
        const bool isIdat = std::memcmp(h + 4, "IDAT", 4) == 0;
        if (idat && !isIdat) break; // libpng reads nothing after the image data
        if (length > 0x7FFFFFFFu || qint64(length) + 12 > size - at) {
            fit = false;
            break;
        }
        if (std::memcmp(h + 4, "IEND", 4) == 0) break;
        idat = isIdat;
        at += qint64(length) + 12;
    }
    return file.seek(start) && fit;
}

struct PngCtx {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    QFile* File = nullptr;

    ~PngCtx() {
        if (Png) png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
    }
};

void ErrorFn(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void WarningFn(png_structp, png_const_charp) {}

void ReadFn(png_structp png, png_bytep data, size_t length) {
    auto* file = static_cast<QFile*>(png_get_io_ptr(png));
    if (file->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "unexpected end of file");
}

// Scales a sample of the file's bit depth to 8 bits the way the row transformations do.
int To8Bits(unsigned v, int depth) {
    switch (depth) {
    case 1:
        return v ? 255 : 0;
    case 2:
        return (v & 3) * 0x55;
    case 4:
        return (v & 15) * 0x11;
    case 16:
        return int((v * 255u + 32767u) / 65535u);
    default:
        return int(v & 255);
    }
}

struct PngHeader {
    png_uint_32 Width = 0, Height = 0;
    bool Transparent = false;
    bool HasAlpha = false;
    TVXColor TrColor = 0;
};

bool ReadHeader(PngCtx* ctx, PngHeader* h) {
    png_structp png = ctx->Png;
    if (setjmp(png_jmpbuf(png))) return false;
    png_infop info = ctx->Info;
    png_set_read_fn(png, ctx->File, ReadFn);
    png_set_user_limits(png, VXMaxPictureSide, VXMaxPictureSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    // Only the chunks that decide the pixels are read (IHDR, PLTE, tRNS, IDAT, IEND); text,
    // profiles, suggested palettes and the rest are skipped unread: unpacking a file's
    // compressed text alone could take seconds.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);

    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &h->Width, &h->Height, &depth, &colorType, nullptr, nullptr, nullptr);

    png_bytep transAlpha = nullptr;
    int numTrans = 0;
    png_color_16p transColor = nullptr;
    const bool hasTrns =
        png_get_tRNS(png, info, &transAlpha, &numTrans, &transColor) & PNG_INFO_tRNS;
    h->HasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) ||
                  (colorType == PNG_COLOR_TYPE_PALETTE && hasTrns && numTrans > 0);
    h->Transparent = (colorType & PNG_COLOR_MASK_ALPHA) || hasTrns;
    if (hasTrns && colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int numPalette = 0;
        if (png_get_PLTE(png, info, &palette, &numPalette) & PNG_INFO_PLTE)
            for (int i = 0; i < numTrans && i < numPalette; ++i)
                if (transAlpha[i] == 0) {
                    h->TrColor = palette[i].red | (palette[i].green << 8) | (palette[i].blue << 16);
                    break;
                }
    } else if (hasTrns && transColor && colorType == PNG_COLOR_TYPE_GRAY) {
        const int g = To8Bits(transColor->gray, depth);
        h->TrColor = g | (g << 8) | (g << 16);
    } else if (hasTrns && transColor && colorType == PNG_COLOR_TYPE_RGB) {
        h->TrColor = To8Bits(transColor->red, depth) | (To8Bits(transColor->green, depth) << 8) |
                     (To8Bits(transColor->blue, depth) << 16);
    }

    // A grey or truecolour tRNS stays a colour (it is not turned into alpha): it is the
    // transparent colour that drawing leaves out when asked to.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    else if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (depth == 16) png_set_scale_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    if (!h->HasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
#else
    if (h->HasAlpha)
        png_set_swap_alpha(png);
    else
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
#endif
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_bit_depth(png, info) == 8 && png_get_channels(png, info) == 4 &&
           png_get_rowbytes(png, info) == size_t(h->Width) * 4;
}

bool ReadRows(PngCtx* ctx, png_bytepp rows) {
    if (setjmp(png_jmpbuf(ctx->Png))) return false;
    // The end chunks are not read: once every row is in, the picture is whole.
    png_read_image(ctx->Png, rows);
    return true;
}

} // namespace

bool VXDecodePngLib(QFile& file, TVXDecoded& out) {
    if (!ChunksFit(file)) return false;
    auto ctx = std::make_unique<PngCtx>();
    ctx->File = &file;
    ctx->Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarningFn);
    if (!ctx->Png) return false;
    ctx->Info = png_create_info_struct(ctx->Png);
    if (!ctx->Info) return false;
    PngHeader h;
    if (!ReadHeader(ctx.get(), &h)) return false;
    if (!VXSizeAllowed(h.Width, h.Height)) return false;
    QImage img = VXNewImage(int(h.Width), int(h.Height),
                            h.HasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull()) return false;
    std::vector<png_bytep> rows(h.Height);
    uchar* bits = img.bits();
    for (png_uint_32 y = 0; y < h.Height; ++y)
        rows[y] = bits + qsizetype(y) * img.bytesPerLine();
    if (!ReadRows(ctx.get(), rows.data())) return false;

    out = TVXDecoded();
    out.Kind = pkPng;
    out.Transparent = h.Transparent;
    out.TrColor = h.TrColor;
    out.HasAlpha = h.HasAlpha;
    // Alpha that is 255 everywhere (no pixel uses a transparent entry or value) is kept as
    // RGB32, which draws faster and needs no premultiplied copy.
    if (h.HasAlpha) {
        bool opaque = true;
        for (int y = 0; y < img.height() && opaque; ++y) {
            const QRgb* p = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(p[x]) != 255) {
                    opaque = false;
                    break;
                }
        }
        if (opaque) img.reinterpretAsFormat(QImage::Format_RGB32);
    }
    out.Image = std::move(img);
    return true;
}

bool VXDecodePng(QFile& file, TVXDecoded& out) {
    if (VXDecodePngFast(file, out)) return true;
    return file.seek(0) && VXDecodePngLib(file, out);
}
