// The readers of the command file and the histories on any bytes, against the whole-file
// readers they stand for: the same entries, the same lines, only fewer held.
#include "FuzzSupport.h"
#include "VXCommandFile.h"
#include "VXHistoryFile.h"
#include "VXIniFile.h"
#include "VXTextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = VXFuzzWrite("settings.txt", data, size);
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    // A small keep, so that short inputs reach the cut.
    constexpr qsizetype Keep = 3;
    qint64 leftOut = 0;
    const QList<TVXCommandEntry> entries = ReadCommandFile(path, &leftOut, Keep);
    TVXIniFile ini;
    VXFuzzCheck(ini.LoadFromFile(path), "the INI layer refused a small file");
    const QStringList names = ini.SectionNames();
    VXFuzzCheck(entries.size() == std::min(names.size(), Keep), "another number of entries");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        VXFuzzCheck(entries[i].Caption == names[i], "another caption");
        VXFuzzCheck(entries[i].Command ==
                        ini.ReadString(names[i], QStringLiteral("path"), QString()),
                    "another command");
    }
    VXFuzzCheck((leftOut > 0) == (names.size() > Keep), "sections left out without a word");

    QStringList lines;
    VXFuzzCheck(ReadHistoryFile(path, lines, VXMaxTextFileBytes, Keep), "a history refused");
    QStringList whole = SplitTextLines(DecodeBomText(bytes));
    whole.removeIf([](const QString& l) { return l.size() > VXMaxHistoryEntryChars; });
    VXFuzzCheck(lines == whole.mid(0, Keep), "other history lines");
    return 0;
}
