// The settings readers on any bytes, one file read as each: the shortcut file, the command file,
// a history (UTF-16 lines) and the layout file. What each promises is checked: one key starts
// one command, a macro's value never adds a word to a command, what is written reads back the
// same, and the readers that keep only the first entries agree with the whole-file readers they
// stand for. One target for them all, so that CI's fuzzing time grows by one run.
#include "FuzzSupport.h"
#include "VXCommandFile.h"
#include "VXHistoryFile.h"
#include "VXIniFile.h"
#include "VXLayoutFile.h"
#include "VXShortcutFile.h"
#include "VXTextFile.h"

#include <QSet>

namespace {

QList<TVXShortcutEntry> Commands() {
    return {{QStringLiteral("Act_find_FindFile"), 0},
            {QStringLiteral("Act_File_Open"), TVXShortCut(scCtrl | 'O')},
            {QStringLiteral("Act_File_Save"), TVXShortCut(scCtrl | 'S')},
            {QStringLiteral("Act_Edit_Cut"), TVXShortCut(scCtrl | 'X')},
            {QStringLiteral("Act_View_Zoom"), 0}};
}

void Shortcuts(const QString& in) {
    QList<TVXShortcutEntry> read = Commands();
    if (!LoadShortcutFile(in, read)) return;
    QSet<TVXShortCut> held;
    for (const TVXShortcutEntry& e : read)
        if (e.ShortCut != 0) {
            VXFuzzCheck(!held.contains(e.ShortCut), "two commands hold one shortcut");
            held.insert(e.ShortCut);
        }
    const QString out = VXFuzzWrite("Shortcut-out.ini", nullptr, 0);
    VXFuzzCheck(SaveShortcutFile(out, read), "the shortcut file cannot be written");
    QList<TVXShortcutEntry> again = Commands();
    VXFuzzCheck(LoadShortcutFile(out, again), "a written shortcut file cannot be read");
    for (qsizetype i = 0; i < read.size(); ++i)
        VXFuzzCheck(again[i].ShortCut == read[i].ShortCut, "shortcuts read back different");
}

void CommandFile(const QString& in) {
    // Values full of what a shell or the splitter would take apart.
    TVXCommandMacros plain{QStringLiteral("/opt/x/"), QStringLiteral("f"), QStringLiteral("p")};
    TVXCommandMacros wild{QStringLiteral("/opt/my dir/\"q\"/"), QStringLiteral("a b;\"c\" |d"),
                          QStringLiteral("$(EXEDIR) \"\"\" `x` 'y'")};
    for (const TVXCommandEntry& e : ReadCommandFile(in)) {
        const TVXCommandLine a = SplitCommandText(e.Command, plain);
        const TVXCommandLine b = SplitCommandText(e.Command, wild);
        VXFuzzCheck(a.Arguments.size() == b.Arguments.size() &&
                        a.Program.isEmpty() == b.Program.isEmpty(),
                    "a macro's value changed the words of a command");
        VXCommandOpenUrl(ExpandMacros(e.Command, wild));
    }
}

void History(const QString& in) {
    QStringList lines;
    if (!ReadUtf16Lines(in, lines)) return;
    const QString out = VXFuzzWrite("history-out.txt", nullptr, 0);
    VXFuzzCheck(WriteUtf16Lines(out, lines), "a history cannot be written");
    QStringList again;
    VXFuzzCheck(ReadUtf16Lines(out, again) && again == lines, "a history reads back different");
}

void Layout(const QString& in) {
    TVXLayoutData start;
    start.HeadFrame = {{QStringLiteral("Name"), 100}, {QStringLiteral("Visible"), 40}};
    start.HeadItem = {{QStringLiteral("Path"), 200}, {QString(), 10}};
    TVXLayoutData read = start;
    if (!ReadLayoutFile(in, read)) return;
    const QString out = VXFuzzWrite("Layout-out.ini", nullptr, 0);
    VXFuzzCheck(WriteLayoutFile(out, read), "the layout file cannot be written");
    TVXLayoutData again = start;
    VXFuzzCheck(ReadLayoutFile(out, again) && again == read, "a layout reads back different");
}

// The readers that keep only the first entries, against the whole-file readers.
void KeptEntries(const QString& path, const QByteArray& bytes) {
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString in = VXFuzzWrite("in.ini", data, size);
    Shortcuts(in);
    CommandFile(in);
    History(in);
    Layout(in);
    KeptEntries(in, QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
