#pragma once
// Scaling down by area: every output pixel is the mean of the source pixels it covers, each in
// the part that it covers, so that thin lines and edges keep their weight at any factor.
#include <QImage>

// Scales a premultiplied ARGB32 or RGB32 image to width x height (each at most the source's and
// at least 1) into out, which is reused when it already has that size and format. False when
// memory ran out.
bool VXBoxScale(const QImage& source, int width, int height, QImage& out);
