/*
 * Cuts a picture into strips of rows, codes each strip by itself and joins the results into one
 * PNG data stream. The plan gives the row ranges, coding filters and compresses one range and
 * keeps its checksum and length, and the writer appends the coded bits while combining the
 * checksums. Strips must reach the writer in plan order, followed by one call that ends the file.
 * A failure sticks in a flag, so later strips are refused and the ending cancels the file.
 */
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
    // The product is taken in 64 bits, since width * 4 * height can pass the range of int.
    const bool split = QThread::idealThreadCount() > 1 && height >= kMinRowsToSplit &&
                       qint64(width) * 4 * height <= kMaxSplitBytes;
    const int bounds[3] = {0, split ? height / 2 : height, height};
    std::vector<TVXPngStrip> strips;
    for (int p = 0; p < 2 && bounds[p] < bounds[p + 1]; ++p)
        for (int y = bounds[p]; y < bounds[p + 1]; y += kStripRows) {
            TVXPngStrip s;
            s.Y0 = y;
            s.Y1 = std::min(bounds[p + 1], y + kStripRows);
            // Height 70, when split, is cut at 35: the strip 32 to 35 ends the first half and gets
            // 1, strips start afresh at row 35, and the last, 67 to 70, gets 2. Unsplit, both
            // upper bounds equal the height, so the only part ends with 2.
            if (s.Y1 == bounds[p + 1]) s.EndsPart = bounds[p + 1] == bounds[2] ? 2 : 1;
            strips.push_back(s);
        }
    return strips;
}

bool VXCodePngStrip(const QImage& rows, bool withAbove, TVXCodedStrip& out) {
    // With the row above, rows' first row is it: filtered from the second on.
    const int first = withAbove ? 1 : 0, n = rows.height() - first;
    TVXPngFilteredRows source(rows, true);
    std::vector<uchar> filtered(source.RowBytes() * size_t(std::max(n, 0)));
    if (n > 0 && !source.Rows(first, n, filtered.data())) return false;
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
    // Combining needs the length of the filtered bytes being appended, not of the coded ones, and
    // depends on the order of the strips.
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
