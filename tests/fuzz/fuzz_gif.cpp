// The GIF decoder on any bytes.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TVXDecoded out;
    VXFuzzDecode(data, size, VXDecodeGif, out);
    return 0;
}
