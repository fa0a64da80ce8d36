// The project reader on any bytes, then the writer: what was read is saved and must read back
// the same (pictures are not loaded; their decoders have targets of their own).
#include "FuzzSupport.h"
#include "VXError.h"
#include "VXPicItems.h"
#include "VXProject.h"

#include <vector>

namespace {

void Read(TVXFrames& frames, const QString& path) {
    std::vector<TVXDeferredLoad> deferred;
    TVXReadOptions options;
    options.Deferred = &deferred;
    ReadProjectFile(frames, path, options);
}

bool SameItem(const TVXItem& a, const TVXItem& b) {
    return a.Path == b.Path && a.Visible == b.Visible && a.Trans == b.Trans &&
           a.TrColor == b.TrColor && a.PosX == b.PosX && a.PosY == b.PosY && a.Memo1 == b.Memo1 &&
           a.Memo2 == b.Memo2 && a.Memo3 == b.Memo3;
}

bool SameFrames(const TVXFrames& a, const TVXFrames& b) {
    if (a.Count() != b.Count()) return false;
    for (qsizetype i = 0; i < a.Count(); ++i) {
        const TVXList& x = *a.Frames(i);
        const TVXList& y = *b.Frames(i);
        if (x.Name != y.Name || x.Visible != y.Visible || x.Count() != y.Count()) return false;
        for (qsizetype j = 0; j < x.Count(); ++j)
            if (!SameItem(*x.Items(j), *y.Items(j))) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString in = VXFuzzWrite("in.kvt", data, size);
    const QString out = VXFuzzWrite("out.kvt", nullptr, 0);
    QFile::remove(out); // a fresh file: nothing of an older one stays
    try {
        TVXFrames first;
        Read(first, in);
        WriteProjectFile(first, out);
        TVXFrames second;
        Read(second, out);
        VXFuzzCheck(SameFrames(first, second), "a saved project reads back different");
    } catch (const EVXError&) {
        VXFuzzCheck(false, "a project read from a file cannot be saved");
    }
    return 0;
}
