/*
 * Holds the pairs as one flat list in file order. Loading turns bytes into text and text into
 * pairs, saving goes the opposite way, and access by name runs through the linear search in Find.
 */
#include "VXIniPairs.h"

#include "VXIniFile.h"
#include "VXTextFile.h"

bool TVXIniPairs::LoadFromFile(const QString& path, qint64 maxBytes) {
    FPairs.clear();
    QByteArray bytes;
    if (!ReadFileBytes(path, bytes, maxBytes)) return false;
    LoadFromText(DecodeIniText(bytes));
    return true;
}

void TVXIniPairs::LoadFromText(const QString& text) {
    FPairs.clear();
    for (const QString& line : SplitTextLines(text)) {
        const qsizetype eq = line.indexOf(u'=');
        // "a=b=c" gives the name "a" and the value "b=c"; "=x" gives an empty name.
        if (eq >= 0) FPairs.append({line.left(eq), line.mid(eq + 1)});
    }
}

QString TVXIniPairs::ToText() const {
    QString out;
    for (const TPair& p : FPairs) {
        out += IniOneLine(p.Name);
        out += u'=';
        out += IniOneLine(p.Value);
        out += u"\r\n";
    }
    return out;
}

bool TVXIniPairs::SaveToFile(const QString& path) const {
    return WriteFileBytes(path, EncodeIniText(ToText()));
}

const TVXIniPairs::TPair* TVXIniPairs::Find(const QString& name) const {
    for (const TPair& p : FPairs)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

QString TVXIniPairs::ReadString(const QString& name, const QString& def) const {
    const TPair* p = Find(name);
    return p ? p->Value : def;
}

int TVXIniPairs::ReadInteger(const QString& name, int def) const {
    const TPair* p = Find(name);
    int value = 0;
    return p && TryParseIniInt32(p->Value, value) ? value : def;
}

void TVXIniPairs::WriteString(const QString& name, const QString& value) {
    // The pointer becomes an index first, because the non-const access may detach the shared list
    // and move its pairs.
    if (const TPair* p = Find(name))
        FPairs[p - FPairs.constData()].Value = value;
    else
        FPairs.append({name, value});
}

void TVXIniPairs::WriteInteger(const QString& name, qint64 value) {
    // A value beyond 32 bits is stored whole, but ReadInteger then gives its default: 3000000000
    // does not fit an int.
    WriteString(name, QString::number(value));
}
