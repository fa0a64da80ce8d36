#pragma once
// Helpers of the picture tests: fixture files, drawing onto a known canvas, pixels as rows.
#include "VXPicture.h"

#include <QByteArray>
#include <QImage>
#include <QString>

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
