#pragma once
// Level 1 of the PNG writer strip by strip: every strip of 16 rows is coded on its own (a block
// of the Huffman coder never looks outside its strip), so that a strip that many pictures share
// (the variant export's rows that no varying picture touches, or touches alike) is coded once
// and joined into each file bit for bit. A file put together here is byte for byte the one
// VXWritePng writes at level 1 for the same image.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

#include "VXPngWriterParts.h"

class QSaveFile;

// Rows Y0 .. Y1 - 1; EndsPart: 0 the part goes on, 1 ends a part that is not the last, 2 ends
// the last (the writer deflates the canvas in two halves, each ended on its own).
struct TVXPngStrip {
    int Y0 = 0, Y1 = 0;
    int EndsPart = 0;
};

// The strips VXWritePng codes at level 1 for an image of this size (32-bit rows).
std::vector<TVXPngStrip> VXPngStrips(int width, int height);

// One strip coded from bit 0: whole bytes, then Count (< 8) bits; the Adler-32 of its filtered
// bytes and how many they are.
struct TVXCodedStrip {
    QByteArray Bytes;
    uint64_t Bits = 0;
    unsigned Count = 0;
    quint32 Adler = 1;
    quint64 Length = 0;
};

// Codes the strip of `rows` (RGB32: RGB, any other format: RGBA as VXWritePng converts it).
// withAbove: row 0 of `rows` is the row above the strip, which the filter reads, and the strip
// is the rows after it; else the strip is all of `rows` and the image's top. False when memory
// runs out.
bool VXCodePngStrip(const QImage& rows, bool withAbove, TVXCodedStrip& out);

// Writes a level 1 PNG from its strips, handed in order, into a file opened by VXOpenPngOutput.
class TVXPngStripWriter {
public:
    TVXPngStripWriter(QSaveFile& file, int width, int height, bool opaque);
    bool Add(const TVXCodedStrip& strip, int endsPart);
    // The check value and the end. The reason when anything failed (the file's writing is then
    // cancelled), else empty; VXCommitPng (VXPngWriterParts.h) commits the file then.
    QString Finish();

private:
    QSaveFile& FFile;
    TVXIdatWriter FIdat;
    TVXBitJoin FJoin;
    QByteArray FOut;
    quint32 FAdler = 1;
    bool FOk = true;
};
