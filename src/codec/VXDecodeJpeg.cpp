// JPEG through libjpeg(-turbo). Errors unwind with longjmp to the phase that started the call;
// the phases hold no C++ objects, so nothing with a destructor is ever skipped.
#include "VXDecoders.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <memory>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr size_t kReadChunk = 64 * 1024;
// What libjpeg may hold besides the picture. A progressive file keeps every coefficient of the
// whole picture until its last scan: 2 bytes for each of 64 coefficients per 8 x 8 block and
// component, 1.5 GB for a full-colour picture at the size limit, which a file of a few
// kilobytes can ask for. The cap still takes progressive pictures of about 90 megapixels with
// full-resolution colour and 180 with the usual halved colour (the pictures of any camera);
// a larger one fails cleanly. Baseline files need a few rows only and are not affected.
constexpr long kMaxLibraryMemory = 512L << 20;

struct JpegCtx {
    jpeg_decompress_struct Info{};
    jpeg_error_mgr Err{};
    jmp_buf Jump;
    jpeg_source_mgr Src{};
    QFile* File = nullptr;
    JOCTET Buffer[kReadChunk];
    bool Created = false;

    ~JpegCtx() {
        if (Created) jpeg_destroy_decompress(&Info);
    }
};

JpegCtx* CtxOf(j_common_ptr c) {
    return reinterpret_cast<JpegCtx*>(c->client_data);
}

void ErrorExit(j_common_ptr c) {
    longjmp(CtxOf(c)->Jump, 1);
}
void OutputMessage(j_common_ptr) {}
// Warnings (corrupt but decodable data) are tolerated quietly.
void EmitMessage(j_common_ptr c, int level) {
    if (level < 0) c->err->num_warnings++;
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// The end of the file before the last row is a failure: a truncated picture is refused rather
// than shown with a grey lower part.
boolean FillInputBuffer(j_decompress_ptr d) {
    JpegCtx* ctx = CtxOf(reinterpret_cast<j_common_ptr>(d));
    const qint64 n = ctx->File->read(reinterpret_cast<char*>(ctx->Buffer), kReadChunk);
    if (n <= 0) ERREXIT(d, JERR_INPUT_EOF);
    ctx->Src.next_input_byte = ctx->Buffer;
    ctx->Src.bytes_in_buffer = size_t(n);
    return TRUE;
}

void SkipInputData(j_decompress_ptr d, long count) {
    if (count <= 0) return;
    JpegCtx* ctx = CtxOf(reinterpret_cast<j_common_ptr>(d));
    size_t left = size_t(count);
    if (left <= ctx->Src.bytes_in_buffer) {
        ctx->Src.next_input_byte += left;
        ctx->Src.bytes_in_buffer -= left;
        return;
    }
    left -= ctx->Src.bytes_in_buffer;
    ctx->Src.bytes_in_buffer = 0;
    const qint64 target = ctx->File->pos() + qint64(left);
    if (target > ctx->File->size() || !ctx->File->seek(target)) ERREXIT(d, JERR_INPUT_EOF);
}

bool ReadHeader(JpegCtx* ctx) {
    if (setjmp(ctx->Jump)) return false;
    jpeg_create_decompress(&ctx->Info);
    ctx->Created = true;
    ctx->Info.mem->max_memory_to_use = kMaxLibraryMemory;
    ctx->Info.client_data = ctx;
    ctx->Src.init_source = InitSource;
    ctx->Src.fill_input_buffer = FillInputBuffer;
    ctx->Src.skip_input_data = SkipInputData;
    ctx->Src.resync_to_restart = jpeg_resync_to_restart;
    ctx->Src.term_source = TermSource;
    ctx->Info.src = &ctx->Src;
    jpeg_read_header(&ctx->Info, TRUE);

    // Colour conversion straight into the layout of QImage::Format_RGB32 where the library can;
    // four-colour files come out as CMYK and are converted row by row.
    const J_COLOR_SPACE in = ctx->Info.jpeg_color_space;
    if (in == JCS_CMYK || in == JCS_YCCK)
        ctx->Info.out_color_space = JCS_CMYK;
    else
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        ctx->Info.out_color_space = JCS_EXT_BGRX;
#else
        ctx->Info.out_color_space = JCS_EXT_XRGB;
#endif
    // dct_method and do_fancy_upsampling stay at the library defaults, which djpeg uses too.
    return true;
}

// Adobe writes CMYK inverted; that is what nearly every four-colour JPEG holds.
void CmykRowToRgb32(const JSAMPLE* src, QRgb* dst, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x, src += 4) {
        const unsigned k = src[3];
        dst[x] = qRgb(src[0] * k / 255, src[1] * k / 255, src[2] * k / 255);
    }
}

bool ReadPixels(JpegCtx* ctx, uchar* bits, qsizetype stride, JSAMPLE* cmykRow) {
    if (setjmp(ctx->Jump)) return false;
    j_decompress_ptr d = &ctx->Info;
    const JDIMENSION width = d->image_width, height = d->image_height;
    jpeg_start_decompress(d);
    if (d->output_width != width || d->output_height != height) return false;
    if (cmykRow) {
        if (d->output_components != 4) return false;
        while (d->output_scanline < d->output_height) {
            const JDIMENSION y = d->output_scanline;
            JSAMPROW row = cmykRow;
            if (jpeg_read_scanlines(d, &row, 1) != 1) return false;
            CmykRowToRgb32(cmykRow, reinterpret_cast<QRgb*>(bits + qsizetype(y) * stride),
                           d->output_width);
        }
    } else {
        if (d->output_components != 4) return false;
        JSAMPROW rows[16];
        while (d->output_scanline < d->output_height) {
            const JDIMENSION y = d->output_scanline;
            const JDIMENSION n = std::min<JDIMENSION>(16, d->output_height - y);
            for (JDIMENSION i = 0; i < n; ++i)
                rows[i] = bits + qsizetype(y + i) * stride;
            if (jpeg_read_scanlines(d, rows, n) == 0) return false;
        }
    }
    // Every row is in: whatever follows (trailing markers, a missing end marker) does not matter.
    return true;
}

} // namespace

bool VXDecodeJpeg(QFile& file, TVXDecoded& out) {
    auto ctx = std::make_unique<JpegCtx>();
    ctx->File = &file;
    ctx->Info.err = jpeg_std_error(&ctx->Err);
    ctx->Err.error_exit = ErrorExit;
    ctx->Err.output_message = OutputMessage;
    ctx->Err.emit_message = EmitMessage;
    if (!ReadHeader(ctx.get())) return false;
    const jpeg_decompress_struct& info = ctx->Info;
    if (!VXSizeAllowed(info.image_width, info.image_height)) return false;
    QImage img = VXNewImage(int(info.image_width), int(info.image_height), QImage::Format_RGB32);
    if (img.isNull()) return false;
    std::vector<JSAMPLE> cmykRow;
    if (info.out_color_space == JCS_CMYK) cmykRow.resize(size_t(info.image_width) * 4);
    if (!ReadPixels(ctx.get(), img.bits(), img.bytesPerLine(),
                    cmykRow.empty() ? nullptr : cmykRow.data()))
        return false;
    out = TVXDecoded();
    out.Kind = pkJpeg;
    out.Image = std::move(img);
    return true;
}
