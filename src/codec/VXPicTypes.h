#pragma once
// Types shared by the decoders and the picture layer above them.
#include <QtGlobal>

// Colours are 32-bit values in the layout 0x00BBGGRR; bitmaps report theirs with 0x02000000.
using TVXColor = qint32;
inline constexpr TVXColor VXBitmapColorFlag = 0x02000000;

enum TVXPicKind : quint8 { pkNone = 0, pkBitmap = 1, pkJpeg = 2, pkGif = 3, pkPng = 4 };

// Largest picture the decoders accept: a side over this, or more pixels in all, fails the load.
inline constexpr int VXMaxPictureSide = 16384;
#ifdef VX_FUZZ_MAX_PIXELS // fuzzing builds: smaller pictures, faster runs
inline constexpr qint64 VXMaxPicturePixels = VX_FUZZ_MAX_PIXELS;
#else
inline constexpr qint64 VXMaxPicturePixels = qint64(1) << 28;
#endif

inline constexpr bool VXSizeAllowed(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= VXMaxPictureSide && height <= VXMaxPictureSide &&
           width * height <= VXMaxPicturePixels;
}
