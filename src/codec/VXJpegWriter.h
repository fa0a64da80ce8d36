#pragma once
// The JPEG writer of the export, through libjpeg(-turbo): an opaque image (RGB32; any other
// format is flattened onto black first, so give it an opaque one) written as baseline YCbCr.
#include <QImage>
#include <QString>

class QIODevice;

inline constexpr int VXMinJpegQuality = 1;
inline constexpr int VXMaxJpegQuality = 100;

// Writes the whole file into out, a row at a time from the image (no second full-size copy).
// The reason when it fails (libjpeg's, or the device's), else empty. Committing or discarding
// the file is the caller's.
QString VXWriteJpeg(QIODevice& out, const QImage& image, int quality);
