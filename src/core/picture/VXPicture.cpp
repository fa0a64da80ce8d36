#include "VXPicture.h"

#include "VXConst.h"
#include "VXDecoders.h"
#include "VXError.h"
#include "VXFileNames.h"
#include "VXPicFormats.h"
#include "VXTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <array>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

bool IsRegularFile(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    // A failed stat counts as not regular, so a missing file gives false here just as a folder
    // does.
    return VXStatName(path, &st) == 0 && S_ISREG(st.st_mode);
#else
    return QFileInfo(path).isFile();
#endif
}

constexpr QRgb kRgbMask = 0x00FFFFFF;

// Pixels of an RGB32 picture whose RGB equals the key are left out. The source itself when no
// pixel matches; a null image when memory runs out.
QImage KeyOut(const QImage& src, TVXColor color) {
    // Only the low 24 bits are compared, so whatever sits in the top byte of a pixel or of the
    // colour cannot spoil a match.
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
            // Premultiplied needs no arithmetic here: a left-out pixel is 0 and a kept one has
            // alpha 255, where straight and premultiplied values are equal.
            d[x] = out ? 0 : (s[x] | 0xFF000000u);
        }
    }
    // Returning src itself, not the equal copy, lets TVXPicSource::Drawable see by cacheKey that
    // no further memory is in use.
    return any ? dst : src;
}

// An ARGB32 picture with its alpha ignored.
QImage Opaque(const QImage& src) {
    if (src.format() == QImage::Format_RGB32) return src;
    // RGB32 expects 0xFF in the top byte, so each pixel gets it while its colour stays: 0x80FF0000
    // becomes 0xFFFF0000.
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
    // Every pixel written is ANDed in, so the top byte ends as 255 only if all pixels are opaque;
    // one left-out pixel (0) clears it. The buffer can then be relabelled RGB32 in place, as both
    // formats use 32 bits a pixel.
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

// The drawable of a decoded picture for a transparency.
QImage BuildDrawable(const TVXPicSource& s, const QImage& src, bool transparent, TVXColor color) {
    switch (s.Kind) {
    case pkNone:
    case pkJpeg:
        return src;
    case pkBitmap:
        return transparent ? KeyOut(src, color) : src;
    case pkPng:
        if (s.HasAlpha && src.format() != QImage::Format_RGB32) // RGB32: all opaque
            return transparent ? src.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                               : Opaque(src);
        if (s.HasAlpha) return src;
        return transparent ? KeyOut(src, color) : src;
    case pkGif: {
        // Transparent index: the transparent colour when the flag is off, left out when on.
        // Without one, the flag leaves out pixels of the transparent colour.
        const QVector<QRgb> table = src.colorTable();
        const QRgb key = VXRgbFromColor(color);
        std::array<QRgb, 256> lut{};
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < table.size() ? (table[i] | 0xFF000000u) : qRgb(0, 0, 0);
            if (i == s.GifTransIndex)
                lut[i] = transparent ? 0 : key;
            else if (transparent && s.GifTransIndex < 0 && (c & kRgbMask) == (key & kRgbMask))
                lut[i] = 0;
            else
                lut[i] = c;
        }
        return FromIndexed(src, lut);
    }
    }
    return QImage();
}

