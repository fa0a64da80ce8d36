#pragma once
// The INI layer shared by the project file, the layout file, the command file and the image
// view geometry. Sections and keys match without regard to case; the last occurrence wins.
// Reading and writing take time linear in the size of the content.
#include <QString>
#include <QStringList>

#include <memory>

class TVXIniFile {
public:
    TVXIniFile();
    ~TVXIniFile();
    TVXIniFile(const TVXIniFile&) = delete;
    TVXIniFile& operator=(const TVXIniFile&) = delete;

    // Replaces the content by the file's (a missing or unreadable file gives an empty content).
    bool LoadFromFile(const QString& path);
    void LoadFromText(const QString& text);
    // Writes the whole content (UTF-8, CR LF). Returns false when the file cannot be written.
    bool SaveToFile(const QString& path) const;
    QString ToText() const;
    void Clear();

    QStringList SectionNames() const; // in file order, each name once, as first written
    QStringList KeyNames(const QString& section) const;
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
    std::unique_ptr<TData> D;
};

// Integers: decimal, or hexadecimal with "$", "0x" or "0X". False when the text is none of these.
bool TryParseIniInt(const QString& text, qint64& value);
// Removes one double quote at each end when the text has at least two characters and both ends
// are double quotes.
QString StripQuotes(const QString& s);
// Replaces every occurrence of f in s by r, left to right; the inserted text is never searched.
QString ReplaceText(const QString& s, const QString& f, const QString& r);
