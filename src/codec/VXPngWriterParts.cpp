/*
 * Carries an image from pixels to a finished PNG file. Rows are converted to PNG byte order and
 * filtered for the compressor, its separately coded pieces are shifted into one bit stream, and
 * the result is buffered into IDAT chunks. Callers write the head first, then add data, flush the
 * last partial chunk and write IEND before committing. Row sources and the bit joiner carry state
 * from one call to the next, so each serves one run of work at a time.
 */
#include "VXPngWriterParts.h"

#include "VXCrc32.h"
#include "VXDeflate.h"

#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace {

constexpr qint64 kIdatBytes = 256 * 1024;

} // namespace

// Most significant byte first, as PNG wants its integers: 300 becomes 00 00 01 2C.
void VXPutBe32(uchar* p, quint32 v) {
    p[0] = uchar(v >> 24);
    p[1] = uchar(v >> 16);
    p[2] = uchar(v >> 8);
    p[3] = uchar(v);
}

bool VXWritePngHead(QSaveFile& file, const QImage& image) {
    return VXWritePngHead(file, image.width(), image.height(),
                          image.format() == QImage::Format_RGB32);
}

bool VXWritePngHead(QSaveFile& file, int width, int height, bool opaque) {
    // The three bytes left at zero mean deflate, the standard filter set and no interlacing.
    QByteArray ihdr(13, 0);
    uchar* h = reinterpret_cast<uchar*>(ihdr.data());
    VXPutBe32(h, quint32(width));
    VXPutBe32(h + 4, quint32(height));
    h[8] = 8;
    h[9] = opaque ? 2 : 6;
    return file.write("\x89PNG\r\n\x1a\n", 8) == 8 && TVXIdatWriter::WriteChunk(file, "IHDR", ihdr);
}

TVXIdatWriter::TVXIdatWriter(QSaveFile& file) : FFile(file) {
    FBuf.reserve(kIdatBytes);
}

bool TVXIdatWriter::Add(const char* data, qint64 n) {
    while (n > 0) {
        // The buffer is below kIdatBytes here, so take is positive and the loop ends. 300 KiB
        // added to an empty buffer writes one 256 KiB chunk and leaves 44 KiB waiting for Flush.
        const qint64 take = std::min(n, kIdatBytes - qint64(FBuf.size()));
        FBuf.append(data, take);
        data += take;
        n -= take;
        if (FBuf.size() == kIdatBytes && !Flush()) return false;
    }
    return true;
}

bool TVXIdatWriter::Flush() {
    // An empty buffer writes no zero-length IDAT.
    if (FBuf.isEmpty()) return true;
    const bool ok = WriteChunk(FFile, "IDAT", FBuf);
    FBuf.clear();
    return ok;
}

bool TVXIdatWriter::WriteChunk(QSaveFile& file, const char* type, const QByteArray& data) {
    uchar head[8], tail[4];
    // The length counts the data alone, while the CRC covers type and data; type must have four
    // readable bytes.
    VXPutBe32(head, quint32(data.size()));
    std::memcpy(head + 4, type, 4);
    quint32 crc = VXCrc32(0, head + 4, 4);
    crc = VXCrc32(crc, reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()));
    VXPutBe32(tail, quint32(crc));
    return file.write(reinterpret_cast<const char*>(head), 8) == 8 &&
           file.write(data) == data.size() &&
           file.write(reinterpret_cast<const char*>(tail), 4) == 4;
}

TVXPngRows::TVXPngRows(const QImage& image)
    : FImage(image), FOpaque(image.format() == QImage::Format_RGB32) {}

bool TVXPngRows::Convert(int y, uchar* dst) {
    const int w = FImage.width();
    if (FOpaque) {
        const uchar* s = FImage.constScanLine(y);
        for (int x = 0; x < w; ++x, s += 4, dst += 3) { // B, G, R, X in memory
            dst[0] = s[2];
            dst[1] = s[1];
            dst[2] = s[0];
        }
        return true;
    }
    // Wraps the single row in place, so only that row is converted and not the whole image.
    const QImage one(FImage.constScanLine(y), w, 1, FImage.bytesPerLine(), FImage.format());
    FStrip = one.convertToFormat(QImage::Format_RGBA8888);
    if (FStrip.isNull()) return false;
    std::memcpy(dst, FStrip.constScanLine(0), size_t(w) * 4);
    return true;
}

