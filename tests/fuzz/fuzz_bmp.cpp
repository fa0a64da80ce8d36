// The BMP decoder on any bytes: a bitmap comes out opaque, with its transparent colour.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TVXDecoded out;
    if (VXFuzzDecode(data, size, VXDecodeBmp, out)) {
        VXFuzzCheck(out.Kind == pkBitmap && out.Image.format() == QImage::Format_RGB32,
                    "a bitmap that is not RGB32");
        VXFuzzCheck(out.TrColor & VXBitmapColorFlag, "a bitmap colour without its flag");
    }
    return 0;
}
