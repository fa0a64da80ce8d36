#include "VXPngWriterStrips.h"

#include "VXDeflate.h"
#include "VXInflateZlib.h"

#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace {

// As WriteFastPng and WriteHuffmanParts cut the canvas (VXPngWriter.cpp).
constexpr int kStripRows = 16;
constexpr int kMinRowsToSplit = 64;
constexpr qint64 kMaxSplitBytes = qint64(64) << 20;

} // namespace

std::vector<TVXPngStrip> VXPngStrips(int width, int height) {
    const bool split = QThread::idealThreadCount() > 1 && height >= kMinRowsToSplit &&
                       qint64(width) * 4 * height <= kMaxSplitBytes;
    const int bounds[3] = {0, split ? height / 2 : height, height};
    std::vector<TVXPngStrip> strips;
    for (int p = 0; p < 2 && bounds[p] < bounds[p + 1]; ++p)
        for (int y = bounds[p]; y < bounds[p + 1]; y += kStripRows) {
            TVXPngStrip s;
            s.Y0 = y;
            s.Y1 = std::min(bounds[p + 1], y + kStripRows);
            if (s.Y1 == bounds[p + 1]) s.EndsPart = bounds[p + 1] == bounds[2] ? 2 : 1;
            strips.push_back(s);
        }
    return strips;
}

bool VXCodePngStrip(const QImage& rows, bool withAbove, TVXCodedStrip& out) {
    TVXPngRows source(rows);
    const int w = rows.width(), first = withAbove ? 1 : 0, n = rows.height() - first;
    const size_t bpp = source.Bpp(), rowBytes = 1 + size_t(w) * bpp;
    std::vector<uchar> pixels[2], filtered(rowBytes * size_t(std::max(n, 0)));
    pixels[0].resize(size_t(w) * bpp);
    pixels[1].resize(size_t(w) * bpp);
    int cur = 0;
    if (withAbove && !source.Convert(0, pixels[1].data())) return false;
    for (int i = 0; i < n; ++i) {
        uchar* f = filtered.data() + size_t(i) * rowBytes;
        uchar* row = pixels[cur].data();
        const uchar* above = pixels[cur ^ 1].data();
        if (!source.Convert(first + i, row)) return false;
        f[0] = 2; // up
        if (withAbove || i > 0)
            for (size_t k = 0; k < rowBytes - 1; ++k)
                f[1 + k] = uchar(row[k] - above[k]);
        else
            std::memcpy(f + 1, row, rowBytes - 1);
        cur ^= 1;
    }
    const uInt len = uInt(filtered.size());
    out.Adler = quint32(VXAdler32(1, filtered.data(), len));
    out.Length = len;
    out.Bytes.clear();
    TVXHuffDeflate huff;
    huff.Add(filtered.data(), len, out.Bytes);
    huff.TakeBits(out.Bits, out.Count, out.Bytes);
    return true;
}

TVXPngStripWriter::TVXPngStripWriter(QSaveFile& file, int width, int height, bool opaque)
    : FFile(file), FIdat(file) {
    // The zlib header of level 1, as zlib gives it.
    const char zh[2] = {0x78, 0x01};
    FOk = VXWritePngHead(file, width, height, opaque) && FIdat.Add(zh, 2);
}

bool TVXPngStripWriter::Add(const TVXCodedStrip& strip, int endsPart) {
    if (!FOk) return false;
    FOut.clear();
    FJoin.Add(strip.Bytes, strip.Bits, strip.Count, FOut);
    if (endsPart) FJoin.Finish(endsPart == 2, FOut);
    FAdler = quint32(adler32_combine(FAdler, strip.Adler, z_off_t(strip.Length)));
    return FOk = FIdat.Add(FOut.constData(), FOut.size());
}

QString TVXPngStripWriter::Finish() {
    if (FOk) {
        uchar check[4];
        VXPutBe32(check, FAdler);
        FOk = FIdat.Add(reinterpret_cast<const char*>(check), 4) && FIdat.Flush() &&
              TVXIdatWriter::WriteChunk(FFile, "IEND", QByteArray());
    }
    if (!FOk) {
        const QString reason = FFile.error() != QFileDevice::NoError
                                   ? FFile.errorString()
                                   : QStringLiteral("out of memory");
        FFile.cancelWriting();
        return VXPngWriteFailed(FFile.fileName(), reason);
    }
    return QString();
}
