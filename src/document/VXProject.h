#pragma once
// Project files (".kvt"): INI-form text with the sections "KVT", "Frame_n" and "Item_m".
#include <QString>
#include <QStringList>

class TVXFrames;

// Adds the frames and items of the file to the frame set, which the caller has emptied. A missing
// file adds nothing. An item whose "Frame" names no frame is left out and reported in the result
// (one error text per such item); every other item is read.
QStringList ReadProjectFile(TVXFrames& frames, const QString& path);

// Writes the frame set, updating an existing file's content so that sections this save does not
// write stay. Throws EVXError when the file cannot be written.
void WriteProjectFile(const TVXFrames& frames, const QString& path);

// True when the path's extension, lower-cased, is ".kvt".
bool IsProjectPath(const QString& path);
