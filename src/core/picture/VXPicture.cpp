#include "VXPicture.h"

#include "VXConst.h"
#include "VXDecoders.h"
#include "VXError.h"
#include "VXTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <array>

namespace {

constexpr QRgb kRgbMask = 0x00FFFFFF;

// Pixels of an RGB32 picture whose RGB equals the key are left out. The source itself when no
// pixel matches; a null image when memory runs out.
QImage KeyOut(const QImage& src, TVXColor color) {
    const QRgb key = VXRgbFromColor(color) & kRgbMask;
    QImage dst = VXNewImage(src.width(), src.height(), QImage::Format_ARGB32_Premultiplied);
    if (dst.isNull()) return dst;
    bool any = false;
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(dst.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const bool out = (s[x] & kRgbMask) == key;
            any |= out;
            d[x] = out ? 0 : (s[x] | 0xFF000000u);
        }
    }
    return any ? dst : src;
}

// An ARGB32 picture with its alpha ignored.
QImage Opaque(const QImage& src) {
    if (src.format() == QImage::Format_RGB32) return src;
    QImage dst = VXNewImage(src.width(), src.height(), QImage::Format_RGB32);
    if (dst.isNull()) return dst;
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(dst.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
            d[x] = s[x] | 0xFF000000u;
    }
    return dst;
}

// Indexed GIF pixels through a table of premultiplied colours (0 = left out).
QImage FromIndexed(const QImage& src, const std::array<QRgb, 256>& lut) {
    QImage dst = VXNewImage(src.width(), src.height(), QImage::Format_ARGB32_Premultiplied);
    if (dst.isNull()) return dst;
    QRgb alphaAnd = 0xFFFFFFFFu;
    for (int y = 0; y < src.height(); ++y) {
        const uchar* s = src.constScanLine(y);
        QRgb* d = reinterpret_cast<QRgb*>(dst.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            d[x] = lut[s[x]];
            alphaAnd &= d[x];
        }
    }
    if (qAlpha(alphaAnd) == 255) dst.reinterpretAsFormat(QImage::Format_RGB32);
    return dst;
}

} // namespace

bool TVXPicture::LoadFromFile(const QString& path) {
    Release();
    // Only regular files: a folder fails, and a pipe or device never blocks or streams forever.
    const QString ext = QFileInfo(path).suffix().toLower();
    QFile file;
    if (!VXOpenRegularFile(file, path)) return false;
    TVXDecoded d;
    bool ok = false;
    if (ext == QLatin1String("bmp"))
        ok = VXDecodeBmp(file, d);
    else if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        ok = VXDecodeJpeg(file, d);
    else if (ext == QLatin1String("gif"))
        ok = VXDecodeGif(file, d);
    else if (ext == QLatin1String("png"))
        ok = VXDecodePng(file, d);
    else if (ext == QLatin1String("ico"))
        ok = VXDecodeIco(file, d);
    // Metafiles (.wmf, .emf) are drawing commands for the Windows graphics interface; no library
    // of this platform plays them, so they stay undecoded and fail here (UndecodedReason says
    // why). Every other extension fails too.
    if (!ok || d.Image.isNull() || !SizeAllowed(d.Image.width(), d.Image.height())) return false;

    FKind = d.Kind;
    FSource = std::move(d.Image);
    FTransparent = d.Transparent;
    FTrColor = d.TrColor;
    FHasAlpha = d.HasAlpha;
    FGifTransIndex = d.GifTransIndex;
    FGifBackIndex = d.GifBackIndex;
    FGifGlobal = std::move(d.GifGlobal);
    // A decoder that premultiplied while decoding saves drawing's own pass over the picture.
    if (FKind == pkPng && FTransparent && FHasAlpha && !d.Premultiplied.isNull() &&
        FSource.format() == QImage::Format_ARGB32 &&
        d.Premultiplied.format() == QImage::Format_ARGB32_Premultiplied &&
        d.Premultiplied.size() == FSource.size())
        FDrawable = std::move(d.Premultiplied);
    else
        Rebuild();
    if (FDrawable.isNull()) {
        Release();
        return false;
    }
    return true;
}

