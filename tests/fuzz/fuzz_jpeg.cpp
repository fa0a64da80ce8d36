// The JPEG decoder on any bytes.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TVXDecoded out;
    VXFuzzDecode(data, size, VXDecodeJpeg, out);
    return 0;
}
