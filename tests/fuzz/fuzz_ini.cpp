// The INI layer on any bytes: parsed, queried, written out; the written text parses back to
// the same text.
#include "FuzzSupport.h"
#include "VXIniFile.h"
#include "VXTextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    TVXIniFile ini;
    ini.LoadFromText(DecodeIniText(bytes));
    const QStringList sections = ini.SectionNames();
    for (const QString& section : sections) {
        VXFuzzCheck(ini.SectionExists(section), "a listed section does not exist");
        for (const QString& key : ini.KeyNames(section)) {
            VXFuzzCheck(ini.ValueExists(section, key), "a listed key does not exist");
            const QString value = ini.ReadString(section, key, QString());
            ini.ReadText(section, key, QString());
            ini.ReadInt64(section, key, 0);
            ini.ReadBool(section, key, false);
            qint64 v = 0;
            TryParseIniInt(value, v);
        }
    }
    const QString text = ini.ToText();
    TVXIniFile again;
    again.LoadFromText(text);
    VXFuzzCheck(again.ToText() == text, "written text parses back to a different text");
    if (!sections.isEmpty()) {
        // Writing into what was read: a value with line breaks stays one line.
        ini.WriteString(sections.first(), QStringLiteral("k"), QStringLiteral("a\r\nb"));
        ini.EraseSection(sections.last());
        again.LoadFromText(ini.ToText());
        VXFuzzCheck(again.SectionNames().size() <= sections.size(), "a write added sections");
    }
    return 0;
}
