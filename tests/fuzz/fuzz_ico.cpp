// The ICO decoder on any bytes.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TVXDecoded out;
    VXFuzzDecode(data, size, VXDecodeIco, out);
    return 0;
}
