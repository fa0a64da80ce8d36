// GIF through giflib. Only the first image is decoded; the rest of the file is walked without
// decompressing, to learn whether any image asks for transparency.
#include "VXDecoders.h"

#include <QFile>

#include <algorithm>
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

// Rows of the first image, de-interlaced, onto the canvas at the image's offset.
bool ReadImageRows(GifFileType* gif, QImage& canvas) {
    const GifImageDesc& d = gif->Image;
    const int left = d.Left, top = d.Top, w = d.Width, h = d.Height;
    auto readRow = [&](int y) {
        return DGifGetLine(gif, canvas.scanLine(top + y) + left, w) == GIF_OK;
    };
    if (d.Interlace) {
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
void FillAround(QImage& canvas, const GifImageDesc& d, uchar index) {
    const int w = canvas.width();
    for (int y = 0; y < canvas.height(); ++y) {
        uchar* row = canvas.scanLine(y);
        if (y < d.Top || y >= d.Top + d.Height) {
            memset(row, index, size_t(w));
        } else {
            memset(row, index, size_t(d.Left));
            memset(row + d.Left + d.Width, index, size_t(w - d.Left - d.Width));
        }
    }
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
            const GifImageDesc& d = gif->Image;
            if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) return false;
            const qint64 w = std::max<qint64>(gif->SWidth, qint64(d.Left) + d.Width);
            const qint64 h = std::max<qint64>(gif->SHeight, qint64(d.Top) + d.Height);
            if (!VXSizeAllowed(w, h)) return false;
            canvas = VXNewImage(int(w), int(h), QImage::Format_Indexed8);
            if (canvas.isNull()) return false;
            firstTrans = pendingTrans;
            pendingTrans = -1;
            // What the first image leaves uncovered shows the transparent index, else the
            // background.
            FillAround(canvas, d, uchar(firstTrans >= 0 ? firstTrans : gif->SBackGroundColor));
            colors = ColorsOf(d.ColorMap ? d.ColorMap : gif->SColorMap);
            if (!ReadImageRows(gif, canvas)) return false;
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
