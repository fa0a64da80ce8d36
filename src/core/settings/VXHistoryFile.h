#pragma once
// The history files: the find dialog's three histories and the file browser's recent folders.
// One entry a line, the most recent first, written as UTF-16 with a byte-order mark; read with
// any byte-order mark, or with none as the INI-form files are (UTF-8 or code page 932).
// A history shows and keeps its newest entries only: a file of millions of lines costs no more
// memory than one of VXMaxHistoryEntries.
#include "VXTextFile.h"

#include <QString>
#include <QStringList>

// The most entries a history keeps; an entry added past them lets the oldest go.
inline constexpr qsizetype VXMaxHistoryEntries = 1000;
// The longest entry read back, in characters: as much as a text field takes.
inline constexpr qsizetype VXMaxHistoryEntryChars = 32767;

// The file's first `keep` lines (lines end at CR LF, CR or LF; a final line end gives no empty
// line), as SplitTextLines(DecodeBomText(...)) gives them, but never holding the file: a line
// longer than VXMaxHistoryEntryChars is passed over, and the lines after the kept ones are not
// held (a file without a byte-order mark is read through once to decide its encoding).
// False, with no lines, when the file cannot be read or is larger than maxBytes.
bool ReadHistoryFile(const QString& path, QStringList& lines, qint64 maxBytes = VXMaxTextFileBytes,
                     qsizetype keep = VXMaxHistoryEntries);
