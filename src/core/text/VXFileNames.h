#pragma once
// File names as the file system holds them (bytes) and as text. Names that are valid UTF-8 are
// plain text both ways. A name that is not (Shift-JIS from an old archive, say) keeps each byte
// that UTF-8 cannot read as a lone low surrogate U+DC80..U+DCFF, so that the text still names
// the file; such text is for file operations only, and is shown with U+FFFD in its place.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Bytes of a name or path to text; valid UTF-8 is its characters, a leading U+FEFF too.
QString VXDecodeName(QByteArrayView bytes);
// Text back to the bytes it was decoded from (UTF-8 for text without escaped bytes).
QByteArray VXEncodeName(const QString& name);
// True when the text holds escaped bytes: it names a file but is no text a project may store.
bool VXHasEscapedBytes(const QString& name);
// The text as it is shown: each escaped byte as U+FFFD.
QString VXDisplayName(const QString& name);

#ifdef Q_OS_UNIX
struct stat;
// stat() and access() on the name's own bytes (links followed); 0 on success, as the calls.
int VXStatName(const QString& path, struct stat* st);
int VXAccessName(const QString& path, int mode);
#endif