// Whether BuildDrawable may make a new image rather than hand back the source: its memory is
// counted before it is taken.
bool BuildsCopy(const TVXPicSource& s, const QImage& src, bool transparent) {
    switch (s.Kind) {
    case pkNone:
    case pkJpeg:
        return false;
    case pkBitmap:
        return transparent;
    case pkPng:
        if (s.HasAlpha && src.format() != QImage::Format_RGB32) return true;
        return !s.HasAlpha && transparent;
    case pkGif:
        return true;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------- TVXPicSource

quint64 TVXPicSource::KeyOf(bool transparent, TVXColor color) const {
    // Holders whose drawables come out alike share one: only what the kind draws with counts.
    const quint64 rgb = quint64(color) & kRgbMask;
    switch (Kind) {
    case pkNone:
    case pkJpeg:
        return 0;
    // With an alpha channel the colour plays no part, which leaves two keys, 0 and 1. Without one
    // a PNG is keyed like a bitmap.
    case pkPng:
        if (HasAlpha) return transparent ? 1 : 0;
        [[fallthrough]];
    case pkBitmap:
        // The shift frees the lowest bit for the flag: colour 0x0000FF drawn transparent gives
        // 0x1FF. Drawn opaque, the colour does not matter and the key is 0.
        return transparent ? (rgb << 1 | 1) : 0;
    case pkGif:
        // The colour counts even with the flag off, because the transparent index is then painted
        // in it.
        return rgb << 1 | (transparent ? 1 : 0);
    }
    return 0;
}

// Builds nothing itself: the premultiplied drawable must already be in FEntries, by Drawable or
// AddDrawable, or Image stays. Colour 0 will do for the key, since KeyOf ignores the colour of a
// PNG with alpha.
void TVXPicSource::ReleaseImage() {
    if (Kind != pkPng || !HasAlpha || Image.format() != QImage::Format_ARGB32) return;
    const quint64 key = KeyOf(true, 0);
    std::lock_guard g(FLock);
    for (const TEntry& e : FEntries) {
        if (e.Key != key || e.Image.size() != Image.size()) continue;
        // A copy that shares Image's buffer frees nothing when Image goes.
        if (VXSharesBuffer(Image, e.Image)) return;
        // Measured before Image is reset, when it would read 0. For 100 by 100 pixels n is 40000:
        // if Decode counted a premultiplied copy too, Cost falls from 80000 to 40000; if Drawable
        // built the copy, its bytes are in FExtra and Cost falls to 0.
        const qsizetype n = Image.sizeInBytes();
        FKept = e.Image;
        Image = QImage();
        Cost.Resize(std::max<qint64>(Cost.Bytes() - n, 0));
        return;
    }
}

void TVXPicSource::KeepPremultipliedOnly(QImage premultiplied) {
    Image = QImage();
    // This second reference keeps the entry added below from looking unused when Drawable clears
    // out its list.
    FKept = premultiplied;
    AddDrawable(true, 0, std::move(premultiplied));
}

QImage TVXPicSource::SourceImage() const {
    if (!Image.isNull() || FKept.isNull()) return Image;
    // Read again; its pixels count while they are used to build the drawable.
    TVXPicSourcePtr again = TVXPicture::Decode(Path);
    // The file may have changed since, so the new pixels are taken only if size and format still
    // fit this source.
    if (again && again->Size == Size && !again->Image.isNull() &&
        again->Image.format() == QImage::Format_ARGB32)
        return again->Image;
    // The file is gone or changed: the colours as the premultiplied copy keeps them.
    return FKept.convertToFormat(QImage::Format_ARGB32);
}

void TVXPicSource::AddDrawable(bool transparent, TVXColor color, QImage image) {
    std::lock_guard g(FLock);
    // Bytes is 0 because Decode counts a decoder's premultiplied copy in Cost, not in FExtra.
    FEntries.push_back({KeyOf(transparent, color), std::move(image), 0});
}

QImage TVXPicSource::Drawable(bool transparent, TVXColor color) const {
    const quint64 key = KeyOf(transparent, color);
    std::lock_guard g(FLock);
    for (const TEntry& e : FEntries)
        if (e.Key == key) return e.Image;
    // Drawables that no holder uses any more make room first.
    for (auto it = FEntries.begin(); it != FEntries.end();) {
        if (it->Image.isDetached()) {
            FExtra.Resize(FExtra.Bytes() - it->Bytes);
            it = FEntries.erase(it);
        } else {
            ++it;
        }
    }
    const QImage source = SourceImage();
    // Counted before it is made, within the picture's share: a copy that does not fit is never
    // allocated.
    const qint64 held = FExtra.Bytes();
    const qint64 most =
        BuildsCopy(*this, source, transparent) ? qint64(Size.width()) * Size.height() * 4 : 0;
    if (Cost.Bytes() + held + most > VXPictureShare() || !FExtra.Add(most)) return QImage();
    QImage image = BuildDrawable(*this, source, transparent, color);
    const qint64 bytes =
        image.isNull() || image.cacheKey() == Image.cacheKey() ? 0 : qint64(image.sizeInBytes());
    if (!FExtra.Resize(held + bytes) || image.isNull()) return QImage();
    FEntries.push_back({key, image, bytes});
    return image;
}

// ---------------------------------------------------------------------------- TVXPicture

TVXPicSourcePtr TVXPicture::Decode(const QString& path, TVXPicFailure* failure,
                                   bool premultipliedOnly, int rows) {
    TVXPicFailure dummy;
    TVXPicFailure& why = failure ? *failure : dummy;
    why = TVXPicFailure::Unreadable;
    // Only regular files: a folder fails, and a pipe or device never blocks or streams forever.
    const TVXPicFormat* format = VXPicFormatOfPath(path);
    if (format != nullptr && format->Decode == nullptr && IsRegularFile(path)) {
        why = TVXPicFailure::Undecoded;
        return nullptr;
    }
    QFile file;
    if (!VXOpenRegularFile(file, path)) return nullptr;
    why = TVXPicFailure::Broken;
    if (format == nullptr) return nullptr;

    auto source = std::make_shared<TVXPicSource>();
    // The header's size is counted first, so that a picture that cannot fit is never decoded.
    if (format->Probe != nullptr) {
        const QSize size = format->Probe(file);
        if (!file.seek(0)) return nullptr;
        const qint64 bytes = qint64(size.width()) * size.height() * (format->Kind == pkGif ? 1 : 4);
        if (size.isValid() && SizeAllowed(size.width(), size.height()) &&
            (bytes > VXPictureShare() || !source->Cost.Add(bytes))) {
            why = TVXPicFailure::NoMemory;
            return nullptr;
        }
    }
    TVXDecoded d;
    d.PremultipliedOnly = premultipliedOnly;
    d.Rows = std::max(rows, 0);
    if (!format->Decode(file, d)) return nullptr;
    // Premultiplied alone, as asked: what ReleaseImage would have left.
    const bool alone = d.Image.isNull() && premultipliedOnly && d.Kind == pkPng && d.Transparent &&
                       d.HasAlpha &&
                       d.Premultiplied.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage& picture = alone ? d.Premultiplied : d.Image;
    if (picture.isNull() || !SizeAllowed(picture.width(), picture.height())) return nullptr;
    // A decoder that premultiplied while decoding saves drawing's own pass over the picture.
    const bool premultiplied = !alone && d.Kind == pkPng && d.Transparent && d.HasAlpha &&
                               !d.Premultiplied.isNull() &&
                               d.Image.format() == QImage::Format_ARGB32 &&
                               d.Premultiplied.format() == QImage::Format_ARGB32_Premultiplied &&
                               d.Premultiplied.size() == d.Image.size();
    const qint64 bytes = qint64(d.Image.sizeInBytes()) +
                         (alone || premultiplied ? qint64(d.Premultiplied.sizeInBytes()) : 0);
    if (bytes > VXPictureShare() || !source->Cost.Resize(bytes)) {
        why = TVXPicFailure::NoMemory;
        return nullptr;
    }
    source->Kind = d.Kind;
    source->Size = picture.size();
    source->Path = path;
    source->Transparent = d.Transparent;
    source->TrColor = d.TrColor;
    source->HasAlpha = d.HasAlpha;
    source->GifTransIndex = d.GifTransIndex;
    source->GifBackIndex = d.GifBackIndex;
    source->GifGlobal = std::move(d.GifGlobal);
    if (alone) {
        source->KeepPremultipliedOnly(std::move(d.Premultiplied));
    } else {
        source->Image = std::move(d.Image);
        if (premultiplied) source->AddDrawable(true, 0, std::move(d.Premultiplied));
    }
    why = TVXPicFailure::None;
    return source;
}

bool TVXPicture::LoadFromFile(const QString& path) {
    Release();
    TVXPicSourcePtr source = Decode(path);
    if (!source) return false;
    Assign(std::move(source));
    // Building the drawable now makes a lack of memory show as a failed load instead of at the
    // first paint.
    if (Drawable().isNull()) {
        Release();
        return false;
    }
    return true;
}

// A null source is allowed and leaves the same state as Release. The GIF table and index become
// the holder's own, because SetTransparentColor changes them and the source is shared.
void TVXPicture::Assign(TVXPicSourcePtr source) {
    FSource = std::move(source);
    FTransparent = FSource ? FSource->Transparent : false;
    FTrColor = FSource ? FSource->TrColor : 0;
    FGifBackIndex = FSource ? FSource->GifBackIndex : 0;
    FGifGlobal = FSource ? FSource->GifGlobal : QVector<QRgb>();
    FDrawable = QImage();
    FStale = true;
}

QString TVXPicture::UndecodedReason(const QString& path) {
    const TVXPicFormat* format = VXPicFormatOfPath(path);
    if (format == nullptr || format->Decode != nullptr) return QString();
    return rsMetafile.arg(format->Type->Exts.constFirst());
}

QString TVXPicture::FailReason(const QString& path) {
    // The order matters: a file that cannot be read is reported as such before its kind is looked
    // at, and the general sentence comes last.
    if (QString why = VXReadFailReason(path); !why.isEmpty()) return why;
    if (QString why = UndecodedReason(path); !why.isEmpty()) return why;
    return rsBadPicture;
}

QString TVXPicture::LoadError(const QString& path) {
    return rsPictureLoadError.arg(VXDisplayName(path)) + FailReason(path);
}

QString TVXPicture::LoadError(const QString& path, TVXPicFailure failure) {
    // Memory running out leaves no trace in the file, so FailReason could not find it; the caller
    // has to pass it in.
    if (failure == TVXPicFailure::NoMemory)
        return rsPictureLoadError.arg(VXDisplayName(path)) + rsPictureNoMemory;
    return LoadError(path);
}

void TVXPicture::Release() {
    FSource.reset();
    FDrawable = QImage();
    FStale = true;
    FTransparent = false;
    FTrColor = 0;
    FGifBackIndex = 0;
    FGifGlobal.clear();
}

void TVXPicture::SetTransparent(bool on) {
    if (Kind() == pkNone || on == FTransparent) return;
    FTransparent = on;
    FStale = true;
}

void TVXPicture::SetTransparentColor(TVXColor color) {
    switch (Kind()) {
    case pkNone:
        return;
    case pkJpeg:
    case pkPng:
        break;
    case pkBitmap:
        // Set before the comparison below, so that giving the same colour twice causes no rebuild.
        color |= VXBitmapColorFlag;
        break;
    case pkGif: {
        // The colour becomes the background colour, added to the global table when absent.
        color &= TVXColor(kRgbMask);
        const QRgb rgb = VXRgbFromColor(color);
        int index = FGifGlobal.indexOf(rgb);
        // A new colour in a table of 4 is appended as index 4. A full table of 256 takes no more,
        // and the background index then stays where it was while FTrColor still changes.
        if (index < 0 && FGifGlobal.size() < 256) {
            FGifGlobal.append(rgb);
            index = int(FGifGlobal.size()) - 1;
        }
        if (index >= 0) FGifBackIndex = index;
        break;
    }
    }
    if (color == FTrColor) return;
    FTrColor = color;
    FStale = true;
}

const QImage& TVXPicture::Drawable() const {
    if (FStale) {
        // A null result is kept as well: after a failure nothing is tried again until the flag,
        // the colour or the source changes.
        FDrawable = FSource ? FSource->Drawable(FTransparent, FTrColor) : QImage();
        FStale = false;
    }
    return FDrawable;
}

void TVXPicture::DrawTo(QPainter& painter, int x, int y) const {
    const QImage& image = Drawable();
    if (!image.isNull()) painter.drawImage(QPoint(x, y), image);
}
