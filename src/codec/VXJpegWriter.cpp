// libjpeg errors unwind with longjmp to the one call that started them; that call holds no C++
// objects with destructors between setjmp and the library calls.
#include "VXJpegWriter.h"

#include <QIODevice>
#include <QSysInfo>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// Output reaches the device in pieces of this size, except for the shorter last one.
constexpr size_t kWriteChunk = 256 * 1024;

// State shared by the callbacks and the compress call. Info.client_data points back to it and
// Info.dest into it, so it must not move while libjpeg is using it.
struct TJpegOut {
    jpeg_compress_struct Info{};
    jpeg_error_mgr Err{};
    jpeg_destination_mgr Dest{};
    jmp_buf Jump;
    QIODevice* Device = nullptr;
    std::vector<JOCTET> Buffer;
    bool WriteFailed = false;
    char Message[JMSG_LENGTH_MAX] = {};
};

TJpegOut* Ctx(j_common_ptr info) {
    return static_cast<TJpegOut*>(info->client_data);
}

// libjpeg requires that this never returns. The text is formatted into Message first, because the
// jump ends in Compress, which destroys Info.
[[noreturn]] void OnError(j_common_ptr info) {
    TJpegOut* ctx = Ctx(info);
    info->err->format_message(info, ctx->Message);
    std::longjmp(ctx->Jump, 1);
}

// Replaces the standard handler, which would print warnings to stderr.
void OnMessage(j_common_ptr, int) {}

// Writes the first bytes of Buffer, then makes the whole buffer free again; with 0 bytes it only
// resets the pointers.
void Flush(TJpegOut* ctx, size_t bytes) {
    // A failed write is remembered and the rest is dropped; the caller discards the file.
    if (!ctx->WriteFailed && bytes > 0 &&
        ctx->Device->write(reinterpret_cast<const char*>(ctx->Buffer.data()), qint64(bytes)) !=
            qint64(bytes))
        ctx->WriteFailed = true;
    ctx->Dest.next_output_byte = ctx->Buffer.data();
    ctx->Dest.free_in_buffer = ctx->Buffer.size();
}

void InitDest(j_compress_ptr info) {
    Flush(Ctx(reinterpret_cast<j_common_ptr>(info)), 0);
}

// Called when the buffer is full, so all of it goes out whatever free_in_buffer says. FALSE would
// tell libjpeg to suspend.
boolean EmptyBuffer(j_compress_ptr info) {
    TJpegOut* ctx = Ctx(reinterpret_cast<j_common_ptr>(info));
    Flush(ctx, ctx->Buffer.size());
    return TRUE;
}

// Writes only the filled part: with 262144 bytes in the buffer and 262000 still free, 144 go out.
void TermDest(j_compress_ptr info) {
    TJpegOut* ctx = Ctx(reinterpret_cast<j_common_ptr>(info));
    Flush(ctx, ctx->Buffer.size() - ctx->Dest.free_in_buffer);
}

// Everything libjpeg may longjmp out of; rows points into the image, which outlives the call.
bool Compress(TJpegOut& ctx, const QImage& image, int quality) {
    // Set before the create call, which can itself fail through OnError.
    if (setjmp(ctx.Jump) != 0) {
        jpeg_destroy_compress(&ctx.Info);
        return false;
    }
    // Clears Info except for err and client_data, so dest and the image fields have to be set
    // after it.
    jpeg_create_compress(&ctx.Info);
    ctx.Info.dest = &ctx.Dest;
    ctx.Info.image_width = JDIMENSION(image.width());
    ctx.Info.image_height = JDIMENSION(image.height());
    ctx.Info.input_components = 4;
    // RGB32 is 0xffRRGGBB in memory order of the machine.
    ctx.Info.in_color_space =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    // Reads in_color_space to choose the file's colour space, and resets the quality, so it stands
    // between the two.
    jpeg_set_defaults(&ctx.Info);
    jpeg_set_quality(&ctx.Info, quality, TRUE);
    jpeg_start_compress(&ctx.Info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (ctx.Info.next_scanline < ctx.Info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(ctx.Info.next_scanline)));
        jpeg_write_scanlines(&ctx.Info, &row, 1);
    }
    jpeg_finish_compress(&ctx.Info);
    jpeg_destroy_compress(&ctx.Info);
    return true;
}

} // namespace

QString VXWriteJpeg(QIODevice& out, const QImage& source, int quality) {
    if (quality < VXMinJpegQuality || quality > VXMaxJpegQuality)
        return QStringLiteral("JPEG quality %1 is not in %2 .. %3")
            .arg(quality)
            .arg(VXMinJpegQuality)
            .arg(VXMaxJpegQuality);
    if (source.isNull()) return QStringLiteral("nothing to write");
    if (source.width() > JPEG_MAX_DIMENSION || source.height() > JPEG_MAX_DIMENSION)
        return QStringLiteral("%1 x %2 is larger than JPEG allows")
            .arg(source.width())
            .arg(source.height());
    QImage image = source;
    if (image.format() != QImage::Format_RGB32) {
        image = source.convertToFormat(QImage::Format_RGB32);
        if (image.isNull()) return QStringLiteral("out of memory");
    }
    // Lives here, not in Compress, so that a longjmp skips no destructor and Message outlasts the
    // failure.
    TJpegOut ctx;
    ctx.Device = &out;
    ctx.Buffer.resize(kWriteChunk);
    // Fills in the whole of Err, so the two handlers are replaced afterwards.
    ctx.Info.err = jpeg_std_error(&ctx.Err);
    ctx.Err.error_exit = OnError;
    ctx.Err.emit_message = OnMessage;
    ctx.Info.client_data = &ctx;
    ctx.Dest.init_destination = InitDest;
    ctx.Dest.empty_output_buffer = EmptyBuffer;
    ctx.Dest.term_destination = TermDest;
    if (!Compress(ctx, image, quality)) return QString::fromLatin1(ctx.Message);
    if (ctx.WriteFailed) return out.errorString();
    return QString();
}
