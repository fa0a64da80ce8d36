// Placeholder until the decoders land: Qt's readers only.
#include "VXPicture.h"

#include <QPainter>

bool TVXPicture::SizeAllowed(qint64 width, qint64 height) {
    // Both sides are bounded before they are multiplied, so a huge width or height is refused
    // without the product being formed.
    return width > 0 && height > 0 && width <= VXMaxPictureSide && height <= VXMaxPictureSide &&
           width * height <= VXMaxPicturePixels;
}

bool TVXPicture::LoadFromFile(const QString& path) {
    // Clearing first means a failed load leaves an empty picture, not the previous one. It also
    // resets the transparency flag and colour, so callers set those after loading.
    Release();
    QImage img(path);
    if (img.isNull())
        return false;
    FSource = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FKind = pkPng;
    Rebuild();
    return true;
}

void TVXPicture::Release() {
    FKind = pkNone;
    FSource = QImage();
    FDrawable = QImage();
    FTransparent = false;
    FTrColor = 0;
}

void TVXPicture::SetTransparent(bool on) {
    FTransparent = on;
    Rebuild();
}

void TVXPicture::SetTransparentColor(TVXColor color) {
    FTrColor = color;
    Rebuild();
}

void TVXPicture::Rebuild() { FDrawable = FSource; }

void TVXPicture::DrawTo(QPainter& painter, int x, int y) const {
    if (!FDrawable.isNull())
        painter.drawImage(x, y, FDrawable);
}