QString TVXPicture::UndecodedReason(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext != QLatin1String("wmf") && ext != QLatin1String("emf")) return QString();
    return rsMetafile.arg(ext);
}

QString TVXPicture::FailReason(const QString& path) {
    if (QString why = VXReadFailReason(path); !why.isEmpty()) return why;
    if (QString why = UndecodedReason(path); !why.isEmpty()) return why;
    return rsBadPicture;
}

QString TVXPicture::LoadError(const QString& path) {
    return rsPictureLoadError.arg(path) + FailReason(path);
}

void TVXPicture::Release() {
    FKind = pkNone;
    FSource = QImage();
    FDrawable = QImage();
    FTransparent = false;
    FTrColor = 0;
    FHasAlpha = false;
    FGifTransIndex = -1;
    FGifBackIndex = 0;
    FGifGlobal.clear();
}

void TVXPicture::SetTransparent(bool on) {
    if (FKind == pkNone || on == FTransparent) return;
    FTransparent = on;
    if (FKind != pkJpeg) Rebuild();
}

void TVXPicture::SetTransparentColor(TVXColor color) {
    bool redraw = false;
    switch (FKind) {
    case pkNone:
        return;
    case pkJpeg:
        FTrColor = color;
        return;
    case pkBitmap:
        color |= VXBitmapColorFlag;
        redraw = FTransparent;
        break;
    case pkGif: {
        // The colour becomes the background colour, added to the global table when absent.
        color &= TVXColor(kRgbMask);
        const QRgb rgb = VXRgbFromColor(color);
        int index = FGifGlobal.indexOf(rgb);
        if (index < 0 && FGifGlobal.size() < 256) {
            FGifGlobal.append(rgb);
            index = int(FGifGlobal.size()) - 1;
        }
        if (index >= 0) FGifBackIndex = index;
        redraw = (FGifTransIndex >= 0) != FTransparent;
        break;
    }
    case pkPng:
        redraw = FTransparent && !FHasAlpha;
        break;
    }
    if (color == FTrColor) return;
    FTrColor = color;
    if (redraw) Rebuild();
}

void TVXPicture::Rebuild() {
    FDrawable = QImage();
    if (FSource.isNull()) return;
    switch (FKind) {
    case pkNone:
    case pkJpeg:
        FDrawable = FSource;
        break;
    case pkBitmap:
        FDrawable = FTransparent ? KeyOut(FSource, FTrColor) : FSource;
        break;
    case pkPng:
        if (FHasAlpha && FSource.format() != QImage::Format_RGB32) // RGB32: all opaque
            FDrawable = FTransparent ? FSource.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                     : Opaque(FSource);
        else if (FHasAlpha)
            FDrawable = FSource;
        else
            FDrawable = FTransparent ? KeyOut(FSource, FTrColor) : FSource;
        break;
    case pkGif: {
        // Transparent index: the transparent colour when the flag is off, left out when on.
        // Without one, the flag leaves out pixels of the transparent colour.
        const QVector<QRgb> table = FSource.colorTable();
        const QRgb key = VXRgbFromColor(FTrColor);
        std::array<QRgb, 256> lut{};
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < table.size() ? (table[i] | 0xFF000000u) : qRgb(0, 0, 0);
            if (i == FGifTransIndex)
                lut[i] = FTransparent ? 0 : key;
            else if (FTransparent && FGifTransIndex < 0 && (c & kRgbMask) == (key & kRgbMask))
                lut[i] = 0;
            else
                lut[i] = c;
        }
        FDrawable = FromIndexed(FSource, lut);
        break;
    }
    }
}

void TVXPicture::DrawTo(QPainter& painter, int x, int y) const {
    if (!FDrawable.isNull()) painter.drawImage(QPoint(x, y), FDrawable);
}
