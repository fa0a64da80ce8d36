// GIF through giflib. Only the first image is decoded; the rest of the file is walked without
// decompressing, to learn whether any image asks for transparency.
//
// The picture is the logical screen with the first image on it, as long as the screen costs
// little beyond the image (VXGifPictureRect): a 35-byte file may claim a 16384 x 16384 screen
// around a single pixel, which would take a quarter of a gigabyte here and four times that to
// draw. Past that the picture is the first image alone, at its own size, so that the item's size
// is what the file holds.
#include "VXDecoders.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstring>

#include <gif_lib.h>

namespace {

int ReadFn(GifFileType* gif, GifByteType* data, int length) {
    auto* file = static_cast<QFile*>(gif->UserData);
    const qint64 n = file->read(reinterpret_cast<char*>(data), length);
    return n < 0 ? 0 : int(n);
}

struct GifCloser {
    GifFileType* Gif;
    ~GifCloser() {
        int error = 0;
        if (Gif) DGifCloseFile(Gif, &error);
    }
};

QVector<QRgb> ColorsOf(const ColorMapObject* map) {
    QVector<QRgb> colors;
    if (map && map->Colors)
        for (int i = 0; i < map->ColorCount; ++i)
            colors.append(qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
    return colors;
}

// Rows of the first image, de-interlaced, onto the canvas at `at`.
bool ReadImageRows(GifFileType* gif, QImage& canvas, const QRect& at) {
    const int left = at.left(), top = at.top(), w = at.width(), h = at.height();
    auto readRow = [&](int y) {
        return DGifGetLine(gif, canvas.scanLine(top + y) + left, w) == GIF_OK;
    };
    if (gif->Image.Interlace) {
        static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < h; y += step[pass])
                if (!readRow(y)) return false;
    } else {
        for (int y = 0; y < h; ++y)
            if (!readRow(y)) return false;
    }
    return true;
}

// Only what the image leaves uncovered is filled: a picture whose header lies about its size
// costs no more than the rows it really has.
void FillAround(QImage& canvas, const QRect& at, uchar index) {
    const int w = canvas.width();
    for (int y = 0; y < canvas.height(); ++y) {
        uchar* row = canvas.scanLine(y);
        if (y < at.top() || y > at.bottom()) {
            memset(row, index, size_t(w));
        } else {
            memset(row, index, size_t(at.left()));
            memset(row + at.right() + 1, index, size_t(w - at.right() - 1));
        }
    }
}

// The first image's rectangle on the picture, and the picture's size; an empty rectangle when
// the image is no valid one.
QRect FirstImageRect(const GifFileType* gif, QSize& picture) {
    const GifImageDesc& d = gif->Image;
    if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) return QRect();
    return VXGifPictureRect(gif->SWidth, gif->SHeight, d.Left, d.Top, d.Width, d.Height, picture);
}

bool SkipImageData(GifFileType* gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) != GIF_OK) return false;
    while (block)
        if (DGifGetCodeNext(gif, &block) != GIF_OK) return false;
    return true;
}

} // namespace

QRect VXGifPictureRect(int screenW, int screenH, int left, int top, int w, int h, QSize& picture) {
    // The screen stays while it holds at most four times the image's pixels, or 4 megapixels
    // (4 MiB here, 16 MiB drawn): a small animation whose first frame is a sprite keeps its place.
    constexpr qint64 kFreeScreen = qint64(1) << 22;
    const qint64 sw = std::max<qint64>(screenW, qint64(left) + w);
    const qint64 sh = std::max<qint64>(screenH, qint64(top) + h);
    if (sw * sh <= std::max(4 * qint64(w) * h, kFreeScreen)) {
        picture = QSize(int(std::min<qint64>(sw, INT_MAX)), int(std::min<qint64>(sh, INT_MAX)));
        return QRect(left, top, w, h);
    }
    picture = QSize(w, h);
    return QRect(0, 0, w, h);
}

