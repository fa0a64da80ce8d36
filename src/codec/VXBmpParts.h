#pragma once
// Pieces of the BMP decoder (VXDecodeBmp.cpp): the buffered input, the colour channels of bit
// fields, and the run-length decoder (VXBmpRle.cpp).
#include <QImage>
#include <QtGlobal>

#include <memory>
#include <vector>

class QFile;

// Sequential reads from the file through a buffer, so that rows and runs cost no call each.
class TVXBmpInput {
public:
    explicit TVXBmpInput(QFile& file) : FFile(file) {}
    // The next n contiguous bytes, or null when the file ends first.
    const uchar* Take(qsizetype n) {
        if (FEnd - FPos < n && !Fill(n)) return nullptr;
        const uchar* p = FBuf.get() + FPos;
        FPos += n;
        return p;
    }

private:
    bool Fill(qsizetype n);
    QFile& FFile;
    std::unique_ptr<uchar[]> FBuf;
    qsizetype FCap = 0, FPos = 0, FEnd = 0;
};

// One colour channel of a bit-field pixel, scaled so that the largest value is 255 (rounded).
class TVXBmpChannel {
public:
    void SetMask(quint32 mask);
    quint32 Mask() const { return FMask; }
    uchar Scale(quint32 pixel) const {
        const quint32 v = (pixel & FMask) >> FShift;
        if (!FLut.empty()) return FLut[v];
        return FMax ? uchar((quint64(v) * 510 + FMax) / (2 * quint64(FMax))) : 0;
    }

private:
    quint32 FMask = 0, FMax = 0;
    int FShift = 0;
    std::vector<uchar> FLut; // for fields up to 12 bits
};

enum class TVXBmpRle { Rle8, Rle4, Rle24 };

// Decodes run-length data into a bottom-up picture already filled with the colour of undefined
// pixels. False when the data ends before the picture does; an early end-of-bitmap mark is fine.
bool VXDecodeBmpRle(TVXBmpInput& in, TVXBmpRle kind, const QRgb* palette, QImage& img);
