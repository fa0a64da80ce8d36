#include "VXPicFormats.h"

#include "VXDecoders.h"
#include "VXTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// The uchar casts keep bytes from 0x80 up from being sign-extended and spoiling the higher bits.
quint32 Be32(const QByteArray& b, int at) {
    return quint32(uchar(b[at])) << 24 | quint32(uchar(b[at + 1])) << 16 |
           quint32(uchar(b[at + 2])) << 8 | uchar(b[at + 3]);
}

quint32 Le32(const QByteArray& b, int at) {
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 |
           quint32(uchar(b[at + 2])) << 16 | quint32(uchar(b[at + 3])) << 24;
}

quint16 Le16(const QByteArray& b, int at) {
    return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8);
}

QSize Checked(qint64 w, qint64 h) {
    return w > 0 && h > 0 && w <= VXMaxPictureSide && h <= VXMaxPictureSide ? QSize(int(w), int(h))
                                                                            : QSize();
}

// Read here rather than by Qt's reader, which would print libpng's complaints about broken files.
QSize ProbePng(QFile& file) {
    // 24 bytes reach just to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk
    // type, then width and height, big-endian.
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return QSize();
    return Checked(Be32(head, 16), Be32(head, 20));
}

// The picture the decoder makes, which may be less than the logical screen.
QSize ProbeGif(QFile& file) {
    const QSize size = VXProbeGif(file);
    return Checked(size.width(), size.height());
}

QSize ProbeBmp(QFile& file) {
    // The info header starts at 14 with its own length; the old 12-byte form has 16-bit sides, the
    // later ones 32-bit sides at 18 and 22.
    const QByteArray head = file.read(26);
    if (head.size() < 26 || !head.startsWith("BM")) return QSize();
    if (Le32(head, 14) == 12) return Checked(Le16(head, 18), Le16(head, 20)); // OS/2 core header
    // A negative height marks rows stored top-down, so -480 counts as 480. Widening to 64 bits
    // first lets even the lowest 32-bit value be negated.
    const qint64 h = qint32(Le32(head, 22));
    return Checked(qint32(Le32(head, 18)), h < 0 ? -h : h);
}

// The file may have been opened by descriptor, without a name: the format is given.
QSize ProbeByQt(QFile& file, const char* format) {
    QImageReader reader(&file, format);
    // Without this the reader could pick another format from the content than the one the
    // extension chose.
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    return size.isValid() ? Checked(size.width(), size.height()) : QSize();
}

// Invalid for a file too small to fill the size it declares, which the decoder refuses.
QSize ProbeJpeg(QFile& file) {
    const QSize size = VXProbeJpeg(file);
    return Checked(size.width(), size.height());
}

QSize ProbeIco(QFile& file) {
    return ProbeByQt(file, "ico");
}

} // namespace

const std::vector<TVXPicFormat>& VXPicFormats() {
    struct TDecoderRow {
        const char* Name;
        TVXPicKind Kind;
        bool (*Decode)(QFile&, TVXDecoded&);
        QSize (*Probe)(QFile&);
    };
    // A type without a row here (the metafiles: no library of this platform plays them) is
    // known by its extension and never decoded.
    static const TDecoderRow decoders[] = {
        {"BMP", pkBitmap, VXDecodeBmp, ProbeBmp}, {"JPEG", pkJpeg, VXDecodeJpeg, ProbeJpeg},
        {"GIF", pkGif, VXDecodeGif, ProbeGif},    {"PNG", pkPng, VXDecodePng, ProbePng},
        {"ICO", pkNone, VXDecodeIco, ProbeIco},
    };
    static const std::vector<TVXPicFormat> formats = [] {
        std::vector<TVXPicFormat> list;
        for (const TVXFileType& type : VXFileTypes()) {
            TVXPicFormat format{&type, pkNone, nullptr, nullptr};
            for (const TDecoderRow& d : decoders)
                if (type.Name == QLatin1String(d.Name)) format = {&type, d.Kind, d.Decode, d.Probe};
            list.push_back(format);
        }
        return list;
    }();
    return formats;
}

const TVXPicFormat* VXPicFormatOfExt(const QString& ext) {
    const TVXFileType* type = VXFileTypeOfExt(ext);
    return type != nullptr ? &VXPicFormats()[size_t(type - VXFileTypes().data())] : nullptr;
}

const TVXPicFormat* VXPicFormatOfPath(const QString& path) {
    const TVXFileType* type = VXFileTypeOfPath(path);
    return type != nullptr ? &VXPicFormats()[size_t(type - VXFileTypes().data())] : nullptr;
}

QSize VXProbePictureSize(const QString& path) {
    const TVXPicFormat* f = VXPicFormatOfPath(path);
    // Metafiles have a row but no probe, so the null check must come before the call.
    if (f == nullptr || f->Probe == nullptr) return QSize();
    QFile file;
    if (!VXOpenRegularFile(file, path)) return QSize();
    return f->Probe(file);
}
