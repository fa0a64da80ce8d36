// The shortcut file: pairs in command order, reading by name without regard to case, warnings.
#include "VXConst.h"
#include "VXShortcutFile.h"
#include "VXTextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString FileName = QStringLiteral("Setting\\Shortcut.ini");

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

    // Written and read again, nothing changes and nothing is reported.
    QList<TVXShortcutEntry> changed = Commands();
    for (auto& c : changed)
        c.ShortCut = 0x0041;
    QStringList warnings{"stale"};
    ASSERT_TRUE(LoadShortcutFile(path, changed, FileName, warnings));
    EXPECT_TRUE(warnings.isEmpty());
    for (qsizetype i = 0; i < changed.size(); ++i)
        EXPECT_EQ(changed[i].ShortCut, Commands()[i].ShortCut) << i;

    EXPECT_FALSE(
        SaveShortcutFile(dir.filePath(QStringLiteral("no/such/folder/x.ini")), Commands()));
    EXPECT_FALSE(
        LoadShortcutFile(dir.filePath(QStringLiteral("missing.ini")), changed, FileName, warnings));
}

TEST(ShortcutFile, ApplyingPairs) {
    const struct {
        QStringList Lines;
        int Command; // index into Commands()
        TVXShortCut Expected;
        int Warnings;
    } cases[] = {
        {{"Act_frame_Rename=F2"}, 1, 0x0071, 0},
        {{"act_FRAME_rename=F2"}, 1, 0x0071, 0}, // names without regard to case
        {{"Act_frame_Rename =F2"}, 1, 0, 1},     // a blank before "=" names no command
        {{"Act_item_PosL=Left"}, 2, 0x0025, 0},
        {{"Act_item_PosL="}, 2, 0, 0},                // an empty value clears the shortcut
        {{"Act_item_PosL=Ctrl+Nokey"}, 2, 0x4025, 1}, // unknown key: left as it was
        {{"Act_item_PosL=Ctrl+"}, 2, 0x4025, 1},
        {{"Act_find_FindItem=ctrl+shift+f"}, 3, 0x6046, 0},
        {{"Act_item_PosL=F3", "Act_item_PosL=F4"}, 2, 0x0073, 0}, // the last line wins
        {{"Act_item_PosL=F3", "Act_item_PosL=Bad"}, 2, 0x0072, 1},
        {{"NoSuchCommand=F2", "no pair", "", "   "}, 2, 0x4025, 1}, // lines without "=" are quiet
    };
    for (const auto& c : cases) {
        QList<TVXShortcutEntry> commands = Commands();
        const QStringList warnings = ApplyShortcutPairs(Pairs(c.Lines), commands, FileName);
        EXPECT_EQ(commands[c.Command].ShortCut, c.Expected) << c.Lines.join('|').toStdString();
        EXPECT_EQ(warnings.size(), c.Warnings) << c.Lines.join('|').toStdString();
        // Commands that no line names keep what they had.
        for (qsizetype i = 0; i < commands.size(); ++i)
            if (i != c.Command) EXPECT_EQ(commands[i].ShortCut, Commands()[i].ShortCut);
    }
}

TEST(ShortcutFile, WarningsNameTheFaultAndStayFew) {
    QList<TVXShortcutEntry> commands = Commands();
    QStringList warnings = ApplyShortcutPairs(
        Pairs({"Act_frame_Rename=F2", "Nope=F2", "Act_file_New=Ctrl+Nokey"}), commands, FileName);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0], QStringLiteral(R"(警告: Setting\Shortcut.ini: "Nope"という名前の)"
                                          R"(コマンドはありません。)"));
    EXPECT_EQ(warnings[1], QStringLiteral(R"(警告: Setting\Shortcut.ini: Act_file_Newの)"
                                          R"("Ctrl+Nokey"はショートカットとして読めません。)"));

    // A file of many bad lines gives a bounded number of warnings, and good lines still apply.
    QStringList lines(10000, QString(1000, u'x') + QStringLiteral("=F2"));
    lines.append(QStringLiteral("Act_file_New=F5"));
    warnings = ApplyShortcutPairs(Pairs(lines), commands, FileName);
    EXPECT_EQ(commands[0].ShortCut, 0x0074);
    ASSERT_EQ(warnings.size(), MaxShortcutWarnings + 1);
    EXPECT_LT(warnings[0].size(), 200);
    EXPECT_EQ(warnings.back(),
              QStringLiteral("警告: Setting\\Shortcut.ini: ほかに%1件の行を省きました。")
                  .arg(10000 - MaxShortcutWarnings));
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
    QStringList warnings;
    ASSERT_TRUE(LoadShortcutFile(path, commands, FileName, warnings));
    EXPECT_EQ(commands[1].ShortCut, 0x0071);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("コメント")));
}

} // namespace
