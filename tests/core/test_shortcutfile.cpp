// The shortcut file: pairs in command order, reading by name without regard to case, clashes.
#include "VXConst.h"
#include "VXShortcutFile.h"
#include "VXTextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QList<TVXShortcutEntry> Commands() {
    return {{QStringLiteral("Act_file_New"), 0},
            {QStringLiteral("Act_frame_Rename"), 0},
            {QStringLiteral("Act_item_PosL"), 0x4025},
            {QStringLiteral("Act_find_FindItem"), 0x4046},
            {QStringLiteral("Act_find_FindFile"), 0x6046}};
}

// The pairs of a file made of these lines.
QList<TVXIniPairs::TPair> Pairs(const QStringList& lines) {
    TVXIniPairs file;
    file.LoadFromText(lines.join(QStringLiteral("\r\n")));
    return file.Pairs();
}

TEST(ShortcutFile, PairsInCommandOrderAndWrittenAsUtf8WithCrLf) {
    const QStringList expected = {"Act_file_New=", "Act_frame_Rename=", "Act_item_PosL=Ctrl+Left",
                                  "Act_find_FindItem=Ctrl+F", "Act_find_FindFile=Shift+Ctrl+F"};
    EXPECT_EQ(ShortcutFilePairs(Commands()).ToText(),
              expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Shortcut.ini"));
    ASSERT_TRUE(SaveShortcutFile(path, Commands()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");

    // Written and read again, nothing changes.
    QList<TVXShortcutEntry> changed = Commands();
    for (auto& c : changed)
        c.ShortCut = 0x0041;
    ASSERT_TRUE(LoadShortcutFile(path, changed));
    for (qsizetype i = 0; i < changed.size(); ++i)
        EXPECT_EQ(changed[i].ShortCut, Commands()[i].ShortCut) << i;

    EXPECT_FALSE(
        SaveShortcutFile(dir.filePath(QStringLiteral("no/such/folder/x.ini")), Commands()));
    EXPECT_FALSE(LoadShortcutFile(dir.filePath(QStringLiteral("missing.ini")), changed));
}

TEST(ShortcutFile, ApplyingPairs) {
    const struct {
        QStringList Lines;
        int Command; // index into Commands()
        TVXShortCut Expected;
    } cases[] = {
        {{"Act_frame_Rename=F2"}, 1, 0x0071},
        {{"act_FRAME_rename=F2"}, 1, 0x0071}, // names without regard to case
        {{"Act_frame_Rename =F2"}, 1, 0},     // a blank before "=" names no command: skipped
        {{"Act_item_PosL=Left"}, 2, 0x0025},
        {{"Act_item_PosL="}, 2, 0},           // an empty value clears the shortcut
        {{"Act_item_PosL=Ctrl+Nokey"}, 2, 0}, // so do an unknown key,
        {{"Act_item_PosL=Ctrl+"}, 2, 0},      // a missing one
        {{"Act_item_PosL=Left "}, 2, 0},      // and a blank after the key
        {{"Act_find_FindItem=ctrl+shift+g"}, 3, 0x6047},
        {{"Act_item_PosL=F3", "Act_item_PosL=F4"}, 2, 0x0073},   // the last line wins,
        {{"Act_item_PosL=F3", "Act_item_PosL=Bad"}, 2, 0},       // also when it is bad
        {{"NoSuchCommand=F2", "no pair", "", "   "}, 2, 0x4025}, // other lines change nothing
    };
    for (const auto& c : cases) {
        QList<TVXShortcutEntry> commands = Commands();
        ApplyShortcutPairs(Pairs(c.Lines), commands);
        EXPECT_EQ(commands[c.Command].ShortCut, c.Expected) << c.Lines.join('|').toStdString();
        // Commands that no line names keep what they had.
        for (qsizetype i = 0; i < commands.size(); ++i)
            if (i != c.Command) {
                EXPECT_EQ(commands[i].ShortCut, Commands()[i].ShortCut);
            }
    }
}

TEST(ShortcutFile, AShortcutOfSeveralCommandsStaysWithTheFirst) {
    QList<TVXShortcutEntry> commands = Commands();
    // Two commands named on one key, and a command given the default key of a later one.
    ApplyShortcutPairs(
        Pairs({"Act_find_FindFile=F2", "Act_frame_Rename=F2", "Act_file_New=Ctrl+F"}), commands);
    EXPECT_EQ(commands[0].ShortCut, 0x4046); // Act_file_New comes before Act_find_FindItem
    EXPECT_EQ(commands[1].ShortCut, 0x0071);
    EXPECT_EQ(commands[2].ShortCut, 0x4025);
    EXPECT_EQ(commands[3].ShortCut, 0);
    EXPECT_EQ(commands[4].ShortCut, 0);

    // A file of many lines naming no command changes nothing else, quickly.
    commands = Commands();
    QStringList lines(10000, QString(1000, u'x') + QStringLiteral("=F2"));
    lines.append(QStringLiteral("Act_file_New=F5"));
    ApplyShortcutPairs(Pairs(lines), commands);
    EXPECT_EQ(commands[0].ShortCut, 0x0074);
    EXPECT_EQ(commands[1].ShortCut, 0);
}

TEST(ShortcutFile, ReadsCodePage932) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Shortcut.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(EncodeCp932(QStringLiteral("コメント=1\r\nAct_frame_Rename=F2\r\n")));
    }
    QList<TVXShortcutEntry> commands = Commands();
    ASSERT_TRUE(LoadShortcutFile(path, commands));
    EXPECT_EQ(commands[1].ShortCut, 0x0071);
}

} // namespace
