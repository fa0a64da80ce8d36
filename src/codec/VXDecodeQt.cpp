// BMP and ICO through Qt's own readers, the format forced so that content of another kind fails.
#include "VXDecoders.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>

namespace {

// Qt refuses images over its allocation limit (256 MB by default); the largest picture we
// accept takes 1 GB as 32-bit pixels. Sizes are checked against our own limit before reading.
void RaiseQtAllocationLimit() {
    static const bool done = [] {
        const int needMb = int((VXMaxPicturePixels * 4) >> 20);
        if (QImageReader::allocationLimit() < needMb) QImageReader::setAllocationLimit(needMb);
        return true;
    }();
    Q_UNUSED(done);
}

QImage ForceOpaque(QImage img) {
    if (img.format() == QImage::Format_RGB32) return img;
    img = std::move(img).convertToFormat(QImage::Format_ARGB32);
    if (img.isNull()) return img;
    for (int y = 0; y < img.height(); ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            p[x] |= 0xFF000000u;
    }
    img.reinterpretAsFormat(QImage::Format_RGB32);
    return img;
}

quint32 Le(const QByteArray& b, int at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | uchar(b[at + i]);
    return v;
}

// Qt's reader fills the rows that a truncated bitmap lacks with nothing and still succeeds; an
// uncompressed bitmap shorter than its header promises is refused here instead.
bool BitmapLongEnough(QFile& file) {
    const QByteArray head = file.peek(54);
    if (head.size() < 26 || !head.startsWith("BM")) return true; // Qt's reader decides
    const quint32 offBits = Le(head, 10, 4), infoSize = Le(head, 14, 4);
    qint64 w, h, bpp, compression = 0;
    if (infoSize == 12) {
        w = Le(head, 18, 2), h = Le(head, 20, 2), bpp = Le(head, 24, 2);
    } else if (infoSize >= 40 && head.size() >= 34) {
        w = qint32(Le(head, 18, 4)), h = qint32(Le(head, 22, 4)), bpp = Le(head, 28, 2);
        compression = Le(head, 30, 4);
    } else {
        return true;
    }
    // Run-length and other encodings are Qt's to judge; so are sizes that fail anyway.
    if ((compression != 0 && compression != 3 && compression != 6) || qAbs(w) > VXMaxPictureSide ||
        qAbs(h) > VXMaxPictureSide)
        return true;
    const qint64 stride = (qAbs(w) * bpp + 31) / 32 * 4;
    const qint64 start = std::max<qint64>(offBits, 14 + qint64(infoSize));
    return file.size() >= start + stride * qAbs(h);
}

} // namespace

bool VXDecodeQt(QFile& file, const char* format, TVXDecoded& out) {
    RaiseQtAllocationLimit();
    const bool bitmap = qstrcmp(format, "bmp") == 0;
    if (bitmap && !BitmapLongEnough(file)) return false;
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // Qt reports a top-down bitmap with a negative height, and an unknown size as -1 x -1.
    const QSize header = reader.size();
    if (header.width() <= 0 || header.height() == 0) return false;
    const QSize size(header.width(), qAbs(header.height()));
    if (!VXSizeAllowed(size.width(), size.height())) return false;
    QImage img;
    if (!reader.read(&img) || img.isNull() || img.size() != size) return false;

    out = TVXDecoded();
    if (bitmap) {
        // A bitmap draws opaque: any alpha of a 32-bit file is ignored.
        const bool mono = img.depth() == 1;
        out.Image = ForceOpaque(std::move(img));
        if (out.Image.isNull()) return false;
        out.Kind = pkBitmap;
        const QRgb corner = out.Image.pixel(0, out.Image.height() - 1);
        out.TrColor = (mono ? 0x00FFFFFF : VXColorFromRgb(corner)) | VXBitmapColorFlag;
    } else {
        out.Image = img.hasAlphaChannel()
                        ? std::move(img).convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        : std::move(img).convertToFormat(QImage::Format_RGB32);
        if (out.Image.isNull()) return false;
        out.Kind = pkNone;
    }
    return true;
}