TVXPngFilteredRows::TVXPngFilteredRows(const QImage& image, bool up) : FSource(image), FUp(up) {
    FPixels[0].resize(FSource.RowBytes());
    FPixels[1].resize(FSource.RowBytes());
}

bool TVXPngFilteredRows::Rows(int y, int n, uchar* dst) {
    const size_t bytes = FSource.RowBytes();
    // Up needs the unfiltered row above. After Rows(0, 16) a call for row 16 finds it in the other
    // buffer; a jump to row 100 converts row 99 first.
    if (FUp && y > 0 && y != FNext && !FSource.Convert(y - 1, FPixels[FCur ^ 1].data()))
        return false;
    for (int i = 0; i < n; ++i, dst += 1 + bytes) {
        uchar* row = FPixels[FCur].data();
        const uchar* above = FPixels[FCur ^ 1].data();
        if (!FSource.Convert(y + i, row)) return false;
        // Up is filter type 2, and its differences wrap modulo 256: 5 below 10 gives 251.
        dst[0] = FUp ? 2 : 0;
        if (FUp && y + i > 0)
            for (size_t k = 0; k < bytes; ++k)
                dst[1 + k] = uchar(row[k] - above[k]);
        else
            std::memcpy(dst + 1, row, bytes);
        // The row just converted becomes the one above the next.
        FCur ^= 1;
    }
    FNext = y + n;
    return true;
}

QString VXPngWriteFailed(const QString& path, const QString& reason) {
    return QStringLiteral("cannot write %1: %2").arg(path, reason);
}

// Qt's flush inside commit() does not stop the rename when it fails (a picture that fit the
// write buffer fails only there), so the buffer is flushed and its error looked at first.
QString VXCommitPng(QSaveFile& file) {
    // Stays empty while the steps succeed. EINVAL and ENOTSUP pass, as they mean the file cannot
    // be synced.
    QString reason;
    if (!file.flush() || file.error() != QFileDevice::NoError) reason = file.errorString();
#ifdef Q_OS_UNIX
    // commit() ignores a failed sync, where some file systems first see a full disk.
    else if (::fdatasync(file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP)
        reason = qt_error_string(errno);
#endif
    if (!reason.isEmpty()) {
        // Must precede commit(), which then discards the output instead of renaming it over the
        // target.
        file.cancelWriting();
        file.commit(); // removes the temporary file
        return VXPngWriteFailed(file.fileName(), reason);
    }
    return file.commit() ? QString() : VXPngWriteFailed(file.fileName(), file.errorString());
}

void TVXBitJoin::Add(const QByteArray& bytes, uint64_t tail, unsigned tailCount, QByteArray& out) {
    const qsizetype n = bytes.size();
    const uchar* src = reinterpret_cast<const uchar*>(bytes.constData());
    // Aligned bytes are copied as they are; this also keeps the shift by 64 - s below 64, since s
    // is then 1 to 7.
    if (FCount == 0) {
        out.append(bytes);
    } else {
        const qsizetype start = out.size();
        out.resize(start + n);
        uchar* dst = reinterpret_cast<uchar*>(out.data()) + start;
        const unsigned s = FCount;
        uint64_t carry = FBits;
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t v;
            std::memcpy(&v, src + i, 8);
            v = qFromLittleEndian(v);
            const uint64_t o = qToLittleEndian((v << s) | carry);
            std::memcpy(dst + i, &o, 8);
            carry = v >> (64 - s);
        }
        for (; i < n; ++i) {
            // With three bits 101 waiting, 0xFF gives 0xFD and carries 7.
            dst[i] = uchar((src[i] << s) | carry);
            carry = src[i] >> (8 - s);
        }
        FBits = carry;
    }
    // Needs the bits of tail above tailCount to be zero, or they would spoil later bytes. 5
    // waiting bits and 6 more make one byte and leave 3.
    FBits |= tail << FCount;
    FCount += tailCount;
    while (FCount >= 8) {
        out.append(char(uchar(FBits)));
        FBits >>= 8;
        FCount -= 8;
    }
}
void TVXBitJoin::Finish(bool last, QByteArray& out) {
    TVXHuffDeflate huff;
    // A fresh coder takes over the waiting bits, so the ending follows them directly; the reset
    // below lets the next part start at bit 0.
    huff.Resume(FBits, FCount);
    huff.Finish(last, out);
    FBits = 0;
    FCount = 0;
}
