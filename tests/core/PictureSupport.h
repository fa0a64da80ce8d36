#pragma once
// Helpers of the picture tests: fixture files, drawing onto a known canvas, pixels as rows.
#include "VXPicture.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <gif_lib.h>
#include <vector>

class QTemporaryDir;

// The canvas under every drawing test; no fixture uses this colour.
inline constexpr QRgb kBack = 0xFF123456;

// Writes the bytes to a file of that name in the folder; its path. A failed write fails the test.
QString Save(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

// The picture drawn at (0, 0) onto a canvas of its size filled with kBack.
QImage Draw(const TVXPicture& pic);

// Rows of colours, top to bottom, as drawn.
using Grid = std::vector<std::vector<QRgb>>;
Grid Pixels(const QImage& img);

// A GIF image: its place on the screen and its colour indices.
struct GifFrame {
    int Left = 0, Top = 0, W = 0, H = 0;
    std::vector<GifPixelType> Pixels; // row by row, top to bottom
    int Trans = -1;                   // graphic control extension with this transparent index
    bool Interlace = false;
};

// A GIF of these frames on a screen of sw x sh with a global colour table (padded to a power of
// two) and that background index, written by giflib; false when it failed.
bool WriteGif(const QString& path, int sw, int sh, std::vector<QRgb> colours, int background,
              const std::vector<GifFrame>& frames);
