#pragma once
// Pieces of the PNG writer's own levels: chunks, the file's head, and the canvas's rows in PNG's
// byte order (RGB, or RGBA not premultiplied).
#include <QByteArray>
#include <QImage>

#include <cstddef>

class QSaveFile;

void VXPutBe32(uchar* p, quint32 v);

// The signature and the IHDR chunk: 8-bit RGB for an RGB32 image, RGBA for any other.
bool VXWritePngHead(QSaveFile& file, const QImage& image);

// Collects bytes into IDAT chunks of 256 KiB.
class TVXIdatWriter {
public:
    explicit TVXIdatWriter(QSaveFile& file);
    bool Add(const char* data, qint64 n);
    bool Flush();
    static bool WriteChunk(QSaveFile& file, const char* type, const QByteArray& data);

private:
    QSaveFile& FFile;
    QByteArray FBuf;
};

// The rows of an RGB32 image as RGB bytes, of any other as RGBA (Qt's own conversion, which
// undoes the premultiplication).
class TVXPngRows {
public:
    explicit TVXPngRows(const QImage& image);
    size_t Bpp() const { return FOpaque ? 3 : 4; }
    size_t RowBytes() const { return size_t(FImage.width()) * Bpp(); }
    // Row y into dst (RowBytes() bytes); false when memory runs out.
    bool Convert(int y, uchar* dst);

private:
    const QImage& FImage;
    bool FOpaque;
    QImage FStrip;
};

// Levels 4 to 9 for canvases whose filtered rows take at most VXMaxWholeDeflateBytes: every row
// filtered as libpng chooses (the filter whose bytes, taken as signed, sum smallest), then the
// whole deflated by libdeflate in one call, two to three times as fast as zlib at the same level
// and about as small. False when memory runs out or the file cannot be written.
inline constexpr qint64 VXMaxWholeDeflateBytes = qint64(64) << 20;
bool VXWritePngWhole(QSaveFile& file, const QImage& image, int level);
