/*
 * Writes fixture bytes to disk, draws pictures onto a canvas of known colour and turns images into
 * nested vectors that tests can compare whole.
 */
#include "PictureSupport.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

QString Save(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    // The failure is recorded but the test runs on, so the path is returned in either case.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

QImage Draw(const TVXPicture& pic) {
    QImage canvas(pic.Width(), pic.Height(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(kBack);
    QPainter painter(&canvas);
    pic.DrawTo(painter, 0, 0);
    painter.end();
    return canvas;
}

Grid Pixels(const QImage& img) {
    // Sized by height first, so a pixel is addressed as row, then column.
    Grid g(size_t(img.height()), std::vector<QRgb>(size_t(img.width())));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            g[size_t(y)][size_t(x)] = img.pixel(x, y);
    return g;
}
