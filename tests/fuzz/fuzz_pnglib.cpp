// PNG through libpng on any bytes.
#include "FuzzSupport.h"
#include "VXPngFast.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TVXDecoded out;
    VXFuzzDecode(data, size, VXDecodePngLib, out);
    return 0;
}
