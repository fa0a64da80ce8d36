#pragma once
// The INI layer shared by the project file, the layout file, the command file and the image
// view geometry. Sections and keys match without regard to case; the last occurrence wins.
// Reading and writing take time linear in the size of the content.
//
// Reading: every line is trimmed of blanks (characters up to U+0020); empty lines and lines
// starting with ";" are skipped; "[name]" opens a section (name trimmed); lines before the first
// section are ignored; other lines are key lines split at the first "=", key and value trimmed.
// A line without "=" stays in the section as it is but matches no key.
// A section name that occurs more than once is read from its last occurrence, and writes go
// there too; the earlier occurrences stay in their places, unread, and are written back as they
// were. A key that occurs more than once in a section keeps all its lines; reads and writes go
// to the last one.
// Writing: sections in order of creation, each "[name]", its lines in order of creation and an
// empty line; comments and lines before the first section are gone. Line breaks inside written
// names and values become blanks, so that no value can add lines to the file.
#include <QString>
#include <QStringList>

#include <memory>

// The longest name or value a read keeps, in characters; longer ones are cut.
inline constexpr qsizetype VXMaxIniValueChars = qsizetype(1) << 20;

// The reader's own rules, for readers of INI-like text of their own: blanks (characters up to
// U+0020) trimmed from both ends; a name or value cut to VXMaxIniValueChars (also when `cut`
// says the line was cut already), a quoted one staying quoted.
QStringView VXTrimIniBlanks(QStringView s);
QString VXCutIniValue(QStringView text, bool cut);

// What the last read met.
struct TVXIniReadNotes {
    // The first line (from 1) holding bytes that UTF-8 could not read, in a file read as UTF-8
    // all the same (they read as U+FFFD); 0 when there were none.
    qint64 DamagedLine = 0;
    // How many names and values were cut to VXMaxIniValueChars, and the first one's line.
    qint64 CutCount = 0;
    qint64 CutLine = 0;
    // The file was refused: held in memory, its lines would cost more than twice its size and
    // VXIniBudgetBytes.
    bool TooLarge = false;
};

// What reading a file may cost beyond twice the file's size.
inline constexpr qint64 VXIniBudgetBytes = qint64(256) << 20;

class TVXIniFile {
public:
    TVXIniFile();
    ~TVXIniFile();
    TVXIniFile(const TVXIniFile&) = delete;
    TVXIniFile& operator=(const TVXIniFile&) = delete;

    // Replaces the content by the file's. A missing, unreadable or too large file (over maxBytes)
    // or anything but a regular file gives an empty content and false, and so does a file whose
    // lines would cost more memory than twice its size and VXIniBudgetBytes (ReadNotes tells).
    // The file is read a block at a time, never held whole.
    bool LoadFromFile(const QString& path, qint64 maxBytes = qint64(1) << 30);
    void LoadFromText(const QString& text);
    // What the last LoadFromFile or LoadFromText met: damaged bytes, cut values.
    const TVXIniReadNotes& ReadNotes() const;
    // Writes the whole content (UTF-8, CR LF). Returns false when the file cannot be written;
    // the file is then left as it was.
    bool SaveToFile(const QString& path) const;
    QString ToText() const;
    void Clear();

    QStringList SectionNames() const; // in file order, each name once, as first written
    // Erases every occurrence of the section.
    QStringList KeyNames(const QString& section) const; // each key once, in order, as first written
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    void EraseSection(const QString& section);

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    QString ReadText(const QString& section, const QString& key, const QString& def) const;
    qint64 ReadInt64(const QString& section, const QString& key, qint64 def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteText(const QString& section, const QString& key, const QString& value); // quoted
    void WriteInteger(const QString& section, const QString& key, qint64 value);
    void WriteBool(const QString& section, const QString& key, bool value);

private:
    struct TData;
    class TLoader;
    std::unique_ptr<TData> D;
};

// Integers: decimal with an optional sign, or hexadecimal (no sign) with "$", "0x" or "0X";
// blanks around the number are allowed. False when the text is none of these or out of range.
// Hexadecimal gives the bit pattern: up to 16 digits for 64 bits, up to 0xFFFFFFFF for 32 bits
// ("0xFFFFFFFF" reads as -1), as the Windows readers do; decimal must fit the type.
bool TryParseIniInt(const QString& text, qint64& value);
bool TryParseIniInt32(const QString& text, int& value);
// The text with every line break (CR, LF) made a blank: a line break written inside a name or
// value would split its line and could forge sections and keys.
QString IniOneLine(const QString& s);
// Removes one double quote at each end when the text has at least two characters and both ends
// are double quotes.
QString StripQuotes(const QString& s);
// Replaces every occurrence of f in s by r, left to right; the inserted text is never searched.
// An empty f returns s unchanged.
QString ReplaceText(const QString& s, const QString& f, const QString& r);
