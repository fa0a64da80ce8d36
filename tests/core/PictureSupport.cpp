/*
 * Turns test data into picture files and pictures back into values that can be compared. Bytes or
 * GIF frames go to disk, a loaded picture is painted over kBack, and the canvas is read out as
 * rows of colours. Errors take two routes: Save records a test failure and still returns the path,
 * while WriteGif only returns false, so its caller has to check.
 */
#include "PictureSupport.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gif_lib.h>
#include <gtest/gtest.h>

QString Save(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

QImage Draw(const TVXPicture& pic) {
    QImage canvas(pic.Width(), pic.Height(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(kBack);
    QPainter painter(&canvas);
    pic.DrawTo(painter, 0, 0);
    // Painting has to end before the canvas is handed out, as the painter still refers to it.
    painter.end();
    return canvas;
}

Grid Pixels(const QImage& img) {
    Grid g(size_t(img.height()), std::vector<QRgb>(size_t(img.width())));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            g[size_t(y)][size_t(x)] = img.pixel(x, y);
    return g;
}

bool WriteGif(const QString& path, int sw, int sh, std::vector<QRgb> colours, int background,
              const std::vector<GifFrame>& frames) {
    // giflib makes colour maps only in powers of two, from 2 up: three colours become four, the
    // last one black.
    int size = 2;
    while (size < int(colours.size()))
        size *= 2;
    colours.resize(size_t(size), 0);
    std::vector<GifColorType> table;
    for (QRgb c : colours)
        table.push_back({GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))});
    ColorMapObject* map = GifMakeMapObject(size, table.data());
    int error = 0;
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    bool ok = gif && map;
    if (ok) {
        // Has to precede the screen descriptor, which writes the version at the head of the file.
        EGifSetGifVersion(gif, true);
        ok = EGifPutScreenDesc(gif, sw, sh, 8, background, map) == GIF_OK;
    }
    for (const GifFrame& f : frames) {
        if (ok && f.Trans >= 0) {
            // The 1 sets just the transparency flag; the two zeros are the delay. The extension
            // applies to the image written next.
            const GifByteType gce[4] = {1, 0, 0, GifByteType(f.Trans)};
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce) == GIF_OK;
        }
        ok = ok && EGifPutImageDesc(gif, f.Left, f.Top, f.W, f.H, f.Interlace, nullptr) == GIF_OK;
        std::vector<int> order;
        if (f.Interlace) {
            // giflib stores lines in the order they come, so the four interlace passes are laid
            // out here: a height of 5 gives rows 0, 4, 2, 1, 3.
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < f.H; y += step)
                    order.push_back(y);
        } else {
            for (int y = 0; y < f.H; ++y)
                order.push_back(y);
        }
        for (int y : order) {
            std::vector<GifPixelType> line(f.Pixels.begin() + y * f.W,
                                           f.Pixels.begin() + (y + 1) * f.W);
            ok = ok && EGifPutLine(gif, line.data(), f.W) == GIF_OK;
        }
    }
    // Closed even after an error, since this also frees gif. The screen descriptor took its own
    // copy of map, which is therefore freed separately.
    if (gif && EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    GifFreeMapObject(map);
    return ok;
}
