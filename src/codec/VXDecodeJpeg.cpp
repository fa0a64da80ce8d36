// JPEG through libjpeg(-turbo). Errors unwind with longjmp to the phase that started the call;
// the phases hold no C++ objects, so nothing with a destructor is ever skipped.
//
// libjpeg makes up what a scan lacks: data that ends early (at the end marker, or any marker
// but a restart) leaves the rest of the picture grey, so a file of a few hundred bytes may
// declare 16384 x 16384 pixels and be drawn whole, a gigabyte of nothing. Such files are refused:
// by their size where it cannot hold one bit per block (before anything is allocated), after
// the scans of a file of several where one ran out (before the pixels are allocated), and as
// soon as the rows reach where the data ended in a file of one scan (its rows are written one
// band at a time, so memory follows the data read).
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
    // A scan's data ran out where the picture needs it: the rest would be made up.
    bool DataEnded = false;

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
bool IsRestart(int marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

// Warnings (corrupt but decodable data) are tolerated quietly, except data that ends early. A
// restart marker begins the next interval afresh; the later scans of a progressive file only
// refine what its first DC scans already cover.
void EmitMessage(j_common_ptr c, int level) {
    if (level >= 0) return;
    c->err->num_warnings++;
    if (c->err->msg_code != JWRN_HIT_MARKER) return;
    const auto* d = reinterpret_cast<j_decompress_ptr>(c);
    const bool refining = d->progressive_mode && (d->Ss > 0 || d->Ah > 0);
    if (!IsRestart(d->unread_marker) && !refining) CtxOf(c)->DataEnded = true;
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

// Huffman-coded scans spend at least one bit on every block of every component (its DC value),
// so a file with fewer bits than the picture has blocks cannot fill it. Arithmetic coding has no
// such floor; its files are bounded while their rows are read.
bool DataCanFill(const jpeg_decompress_struct& info, qint64 fileBytes) {
    if (info.arith_code) return true;
    qint64 blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += qint64(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
    return fileBytes * 8 >= blocks;
}

// A progressive file whose scans never gave a component its DC values is as grey as one whose
// data ran out.
bool EveryComponentHasDc(const jpeg_decompress_struct& info) {
    if (!info.progressive_mode || info.coef_bits == nullptr) return true;
    for (int c = 0; c < info.num_components; ++c)
        if (info.coef_bits[c][0] < 0) return false;
    return true;
}

std::unique_ptr<JpegCtx> NewCtx(QFile& file) {
    auto ctx = std::make_unique<JpegCtx>();
    ctx->File = &file;
    ctx->Info.err = jpeg_std_error(&ctx->Err);
    ctx->Err.error_exit = ErrorExit;
    ctx->Err.output_message = OutputMessage;
    ctx->Err.emit_message = EmitMessage;
    return ctx;
}

// A file of several scans (progressive ones) is read whole here.
bool Start(JpegCtx* ctx) {
    if (setjmp(ctx->Jump)) return false;
    j_decompress_ptr d = &ctx->Info;
    jpeg_start_decompress(d);
    return d->output_width == d->image_width && d->output_height == d->image_height &&
           d->output_components == 4;
}

// Adobe writes CMYK inverted; that is what nearly every four-colour JPEG holds.
void CmykRowToRgb32(const JSAMPLE* src, QRgb* dst, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x, src += 4) {
        const unsigned k = src[3];
        dst[x] = qRgb(src[0] * k / 255, src[1] * k / 255, src[2] * k / 255);
    }
}

// True when the rows still to come would be made up: the data ended (or, in a file of one scan,
// the decoder met a marker other than a restart) more than a few rows before the last. The
// decoder reads up to two rows of blocks ahead of the rows it gives.
bool RanOut(const JpegCtx* ctx) {
    const jpeg_decompress_struct& d = ctx->Info;
    const bool ended = ctx->DataEnded || (d.unread_marker != 0 && !IsRestart(d.unread_marker));
    const JDIMENSION ahead = 3 * JDIMENSION(d.max_v_samp_factor) * DCTSIZE;
    return ended && d.output_height - d.output_scanline > ahead;
}

bool ReadPixels(JpegCtx* ctx, uchar* bits, qsizetype stride, JSAMPLE* cmykRow) {
    if (setjmp(ctx->Jump)) return false;
    j_decompress_ptr d = &ctx->Info;
    if (cmykRow) {
        while (d->output_scanline < d->output_height) {
            const JDIMENSION y = d->output_scanline;
            JSAMPROW row = cmykRow;
            if (jpeg_read_scanlines(d, &row, 1) != 1 || RanOut(ctx)) return false;
            CmykRowToRgb32(cmykRow, reinterpret_cast<QRgb*>(bits + qsizetype(y) * stride),
                           d->output_width);
        }
    } else {
        JSAMPROW rows[16];
        while (d->output_scanline < d->output_height) {
            const JDIMENSION y = d->output_scanline;
            const JDIMENSION n = std::min<JDIMENSION>(16, d->output_height - y);
            for (JDIMENSION i = 0; i < n; ++i)
                rows[i] = bits + qsizetype(y + i) * stride;
            if (jpeg_read_scanlines(d, rows, n) == 0 || RanOut(ctx)) return false;
        }
    }
    // Every row is in: whatever follows (trailing markers, a missing end marker) does not matter.
    return true;
}

} // namespace

QSize VXProbeJpeg(QFile& file) {
    const std::unique_ptr<JpegCtx> ctx = NewCtx(file);
    if (!ReadHeader(ctx.get())) return QSize();
    const jpeg_decompress_struct& info = ctx->Info;
    if (!VXSizeAllowed(info.image_width, info.image_height) || !DataCanFill(info, file.size()))
        return QSize();
    return QSize(int(info.image_width), int(info.image_height));
}

bool VXDecodeJpeg(QFile& file, TVXDecoded& out) {
    const std::unique_ptr<JpegCtx> ctx = NewCtx(file);
    if (!ReadHeader(ctx.get())) return false;
    const jpeg_decompress_struct& info = ctx->Info;
    if (!VXSizeAllowed(info.image_width, info.image_height) || !DataCanFill(info, file.size()))
        return false;
    if (!Start(ctx.get()) || ctx->DataEnded || !EveryComponentHasDc(info)) return false;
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
