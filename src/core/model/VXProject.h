#pragma once
// Project files (".kvt"): INI-form text with the sections "KVT", "Frame_n" and "Item_m".
#include "FileUtilsW.h" // IsProjectPath
#include "VXPicture.h"

#include <QString>
#include <QStringList>

#include <vector>

class TVXFrames;
class TVXItem;

// A visible item whose picture the reader left unloaded, with the transparency saved for it.
struct TVXDeferredLoad {
    TVXItem* Item = nullptr;
    bool Trans = false;
    bool HasTrColor = false; // false: "TrColor" missing or unreadable, the picture's own applies
    TVXColor TrColor = 0;
};

struct TVXReadOptions {
    // When set, visible items are not loaded: they are left visible and unloaded and listed here
    // in file order, for LoadDeferredItem to load one at a time.
    std::vector<TVXDeferredLoad>* Deferred = nullptr;
};

// Adds the frames and items of the file to the frame set, which the caller has emptied. A missing
// file adds nothing. An item whose "Frame" names no frame is left out and reported in the result
// (one error text per such item); every other item is read.
QStringList ReadProjectFile(TVXFrames& frames, const QString& path,
                            const TVXReadOptions& options = {});

// Loads the picture of a deferred item and applies its saved transparency, leaving the item as
// the reader would have. Touches that item only, so different items may load on different threads.
void LoadDeferredItem(const TVXDeferredLoad& load);

// Writes the frame set, updating an existing file's content so that sections this save does not
// write stay. Throws EVXError when the file cannot be written.
void WriteProjectFile(const TVXFrames& frames, const QString& path);
