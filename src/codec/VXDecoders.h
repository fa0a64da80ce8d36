#pragma once
// Decoders of the picture layer. Each reads an open file and fills a TVXDecoded, or returns
// false and leaves it untouched; none of them allocates pixels before the size was checked.
#include "VXPicTypes.h"
#include "VXPixelBuffers.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QVector>

class QFile;

struct TVXDecoded {
    // Asked for by the caller: a PNG with alpha may come back as its premultiplied picture alone
    // (Image null), where the straight one would only be thrown away. Decoders that cannot do so
    // fill Image as ever.
    bool PremultipliedOnly = false;
    // Also asked for: only the first Rows rows are wanted (0: all). The fast PNG path then stops
    // there and returns a picture of that many rows, its data unchecked beyond them; the other
    // decoders return the whole picture.
    int Rows = 0;
    TVXPicKind Kind = pkNone;
    // BMP and JPEG: RGB32. GIF: Indexed8, 256 colours, over the logical screen or the first
    // image alone (VXGifPictureRect). PNG: RGB32, or ARGB32 (not premultiplied) when it has
    // alpha. Icons: ARGB32_Premultiplied or RGB32.
    QImage Image;
    bool Transparent = false;
    TVXColor TrColor = 0;
    bool HasAlpha = false;   // PNG: alpha channel or palette tRNS
    int GifTransIndex = -1;  // GIF: transparent index of the first image
    int GifBackIndex = 0;    // GIF: logical screen background index
    QVector<QRgb> GifGlobal; // GIF: global colour table, empty when the file has none
    // PNG with alpha: Image premultiplied (ARGB32_Premultiplied), when the decoder made it in
    // the same pass; null otherwise.
    QImage Premultiplied;
};

bool VXDecodeJpeg(QFile& file, TVXDecoded& out);
bool VXDecodePng(QFile& file, TVXDecoded& out);
bool VXDecodeGif(QFile& file, TVXDecoded& out);
bool VXDecodeBmp(QFile& file, TVXDecoded& out);
// Icons, through Qt's own reader.
bool VXDecodeIco(QFile& file, TVXDecoded& out);

// The size of the picture the decoder would give, from the headers and nothing decoded; invalid
// when the file is refused already there (JPEG: too little data for its declared size).
QSize VXProbeGif(QFile& file);
QSize VXProbeJpeg(QFile& file);
// A GIF's picture: its logical screen with the first image at its offset while the screen costs
// little beyond the image, else the first image alone. Gives the picture's size and returns where
// the image lies on it.
QRect VXGifPictureRect(int screenW, int screenH, int left, int top, int w, int h, QSize& picture);

// 0x00BBGGRR from a QRgb and back (the latter opaque).
inline TVXColor VXColorFromRgb(QRgb c) {
    return TVXColor(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}
inline QRgb VXRgbFromColor(TVXColor c) {
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
