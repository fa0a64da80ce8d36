#pragma once
// Pieces of the PNG writer's own levels: chunks, the file's head, and the canvas's rows in PNG's
// byte order (RGB, or RGBA not premultiplied).
#include <QByteArray>
#include <QImage>

#include <vector>

#include <cstddef>
#include <cstdint>

class QSaveFile;

void VXPutBe32(uchar* p, quint32 v);

// The signature and the IHDR chunk: 8-bit RGB for an RGB32 image, RGBA for any other.
bool VXWritePngHead(QSaveFile& file, const QImage& image);
bool VXWritePngHead(QSaveFile& file, int width, int height, bool opaque);

// "cannot write PATH: REASON".
QString VXPngWriteFailed(const QString& path, const QString& reason);
// Flushes, syncs and commits the file; the reason when that fails (the file is then left as it
// was), else empty.
QString VXCommitPng(QSaveFile& file);

// Bytes that start `count` bits into a byte, joined onto what came before: pieces of a deflate
// stream coded on their own, each from bit 0, put together bit for bit.
class TVXBitJoin {
public:
    // bytes, then the tail's tailCount (< 8) bits.
    void Add(const QByteArray& bytes, uint64_t tail, unsigned tailCount, QByteArray& out);
    // The end of a part, as the coder ends it from where the bits stand.
    void Finish(bool last, QByteArray& out);

private:
    uint64_t FBits = 0;
    unsigned FCount = 0;
};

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

// Rows as filtered PNG rows, each its filter byte and its bytes: filtered Up (the row's bytes
// less those of the row above; the image's first row as it is), or None. Rows are asked for in
// runs; a run that does not follow the last one converts the row above it first.
class TVXPngFilteredRows {
public:
    TVXPngFilteredRows(const QImage& image, bool up);
    size_t RowBytes() const { return 1 + FSource.RowBytes(); }
    // Rows y .. y + n - 1 into dst, RowBytes() each; false when memory runs out.
    bool Rows(int y, int n, uchar* dst);

private:
    TVXPngRows FSource;
    bool FUp;
    int FNext = 0; // the row after the last one asked for, whose above is in FPixels[FCur ^ 1]
    std::vector<uchar> FPixels[2];
    int FCur = 0;
};

// Levels 4 to 9 for canvases whose filtered rows take at most VXMaxWholeDeflateBytes: every row
// filtered as libpng chooses (the filter whose bytes, taken as signed, sum smallest), then the
// whole deflated by libdeflate in one call, two to three times as fast as zlib at the same level
// and about as small. False when memory runs out or the file cannot be written.
inline constexpr qint64 VXMaxWholeDeflateBytes = qint64(64) << 20;
bool VXWritePngWhole(QSaveFile& file, const QImage& image, int level);
