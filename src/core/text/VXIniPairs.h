#pragma once
// The INI layer's files without sections: plain name=value lines, as the image view's geometry
// file and the shortcut file hold them.
//
// Reading: lines end at CR LF, CR or LF; a line holding "=" is a pair split at its first "=",
// name and value taken exactly as they stand (no blanks removed); every other line, a section
// header such as "[Window]" among them, is skipped. Lookups by name ignore letter case and take
// the first pair of that name.
// Writing: one name=value line per pair, in order, each ended by CR LF, in UTF-8; line breaks
// inside names and values become blanks, so that no value can add lines to the file (a name
// holding "=" does not read back as written).
#include <QList>
#include <QString>

class TVXIniPairs {
public:
    struct TPair {
        QString Name;
        QString Value;
    };

    // Replaces the pairs by the file's. A missing, unreadable or larger file than maxBytes gives
    // no pairs and false. Such files hold a few dozen short lines: the default cap is far above
    // them and keeps the pairs of any file within a few tens of megabytes.
    bool LoadFromFile(const QString& path, qint64 maxBytes = qint64(1) << 20);
    void LoadFromText(const QString& text);
    // Writes every pair, replacing the file. False when it cannot be written; the file is then
    // left as it was.
    bool SaveToFile(const QString& path) const;
    QString ToText() const;

    // Every pair, in file order, repeated names included.
    const QList<TPair>& Pairs() const { return FPairs; }
    // The value of the first pair of that name, or def when there is none.
    QString ReadString(const QString& name, const QString& def) const;
    // That value as an integer (TryParseIniInt32), or def when there is none or it is no number.
    int ReadInteger(const QString& name, int def) const;
    // Sets the value of the first pair of that name, or appends a pair.
    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, qint64 value);

private:
    const TPair* Find(const QString& name) const;

    QList<TPair> FPairs;
};