QSize VXProbeGif(QFile& file) {
    const QByteArray head = file.read(10);
    if (head.size() < 10 || !(head.startsWith("GIF87a") || head.startsWith("GIF89a")))
        return QSize();
    const QSize screen(uchar(head[6]) | uchar(head[7]) << 8, uchar(head[8]) | uchar(head[9]) << 8);
    if (!VXSizeAllowed(screen.width(), screen.height())) return QSize();
    // Walked to the first image; a file that ends before it tells its screen alone.
    if (!file.seek(0)) return screen;
    int error = 0;
    GifCloser closer{DGifOpen(&file, ReadFn, &error)};
    GifFileType* gif = closer.Gif;
    if (!gif) return screen;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return screen;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK) return screen;
            QSize picture;
            return FirstImageRect(gif, picture).isEmpty() ? QSize() : picture;
        }
        if (type != EXTENSION_RECORD_TYPE) return screen;
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif, &code, &ext) != GIF_OK) return screen;
        while (ext)
            if (DGifGetExtensionNext(gif, &ext) != GIF_OK) return screen;
    }
}

bool VXDecodeGif(QFile& file, TVXDecoded& out) {
    int error = 0;
    GifCloser closer{DGifOpen(&file, ReadFn, &error)};
    GifFileType* gif = closer.Gif;
    if (!gif) return false;
    if (!VXSizeAllowed(std::max(gif->SWidth, 1), std::max(gif->SHeight, 1))) return false;

    QImage canvas;
    QVector<QRgb> colors;
    int firstTrans = -1, pendingTrans = -1;
    bool anyTrans = false;
    // Damage after the first image only ends the walk: that image is whole and is kept.
    for (bool done = false; !done;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) break;
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif) != GIF_OK) {
                if (canvas.isNull()) return false;
                done = true;
                break;
            }
            anyTrans = anyTrans || pendingTrans >= 0;
            if (!canvas.isNull()) {
                pendingTrans = -1;
                if (!SkipImageData(gif)) done = true;
                break;
            }
            QSize size;
            const QRect at = FirstImageRect(gif, size);
            if (at.isEmpty() || !VXSizeAllowed(size.width(), size.height())) return false;
            canvas = VXNewImage(size.width(), size.height(), QImage::Format_Indexed8);
            if (canvas.isNull()) return false;
            firstTrans = pendingTrans;
            pendingTrans = -1;
            // What the first image leaves uncovered shows the transparent index, else the
            // background.
            FillAround(canvas, at, uchar(firstTrans >= 0 ? firstTrans : gif->SBackGroundColor));
            const GifImageDesc& d = gif->Image;
            colors = ColorsOf(d.ColorMap ? d.ColorMap : gif->SColorMap);
            if (!ReadImageRows(gif, canvas, at)) return false;
            break;
        }
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK) {
                done = true;
                break;
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                pendingTrans = (ext[1] & 0x01) ? int(ext[4]) : -1;
            while (ext && !done)
                if (DGifGetExtensionNext(gif, &ext) != GIF_OK) done = true;
            break;
        }
        case TERMINATE_RECORD_TYPE:
        default:
            done = true;
            break;
        }
    }
    if (canvas.isNull()) return false;

    // Indices past the colour table draw black.
    colors.resize(256, qRgb(0, 0, 0));
    canvas.setColorTable(colors);

    out = TVXDecoded();
    out.Kind = pkGif;
    out.Image = std::move(canvas);
    out.Transparent = anyTrans;
    out.GifTransIndex = firstTrans;
    out.GifBackIndex = gif->SBackGroundColor;
    out.GifGlobal = ColorsOf(gif->SColorMap);
    if (out.GifBackIndex >= 0 && out.GifBackIndex < out.GifGlobal.size())
        out.TrColor = VXColorFromRgb(out.GifGlobal[out.GifBackIndex]);
    return true;
}
