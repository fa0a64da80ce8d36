#pragma once
// Project files (".kvt"): INI-form text with the sections "KVT", "Frame_n" and "Item_m".
#include "FileUtilsW.h" // IsProjectPath
#include "VXPicture.h"

#include <QString>
#include <QStringList>

#include <vector>

class TVXFrames;
class TVXIniFile;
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
    // The folder that relative names are taken from; empty: the file's own (a copy kept
    // elsewhere gives its project's).
    QString NameDir;
};

// Adds the frames and items of the file to the frame set, which the caller has emptied. A missing
// file adds nothing; a file that exists but cannot be read throws EVXError as
// CheckProjectReadable does, before anything is added. An item whose "Frame" names no frame is
// left out and reported in the result, and so is a visible item whose picture is of a kind that
// is never decoded here (metafiles); every other item is read. Each kind of fault gives one
// error text: its first item's, with how many more items had it.
// Damaged bytes in a UTF-8 file and values cut to VXMaxIniValueChars add one warning each.
QStringList ReadProjectFile(TVXFrames& frames, const QString& path,
                            const TVXReadOptions& options = {});

// Largest project file read.
inline constexpr qint64 VXMaxProjectFileBytes = qint64(512) << 20;

// An item's "Name" as a path: a relative one is taken from the project file's folder, not from
// the working folder, so that a project opens the same from anywhere.
QString VXResolveItemName(const QString& name, const QString& projectDir);

// Throws EVXError naming the file and the reason when it exists but cannot be read (no
// permission, no regular file, over VXMaxProjectFileBytes); a missing file is no error, it opens
// as an empty project.
void CheckProjectReadable(const QString& path);

// Loads the picture of a deferred item and applies its saved transparency, leaving the item as
// the reader would have. Touches that item only, so different items may load on different threads.
void LoadDeferredItem(const TVXDeferredLoad& load);

// Writes the frame set, updating an existing file's content so that sections this save does not
// write stay. Throws EVXError when the file cannot be written.
void WriteProjectFile(const TVXFrames& frames, const QString& path);
// Writes the sections of the frame set into the content (the part WriteProjectFile updates).
// A name read as relative stays relative while it still names the item's file from dir; with no
// dir (a copy kept elsewhere) every name is written whole.
void WriteProjectIni(TVXIniFile& ini, const TVXFrames& frames, const QString& dir = QString());
