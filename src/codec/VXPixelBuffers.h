#pragma once
// Pixel buffers for decoded pictures, and large scratch blocks of the decoders.
#include <QImage>

#include <cstddef>
#include <memory>

// A new, uninitialised image for decoded pixels; null when memory runs out. With before and
// after, that many bytes of the same buffer lie before its first and after its last row, for a
// decoder that works in place there.
QImage VXNewImage(int width, int height, QImage::Format format, size_t before = 0,
                  size_t after = 0);
// Two such images of one size (a picture and its premultiplied copy), possibly in one buffer;
// false, with both null, when memory runs out.
bool VXNewImagePair(int width, int height, QImage::Format first, QImage::Format second, QImage& a,
                    QImage& b);
// True when b is the second image of a pair that VXNewImagePair made in one buffer with a:
// letting go of a alone then frees nothing.
bool VXSharesBuffer(const QImage& a, const QImage& b);

// While one lives, the buffers of large pictures that are let go (up to `bytes` of them) are
// kept and handed to the next pictures of about their size: an export that decodes and frees
// one picture after another then faults in the memory of the pictures in flight once, and its
// peak does not grow with the pictures. Kept buffers are freed when the last one ends; pictures
// still held free theirs as ever. Safe from any thread.
class TVXBufferReuse {
public:
    explicit TVXBufferReuse(size_t bytes);
    ~TVXBufferReuse();
    TVXBufferReuse(const TVXBufferReuse&) = delete;
    TVXBufferReuse& operator=(const TVXBufferReuse&) = delete;
};

// True while a TVXBufferReuse lives: a decoder may then take a picture buffer a little larger
// than its picture to work in place, rather than a scratch buffer of its own beside it.
bool VXReusingBuffers();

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
