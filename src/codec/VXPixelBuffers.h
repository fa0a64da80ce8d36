#pragma once
// Pixel buffers for decoded pictures, and large scratch blocks of the decoders.
#include <QImage>

#include <cstddef>
#include <memory>

// A new, uninitialised image for decoded pixels; null when memory runs out.
QImage VXNewImage(int width, int height, QImage::Format format);
// Two such images of one size (a picture and its premultiplied copy), possibly in one buffer;
// false, with both null, when memory runs out.
bool VXNewImagePair(int width, int height, QImage::Format first, QImage::Format second, QImage& a,
                    QImage& b);
// True when b is the second image of a pair that VXNewImagePair made in one buffer with a:
// letting go of a alone then frees nothing.
bool VXSharesBuffer(const QImage& a, const QImage& b);

// A new, uninitialised block of memory for a buffer written once from start to end; null when
// memory runs out. Large blocks come in huge pages where the system grants them on request.
struct TVXFreeBlock {
    void operator()(uchar* p) const;
};
using TVXBlock = std::unique_ptr<uchar[], TVXFreeBlock>;
TVXBlock VXNewBlock(size_t bytes);

// First thing in a program's main, before any thread: the main heap's next blocks come in huge
// pages where the system grants them on request. Does nothing elsewhere.
void VXHeapOnHugePages();
