// The PNG fast path on any bytes, inflating whole and in bands. Where both decode, the pictures
// are the same, and the same as libpng's where libpng decodes too; asked for the premultiplied
// picture alone, it accepts the same files and gives that picture; asked for the first rows
// alone, it gives the picture's top. With VX_FUZZ_STRICT set (scripts/fuzz sets it for every
// run), the three must also agree on which files they accept.
#include "FuzzSupport.h"
#include "VXPixelBuffers.h"
#include "VXPngFast.h"

#include <cstdlib>

namespace {

bool Decode(const uint8_t* data, size_t size, TVXPngInflate how, TVXDecoded& out) {
    QFile file;
    if (!VXFuzzOpen(file, data, size) || !VXDecodePngFast(file, out, how)) return false;
    VXFuzzCheck(!out.Image.isNull() && VXSizeAllowed(out.Image.width(), out.Image.height()),
                "the fast path succeeded without a picture within the limits");
    return true;
}

// The same file decoded for its premultiplied picture alone: accepted alike, and that picture
// (or the opaque one) as the whole decode gives it.
void CheckPremultipliedAlone(const uint8_t* data, size_t size, bool ok, const TVXDecoded& whole) {
    QFile file;
    TVXDecoded alone;
    alone.PremultipliedOnly = true;
    const bool okAlone =
        VXFuzzOpen(file, data, size) && VXDecodePngFast(file, alone, TVXPngInflate::Whole);
    VXFuzzCheck(okAlone == ok, "premultiplied alone accepts different files");
    if (!ok || !okAlone) return;
    if (whole.Premultiplied.isNull())
        VXFuzzCheck(alone.Image == whole.Image && alone.Premultiplied.isNull(),
                    "premultiplied alone differs on an opaque picture");
    else
        VXFuzzCheck(alone.Image.isNull() && alone.Premultiplied == whole.Premultiplied,
                    "premultiplied alone differs from the premultiplied picture");
    // While buffers are reused, the rows are undone in place in the picture's buffer: the same
    // picture, also from a buffer another picture left.
    const TVXBufferReuse reuse(64 << 20);
    for (int round = 0; round < 2; ++round) {
        QFile again;
        TVXDecoded inPlace;
        inPlace.PremultipliedOnly = true;
        const bool okInPlace =
            VXFuzzOpen(again, data, size) && VXDecodePngFast(again, inPlace, TVXPngInflate::Whole);
        VXFuzzCheck(okInPlace && inPlace.Image == alone.Image &&
                        inPlace.Premultiplied == alone.Premultiplied,
                    "premultiplied alone differs when undone in place");
    }
}

// The first half of the rows alone, a band at a time: what it decodes is the whole picture's
// top, and a file decoded whole gives its top.
void CheckFirstRows(const uint8_t* data, size_t size, bool ok, const TVXDecoded& whole) {
    if (!ok || whole.Image.height() < 2) return;
    QFile file;
    TVXDecoded part;
    const int rows = whole.Image.height() / 2;
    part.Rows = rows; // a request: the decoder fills part anew
    const bool okPart =
        VXFuzzOpen(file, data, size) && VXDecodePngFast(file, part, TVXPngInflate::Banded);
    VXFuzzCheck(okPart, "the first rows of a picture decoded whole fail alone");
    if (!okPart) return;
    const QImage top = whole.Image.copy(0, 0, whole.Image.width(), rows);
    VXFuzzCheck(part.Image.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                    top.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                "the first rows alone differ from the whole picture's");
}

bool Same(const TVXDecoded& a, const TVXDecoded& b) {
    return a.Image == b.Image && a.HasAlpha == b.HasAlpha && a.Transparent == b.Transparent &&
           a.TrColor == b.TrColor;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool strict = std::getenv("VX_FUZZ_STRICT") != nullptr;
    TVXDecoded whole, banded, lib;
    const bool okWhole = Decode(data, size, TVXPngInflate::Whole, whole);
    const bool okBanded = Decode(data, size, TVXPngInflate::Banded, banded);
    if (okWhole && okBanded) VXFuzzCheck(Same(whole, banded), "whole and banded pictures differ");
    CheckPremultipliedAlone(data, size, okWhole, whole);
    CheckFirstRows(data, size, okWhole, whole);
    if (!okWhole && !okBanded && !strict) return 0;
    const bool okLib = VXFuzzDecode(data, size, VXDecodePngLib, lib);
    if (okLib && okWhole) VXFuzzCheck(Same(whole, lib), "fast path and libpng pictures differ");
    if (okLib && okBanded) VXFuzzCheck(Same(banded, lib), "banded and libpng pictures differ");
    if (strict) {
        VXFuzzCheck(okWhole == okBanded, "whole and banded inflating accept different files");
        // The fast path may hand any file to libpng; what it accepts, libpng must accept too.
        VXFuzzCheck(!okWhole || okLib, "the fast path accepts a file that libpng refuses");
    }
    return 0;
}
