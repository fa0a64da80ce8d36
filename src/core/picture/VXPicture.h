#pragma once
// The picture layer: one holder owns a decoded picture, its kind, size and transparency.
#include "VXPicTypes.h"

#include <QImage>
#include <QString>
#include <QVector>
#include <QtGlobal>

class QPainter;

class TVXPicture {
public:
    TVXPicture() = default;

    // Decodes the file, the decoder chosen by the lower-cased extension. False on any failure,
    // which leaves the holder empty.
    bool LoadFromFile(const QString& path);
    void Release();

    bool IsEmpty() const { return FSource.isNull(); }
    TVXPicKind Kind() const { return FKind; }
    int Width() const { return FSource.width(); }
    int Height() const { return FSource.height(); }

    // Per kind as read at load; pkNone (icons) neither reads nor writes them.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool on);
    TVXColor TransparentColor() const { return FTrColor; }
    void SetTransparentColor(TVXColor color);

    // Draws at natural size with the top-left corner at (x, y), transparent as flag and colour say.
    void DrawTo(QPainter& painter, int x, int y) const;
    // The drawable image (premultiplied ARGB, or RGB32 when opaque), built once per change.
    const QImage& Drawable() const { return FDrawable; }

    static bool SizeAllowed(qint64 width, qint64 height) { return VXSizeAllowed(width, height); }
    // Why a file of this kind is never decoded here, as a sentence (Windows metafiles, .wmf and
    // .emf); empty for every other file. LoadFromFile fails for these files.
    static QString UndecodedReason(const QString& path);
    // Why LoadFromFile failed for the file, as a sentence: a missing or unreadable file, a kind
    // never decoded here, else a broken, unknown or too large picture.
    static QString FailReason(const QString& path);
    // The error line of a picture that LoadFromFile could not load: the file and why.
    static QString LoadError(const QString& path);

private:
    void Rebuild();

    TVXPicKind FKind = pkNone;
    QImage FSource;   // as decoded: Indexed8 for GIF, ARGB32 (PNG with alpha),
                      // ARGB32_Premultiplied (icons with alpha) or RGB32
    QImage FDrawable; // what DrawTo paints
    bool FTransparent = false;
    TVXColor FTrColor = 0;
    bool FHasAlpha = false;   // PNG with an alpha channel or palette tRNS
    int FGifTransIndex = -1;  // GIF: transparent index of the first image, -1 when none
    int FGifBackIndex = 0;    // GIF: logical screen background index into the global table
    QVector<QRgb> FGifGlobal; // GIF: global colour table (may grow when a colour is set)
};
