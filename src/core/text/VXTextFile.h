#pragma once
// Text files: the INI-form files (UTF-8 written, UTF-8 or code page 932 read) and the UTF-16
// files with a byte-order mark (read with byte-order detection).
#include <QByteArray>
#include <QString>
#include <QStringList>

// Bytes of an INI-form file to text: UTF-8 when the file starts with the UTF-8 mark or is valid
// UTF-8, otherwise code page 932. Never fails; undecodable bytes become U+FFFD.
QString DecodeIniText(const QByteArray& bytes);
// Text to UTF-8 bytes without a mark.
QByteArray EncodeIniText(const QString& text);

// Code page 932 in both directions (glibc iconv). Unmappable characters become "?"; bytes that
// are no code page 932 character become U+FFFD, one per byte, and decoding carries on.
QString DecodeCp932(const QByteArray& bytes);
QByteArray EncodeCp932(const QString& text);

// Bytes with any byte-order mark (FF FE, FE FF, EF BB BF) or none (then as DecodeIniText).
// A UTF-16 text with an odd number of bytes ends in U+FFFD.
QString DecodeBomText(const QByteArray& bytes);

// Splits at CR LF, CR or LF; a final line end does not give an empty last line.
QStringList SplitTextLines(const QString& text);

// Largest text file read whole (INI-form files among them).
inline constexpr qint64 VXMaxTextFileBytes = qint64(1) << 30;

// Whole-file helpers. Reading returns false when the file cannot be opened or is larger than
// maxBytes; writing returns false when the file cannot be written (nothing is thrown) and then
// leaves any existing file as it was. Lines are written ended by CR LF.
bool ReadFileBytes(const QString& path, QByteArray& bytes, qint64 maxBytes = VXMaxTextFileBytes);
bool WriteFileBytes(const QString& path, const QByteArray& bytes);
bool ReadIniTextLines(const QString& path, QStringList& lines);
bool WriteIniTextLines(const QString& path, const QStringList& lines);
bool ReadUtf16Lines(const QString& path, QStringList& lines);
bool WriteUtf16Lines(const QString& path, const QStringList& lines);
