#pragma once
// The picture layer: a decoded picture shared by every holder of its file (TVXPicSource), and the
// holder that draws it with its own transparency (TVXPicture).
#include "VXPicBudget.h"
#include "VXPicTypes.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <memory>
#include <mutex>
#include <vector>

class QPainter;

// Why a picture could not be decoded.
enum class TVXPicFailure { None, Unreadable, Undecoded, Broken, NoMemory };

// A picture as decoded from its file, never changed afterwards, so that holders on any thread
// share it. Its memory counts against the picture budget while it lives.
class TVXPicSource {
public:
    TVXPicKind Kind = pkNone;
    QImage Image; // Indexed8 for GIF, ARGB32 (PNG with alpha), ARGB32_Premultiplied (icons with
                  // alpha) or RGB32
    bool Transparent = false; // the file's own transparency, taken at an item's first load
    TVXColor TrColor = 0;
    bool HasAlpha = false;   // PNG with an alpha channel or palette tRNS
    int GifTransIndex = -1;  // GIF: transparent index of the first image, -1 when none
    int GifBackIndex = 0;    // GIF: logical screen background index into the global table
    QVector<QRgb> GifGlobal; // GIF: global colour table
    TVXMemReservation Cost;  // the decoded pixels
    QSize Size;              // of the picture, also after ReleaseImage
    QString Path;            // the file it was decoded from

    // Lets go of Image where the picture is drawn only premultiplied (a PNG with alpha that every
    // holder draws transparent) and that copy has memory of its own: it then takes half the
    // memory. A drawable of another transparency reads the file again (or, when that fails,
    // takes the colours back from the premultiplied copy). Only before the source is shared.
    void ReleaseImage();
    bool ImageReleased() const { return Image.isNull() && !FKept.isNull(); }
    // What ReleaseImage leaves, for a picture decoded premultiplied alone.
    void KeepPremultipliedOnly(QImage premultiplied);

    // The drawable image for a transparency (premultiplied ARGB, or RGB32 when opaque), built
    // once and shared by every holder that draws the picture alike. Null when memory runs out.
    // Safe from any thread.
    QImage Drawable(bool transparent, TVXColor color) const;
    // A drawable made while decoding (PNG with alpha, drawn with it).
    void AddDrawable(bool transparent, TVXColor color, QImage image);

private:
    quint64 KeyOf(bool transparent, TVXColor color) const;
    // Image, or after ReleaseImage the file's picture read again (under FLock).
    QImage SourceImage() const;

    struct TEntry {
        quint64 Key;
        QImage Image;
        qint64 Bytes; // counted in FExtra
    };
    mutable std::mutex FLock;
    mutable std::vector<TEntry> FEntries;
    mutable TVXMemReservation FExtra;
    QImage FKept; // the premultiplied copy, held for good once Image is let go
};
using TVXPicSourcePtr = std::shared_ptr<const TVXPicSource>;

class TVXPicture {
public:
    TVXPicture() = default;

    // Decodes the file, the decoder chosen by the lower-cased extension. False on any failure,
    // which leaves the holder empty.
    bool LoadFromFile(const QString& path);
    // The same without a holder, safe from any thread; null on failure, with the reason.
    // premultipliedOnly: a PNG with alpha may come as if ReleaseImage had been called, never
    // having held its straight picture.
    // rows > 0: only the picture's first rows are wanted (a look at part of it); a PNG may then
    // come with that many rows alone.
    static TVXPicSourcePtr Decode(const QString& path, TVXPicFailure* failure = nullptr,
                                  bool premultipliedOnly = false, int rows = 0);
    // Holds a decoded picture with the file's own transparency.
    void Assign(TVXPicSourcePtr source);
    const TVXPicSourcePtr& Source() const { return FSource; }
    void Release();

    bool IsEmpty() const { return !FSource; }
    TVXPicKind Kind() const { return FSource ? FSource->Kind : pkNone; }
    int Width() const { return FSource ? FSource->Size.width() : 0; }
    int Height() const { return FSource ? FSource->Size.height() : 0; }

    // Per kind as read at load; pkNone (icons) neither reads nor writes them.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool on);
    TVXColor TransparentColor() const { return FTrColor; }
    void SetTransparentColor(TVXColor color);

    // Draws at natural size with the top-left corner at (x, y), transparent as flag and colour say.
    void DrawTo(QPainter& painter, int x, int y) const;
    // The drawable image (premultiplied ARGB, or RGB32 when opaque), built once per change of
    // flag or colour, when first asked for; null when memory ran out.
    const QImage& Drawable() const;

    static bool SizeAllowed(qint64 width, qint64 height) { return VXSizeAllowed(width, height); }
    // Why a file of this kind is never decoded here, as a sentence (Windows metafiles, .wmf and
    // .emf); empty for every other file. LoadFromFile fails for these files.
    static QString UndecodedReason(const QString& path);
    // Why LoadFromFile failed for the file, as a sentence: a missing or unreadable file, a kind
    // never decoded here, else a broken, unknown or too large picture.
    static QString FailReason(const QString& path);
    // The error line of a picture that LoadFromFile could not load: the file and why.
    static QString LoadError(const QString& path);
    // The same for a known failure (memory running out is told as such).
    static QString LoadError(const QString& path, TVXPicFailure failure);

private:
    TVXPicSourcePtr FSource;
    bool FTransparent = false;
    TVXColor FTrColor = 0;
    int FGifBackIndex = 0;    // GIF: may move when a colour is set
    QVector<QRgb> FGifGlobal; // GIF: may grow when a colour is set
    mutable QImage FDrawable; // what DrawTo paints, valid unless FStale
    mutable bool FStale = true;
};
