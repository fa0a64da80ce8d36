#pragma once
// Text files: the INI-form files (UTF-8 written, UTF-8 or code page 932 read) and the UTF-16
// files with a byte-order mark (read with byte-order detection).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;
class QSaveFile;

// Counts of a strict UTF-8 reading of bytes, given in one or more pieces that each end at a line
// break or the end (no sequence is cut between two pieces).
struct TVXUtf8Count {
    qint64 MultiByte = 0; // well-formed sequences of two to four bytes
    qint64 Bad = 0;       // damaged parts, each counted as a decoder marks it, with one U+FFFD
    qint64 FirstBad = -1; // offset of the first damaged part
    qint64 Scanned = 0;
    void Add(const char* data, qsizetype size);
    // Valid UTF-8, or UTF-8 with a few damaged bytes: more well-formed multi-byte sequences than
    // damaged parts. Code page 932 text has lead bytes that UTF-8 never reads, so that its
    // damaged parts far outnumber the sequences that happen to be well-formed UTF-8.
    bool ReadsAsUtf8() const { return Bad == 0 || MultiByte > Bad; }
};

// Turns bytes into text, as UTF-8 or as code page 932; bytes that are no character become
// U+FFFD and decoding carries on. Keeps its converter between calls.
class TVXTextDecoder {
public:
    explicit TVXTextDecoder(bool utf8);
    ~TVXTextDecoder();
    TVXTextDecoder(const TVXTextDecoder&) = delete;
    TVXTextDecoder& operator=(const TVXTextDecoder&) = delete;
    QString Decode(const char* data, qsizetype size);

private:
    bool FUtf8;
    void* FIconv = nullptr;
};

// Bytes of an INI-form file to text: UTF-8 when the file starts with the UTF-8 mark or reads as
// UTF-8 (TVXUtf8Count: one damaged byte does not turn the whole file into code page 932),
// otherwise code page 932. Never fails; undecodable bytes become U+FFFD. When UTF-8 was chosen
// over damaged bytes, damagedLine (1-based) gives the line of the first; otherwise it is 0.
QString DecodeIniText(const QByteArray& bytes, qint64* damagedLine = nullptr);
// The 1-based line (lines end at CR LF, CR or LF) holding the byte at offset.
qint64 VXLineOfOffset(const QByteArray& bytes, qint64 offset);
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

// Opens a file for reading, never blocking: anything but a regular file (a pipe, a device, a
// folder) is refused before a byte is read, and the opened descriptor is checked again, so that
// nothing swapped in between is read. False leaves the file closed; VXReadFailReason tells why.
bool VXOpenRegularFile(QFile& file, const QString& path);

// Finishes a QSaveFile opened for writing: flushes Qt's buffer, syncs it to the disk and renames
// it over the target, checking each step (a write that fit the buffer fails only here). On any
// failure, earlier ones included, the temporary file is removed, the target stays as it was, and
// the reason is kept for VXWriteFailReason.
bool VXCommitSaveFile(QSaveFile& file);

// Whole-file helpers. Reading returns false when the file cannot be opened, is no regular file or
// is larger than maxBytes; writing returns false when the file cannot be written (nothing is
// thrown) and then leaves any existing file as it was. Lines are written ended by CR LF.
bool ReadFileBytes(const QString& path, QByteArray& bytes, qint64 maxBytes = VXMaxTextFileBytes);

// Reads a regular file line by line (lines end at CR LF, CR or LF) through a buffer of its own,
// so that the file is never held whole. A line longer than the reader's limit is handed over
// cut to its first bytes, and the rest of it is skipped; the cut never splits a UTF-8
// character (up to three more bytes go), so that valid UTF-8 stays valid.
class TVXLineReader {
public:
    explicit TVXLineReader(qsizetype maxLineBytes);
    ~TVXLineReader();
    TVXLineReader(const TVXLineReader&) = delete;
    TVXLineReader& operator=(const TVXLineReader&) = delete;
    // False when the file cannot be opened, is no regular file or is larger than maxBytes.
    bool Open(const QString& path, qint64 maxBytes);
    // Back to the first line.
    bool Rewind();
    // The next line without its break, valid until the next call; cut tells that the line was
    // longer than the limit. False at the end and after a read error (Failed).
    bool Next(QByteArrayView& line, bool& cut);
    bool Failed() const { return FFailed; }

private:
    bool Fill();
    bool NextWhole(QByteArrayView& line, bool& cut);
    struct TImpl;
    std::unique_ptr<TImpl> F;
    qsizetype FMaxLine;
    bool FFailed = false;
};
bool WriteFileBytes(const QString& path, const QByteArray& bytes);

// Gives the heap's free memory back to the system: glibc keeps much of what a large read freed
// (160 of 670 MB after a refused project of 500 MB). Does nothing elsewhere. For after a read
// that held VXLargeReadBytes or more.
void VXGiveBackFreeMemory();
inline constexpr qint64 VXLargeReadBytes = qint64(64) << 20;
bool ReadIniTextLines(const QString& path, QStringList& lines);
bool WriteIniTextLines(const QString& path, const QStringList& lines);
bool ReadUtf16Lines(const QString& path, QStringList& lines);
bool WriteUtf16Lines(const QString& path, const QStringList& lines);
