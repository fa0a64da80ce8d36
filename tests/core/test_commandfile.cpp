// The external command file: sections in order, macros expanded inside each word after the split,
// the program started without a shell, the fallback to opening the text.
#include "ArgvRecord.h"
#include "TestSupport.h"
#include "VXCommandFile.h"
#include "VXConst.h"
#include "VXIniFile.h"
#include "VXTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Names that would add arguments or run programs if the text went through a shell or were split
// after the expansion.
const QString HostileFrame = QStringLiteral("a b \"c\" ; rm -rf ~ | cat `id` $(id) '\t' && x\ny");
// Each character here is a trap for one layer: the quote after a backslash would open or close a
// quoted run, the semicolon would end a shell command, '#' would start a shell comment, and the
// blanks would cut the path into several words.
const QString HostilePath = QStringLiteral("C:\\My Pics\\\"; touch pwned #\\a b.png");

// Captions and commands must come back in the order of the file, with one entry for each section,
// even when a section holds no usable key. A file that does not exist gives an empty list and no
// error.
TEST(CommandFile, SectionsInFileOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Commands.ini"));
    EXPECT_TRUE(ReadCommandFile(path).isEmpty()); // no file

    // The bytes are CP932 with CRLF line ends, so the third caption is right only if the reader
    // decodes that code page; the second byte of its first character is 0x5C, the same as a
    // backslash. The third section also shows that the key matches in capitals and that blanks
    // around key and value are trimmed.
    WriteTestFile(path, EncodeCp932(QStringLiteral("[View]\r\npath=viewer \"$(SELITEMPATH)\"\r\n"
                                                   "[Folder]\r\nother=1\r\n"
                                                   "[表示]\r\n  PATH  =  \"quoted\" x  \r\n")));
    const QList<TVXCommandEntry> entries = ReadCommandFile(path);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].Caption, QStringLiteral("View"));
    EXPECT_EQ(entries[0].Command, QStringLiteral("viewer \"$(SELITEMPATH)\""));
    EXPECT_EQ(entries[1].Caption, QStringLiteral("Folder"));
    EXPECT_EQ(entries[1].Command, QString()); // no "path": an entry that does nothing
    EXPECT_EQ(entries[2].Caption, QStringLiteral("表示"));
    EXPECT_EQ(entries[2].Command, QStringLiteral("\"quoted\" x")); // quotes are the split's
}

// The entries as the INI layer reads the file: each name once, the "path" of its last occurrence.
QList<TVXCommandEntry> IniEntries(const QString& path) {
    TVXIniFile ini;
    QList<TVXCommandEntry> entries;
    if (!ini.LoadFromFile(path)) return entries;
    for (const QString& section : ini.SectionNames())
        entries.append({section, ini.ReadString(section, QStringLiteral("path"), QString())});
    return entries;
}

QStringList Flat(const QList<TVXCommandEntry>& entries) {
    QStringList out;
    for (const TVXCommandEntry& e : entries)
        out << e.Caption << e.Command;
    return out;
}

TEST(CommandFile, ReadsAsTheIniLayerDoes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Commands.ini"));
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"repeats", "[View]\r\npath=a\r\n[view]\r\nPATH=b\r\npath=c\r\n[VIEW]\r\n\r\n[x]\r\n"
                    "path=d\r\n[X]\r\nother=1\r\n"},
        {"odd lines", "path=before\n; [comment]\n  [ spaced ] \n paths=no\n path = v = w \n"
                      "[a]b\npath\n[]\npath=\"q\"\n[ ]\n\tpath\t=\t\x01z\x01\n"},
        {"breaks", "[a]\rpath=1\r\r\n[b]\npath=2"},
        {"mark", "\xEF\xBB\xBF[Ö]\r\npath=\xC3\xA4\r\n[ö]\r\npath=last\r\n"},
        {"damaged", "[\xC3\xA4\xC3\xA4]\npath=\xFF ok \xE2\x82\xAC\n"},
        {"marks inside", "\xEF\xBB\xBF\xEF\xBB\xBF[a]\n\xEF\xBB\xBF[b]\xBB\n\xEF\xBB\xBF path=x\n"},
        // "ゾ" ends in the byte of "]": "[abcゾ" is no section, and its "path" stays in 表示.
        {"code page 932", EncodeCp932(QStringLiteral("[表示]\r\npath=ビューア\r\n[abcゾ\r\n"
                                                     "path=二番目\r\n[ゾ]\r\npath=x\r\n"))},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteTestFile(path, c.Bytes));
        qint64 leftOut = -1;
        EXPECT_EQ(Flat(ReadCommandFile(path, &leftOut)), Flat(IniEntries(path))) << c.Name;
        EXPECT_EQ(leftOut, 0) << c.Name;
    }
}

TEST(CommandFile, KeepsTheFirstNamesAndCountsTheSectionsLeftOut) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Commands.ini"));
    // A kept name met again past the cut is still its last occurrence.
    WriteTestFile(path, "[a]\npath=1\n[b]\npath=2\n[c]\npath=3\n[A]\npath=new\n"
                        "[d]\npath=4\n[c]\n[B]\n");
    qint64 leftOut = -1;
    EXPECT_EQ(Flat(ReadCommandFile(path, &leftOut, 2)), (QStringList{"a", "new", "b", ""}));
    EXPECT_EQ(leftOut, 3); // [c] [d] [c]: sections, each counted
    EXPECT_EQ(Flat(ReadCommandFile(path, &leftOut, 4)), Flat(IniEntries(path)));
    EXPECT_EQ(leftOut, 0);

    QByteArray many;
    for (int i = 0; i < VXMaxCommandEntries + 5; ++i)
        many += "[e" + QByteArray::number(i) + "]\npath=x\n";
    WriteTestFile(path, many);
    const QList<TVXCommandEntry> entries = ReadCommandFile(path, &leftOut);
    ASSERT_EQ(entries.size(), VXMaxCommandEntries);
    EXPECT_EQ(entries.back().Caption, QStringLiteral("e%1").arg(VXMaxCommandEntries - 1));
    EXPECT_EQ(leftOut, 5);
}

// Quotes and blanks are judged on the text as written, and only then are macros filled in word by
// word. That order keeps a value with blanks or quotes inside its one argument, whether or not the
// user quoted the macro.
TEST(CommandFile, SplitFirstThenExpand) {
    const TVXCommandMacros full{QStringLiteral("C:\\Apps\\"), HostileFrame, HostilePath};
    // A macro without a value is not replaced by an empty string: its text stays in the word as
    // written.
    const TVXCommandMacros none{QStringLiteral("/opt/vx/"), std::nullopt, std::nullopt};
    const TVXCommandMacros nested{QStringLiteral("/x/"), QStringLiteral("f$(SELITEMPATH)"),
                                  QStringLiteral("p q")};
    // The raw strings need the "_" delimiter because the texts themselves contain a parenthesis
    // followed by a quote. The backslash before the closing quote in the /a case does not escape
    // it, so the word ends in a backslash. In the tripled quotes the first opens the word, the
    // next two stand for one literal quote, and the end mirrors this. Lower-case $(exedir) is no
    // macro and stays.
    const struct {
        const char* Text;
        const TVXCommandMacros& Macros;
        QStringList Expected; // program first
    } cases[] = {
        {R"_(viewer "$(SELITEMPATH)")_", full, {"viewer", HostilePath}},
        {R"_(viewer $(SELITEMPATH))_", full, {"viewer", HostilePath}},
        {R"_(tool --name=$(SELFRAMENAME) $(SELITEMPATH))_",
         full,
         {"tool", "--name=" + HostileFrame, HostilePath}},
        {R"_("C:\Program Files\v.exe" /a "$(EXEDIR)x y\")_",
         full,
         {"C:\\Program Files\\v.exe", "/a", "C:\\Apps\\x y\\"}},
        {R"_($(EXEDIR)tool $(EXEDIR))_", full, {"C:\\Apps\\tool", "C:\\Apps\\"}},
        {R"_(tool $(SELFRAMENAME) $(SELITEMPATH) $(exedir))_",
         none,
         {"tool", "$(SELFRAMENAME)", "$(SELITEMPATH)", "$(exedir)"}},
        // A later macro searches what an earlier one inserted, still inside the one word.
        {R"_(tool $(SELFRAMENAME))_", nested, {"tool", "fp q"}},
        {R"_(tool """quoted""")_", none, {"tool", "\"quoted\""}},
        {"", none, {""}},
        {"   ", none, {""}},
    };
    // Empty and blank texts give an empty program without arguments, which joins to a list of one
    // empty string, not to an empty list.
    for (const auto& c : cases) {
        const TVXCommandLine line = SplitCommandText(QString::fromUtf8(c.Text), c.Macros);
        EXPECT_EQ(QStringList{line.Program} + line.Arguments, c.Expected) << c.Text;
    }
    // Called directly, the expansion does no splitting, and it replaces each occurrence of a
    // macro, not just the first.
    EXPECT_EQ(ExpandMacros(QStringLiteral("$(EXEDIR)$(EXEDIR)"), full),
              QStringLiteral("C:\\Apps\\C:\\Apps\\"));
}

TEST(CommandFile, RunStartsOrOpensWithoutAShell) {
    struct TCalls {
        QList<QStringList> Started;
        QStringList Opened;
    } calls;
    bool startWorks = true;
    TVXCommandHooks hooks;
    hooks.Start = [&](const QString& program, const QStringList& args) {
        calls.Started.append(QStringList{program} + args);
        return startWorks;
    };
    hooks.Open = [&](const QString& path) {
        calls.Opened.append(path);
        return true;
    };
    const TVXCommandMacros macros{QStringLiteral("/opt/vx/"), HostileFrame, std::nullopt};

    EXPECT_EQ(RunCommandText(QString(), macros, hooks), TVXCommandOutcome::Nothing);
    EXPECT_EQ(RunCommandText(QStringLiteral("  "), macros, hooks), TVXCommandOutcome::Nothing);
    EXPECT_TRUE(calls.Started.isEmpty());

    EXPECT_EQ(RunCommandText(QStringLiteral("tool $(SELFRAMENAME)"), macros, hooks),
              TVXCommandOutcome::Started);
    EXPECT_EQ(calls.Started.value(0), (QStringList{"tool", HostileFrame}));
    EXPECT_TRUE(calls.Opened.isEmpty());

    // What cannot start is opened: one word without its quotes, else the whole expanded text.
    startWorks = false;
    EXPECT_EQ(RunCommandText(QStringLiteral("$(EXEDIR)Setting"), macros, hooks),
              TVXCommandOutcome::Opened);
    EXPECT_EQ(RunCommandText(QStringLiteral("\"$(EXEDIR)My Folder\""), macros, hooks),
              TVXCommandOutcome::Opened);
    EXPECT_EQ(RunCommandText(QStringLiteral(" $(EXEDIR)My Folder "), macros, hooks),
              TVXCommandOutcome::Opened);
    EXPECT_EQ(calls.Opened,
              (QStringList{"/opt/vx/Setting", "/opt/vx/My Folder", "/opt/vx/My Folder"}));
}

// A word the project fills in (a picture's file, a frame's name) never names the program: the
// text goes to the desktop. Words the user wrote start, "$(EXEDIR)" included.
TEST(CommandFile, ProgramWordsFromTheProjectAreOpenedNeverStarted) {
    const TVXCommandMacros macros{QStringLiteral("/opt/vx/"), QStringLiteral("/tmp/run me.sh"),
                                  QStringLiteral("/pics/x.png")};
    const TVXCommandMacros noItem{QStringLiteral("/opt/vx/"), std::nullopt, std::nullopt};
    const TVXCommandMacros oddExeDir{QStringLiteral("/opt/$(SELITEMPATH)/"), std::nullopt,
                                     QStringLiteral("x")};
    const struct {
        const char* Text;
        const TVXCommandMacros& Macros;
        QString Started; // the program, or empty when the text is opened
        QString Opened;
    } cases[] = {
        {"$(SELITEMPATH)", macros, {}, "/pics/x.png"},
        {"\"$(SELITEMPATH)\"", macros, {}, "/pics/x.png"},
        {"$(SELFRAMENAME)", macros, {}, "/tmp/run me.sh"},
        {"$(SELITEMPATH) --flag", macros, {}, "/pics/x.png --flag"},
        {"viewer$(SELFRAMENAME) a", macros, {}, "viewer/tmp/run me.sh a"},
        {"$(EXEDIR)$(SELITEMPATH)", macros, {}, "/opt/vx//pics/x.png"},
        {"$(EXEDIR)tool", oddExeDir, {}, "/opt/x/tool"},
        {"\"$(EXEDIR)tools/note.sh\" --frame \"$(SELFRAMENAME)\" --picture \"$(SELITEMPATH)\"",
         macros,
         "/opt/vx/tools/note.sh",
         {}},
        {"xdg-open \"$(SELITEMPATH)\"", macros, "xdg-open", {}},
        {"/opt/paint/bin/paint $(SELITEMPATH)", macros, "/opt/paint/bin/paint", {}},
        // Without a value the macro stays as the user wrote it.
        {"$(SELITEMPATH)", noItem, "$(SELITEMPATH)", {}},
    };
    for (const auto& c : cases) {
        QStringList started, opened;
        TVXCommandHooks hooks;
        hooks.Start = [&](const QString& program, const QStringList&) {
            started.append(program);
            return true;
        };
        hooks.Open = [&](const QString& text) {
            opened.append(text);
            return true;
        };
        const TVXCommandOutcome outcome =
            RunCommandText(QString::fromUtf8(c.Text), c.Macros, hooks);
        EXPECT_EQ(outcome,
                  c.Started.isEmpty() ? TVXCommandOutcome::Opened : TVXCommandOutcome::Started)
            << c.Text;
        EXPECT_EQ(started, c.Started.isEmpty() ? QStringList{} : QStringList{c.Started}) << c.Text;
        EXPECT_EQ(opened, c.Opened.isEmpty() ? QStringList{} : QStringList{c.Opened}) << c.Text;
    }
}

// An executable file named like a picture, as a project someone sent may hold, through the
// system's own hooks: it is handed to the desktop and never runs.
TEST(CommandFile, AnExecutablePictureIsNeverRun) {
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("ran"));
    const QString script = MakeTestFile(dir.path(), QStringLiteral("x.png"),
                                        "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\n");
    ASSERT_TRUE(QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VX_ARGV_RECORDER), dir.filePath(QStringLiteral("rec"))));
    const QString record = dir.filePath(QStringLiteral("argv.bin"));
    qputenv("VX_ARGV_RECORD", QFile::encodeName(record));

    QStringList started, opened;
    const TVXCommandHooks system = VXSystemCommandHooks();
    TVXCommandHooks hooks;
    hooks.Start = [&](const QString& program, const QStringList& args) {
        started.append(program);
        return system.Start(program, args);
    };
    hooks.Open = [&](const QString& text) {
        opened.append(text);
        return true;
    };
    const TVXCommandMacros macros{dir.path() + u'/', script, script};
    EXPECT_EQ(RunCommandText(QStringLiteral("$(SELITEMPATH)"), macros, hooks),
              TVXCommandOutcome::Opened);
    EXPECT_EQ(RunCommandText(QStringLiteral("$(SELFRAMENAME)"), macros, hooks),
              TVXCommandOutcome::Opened);
    // The program's own folder still names programs; once it has run, a script started before
    // it would have had its time.
    EXPECT_EQ(RunCommandText(QStringLiteral("\"$(EXEDIR)rec\" \"$(SELITEMPATH)\""), macros, hooks),
              TVXCommandOutcome::Started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(started, QStringList{dir.filePath(QStringLiteral("rec"))});
    EXPECT_EQ(opened, (QStringList{script, script}));
    EXPECT_FALSE(QFileInfo::exists(marker));
    qunsetenv("VX_ARGV_RECORD");
}

// The system's hooks, for texts that neither start nor open (a missing local file is never
// handed to the desktop, so nothing here reaches it).
TEST(CommandFile, ARunThatNeitherStartsNorOpensFailsAndSaysWhy) {
    QTemporaryDir dir;
    const QString exeDir = dir.path() + u'/';
    const QString gone = dir.filePath(QStringLiteral("gone.png"));
    const TVXCommandMacros macros{exeDir, QStringLiteral("F"), gone};
    const struct {
        QString Text;
        QString Program;
        QString Opened;
    } cases[] = {
        {"\"$(EXEDIR)missing\" $(SELFRAMENAME)", exeDir + "missing", "\"" + exeDir + "missing\" F"},
        {"no-such-program-vx \"$(SELITEMPATH)\"", "no-such-program-vx",
         "no-such-program-vx \"" + gone + "\""},
        {"$(SELITEMPATH)", {}, gone},
    };
    for (const auto& c : cases) {
        const TVXCommandRun run = RunCommand(c.Text, macros);
        EXPECT_EQ(run.Outcome, TVXCommandOutcome::Failed) << c.Text.toStdString();
        EXPECT_EQ(run.Program, c.Program);
        EXPECT_EQ(run.Opened, c.Opened);
        const QString why = c.Program.isEmpty() ? rsCommandNoOpen.arg(c.Opened)
                                                : rsCommandNoStart.arg(c.Program, c.Opened);
        EXPECT_EQ(VXCommandError(QStringLiteral("Edit %1"), run),
                  rsCommandError.arg(QStringLiteral("Edit %1")) + why + rsNoSuchFile);
    }
}

// The real thing: a program that records its argv, started through the system.
TEST(CommandFile, HostileNamesReachTheProgramAsExactlyTheIntendedArguments) {
    QTemporaryDir dir;
    const QString exeDir = dir.filePath(QStringLiteral("my tools")) + u'/';
    ASSERT_TRUE(QDir().mkpath(exeDir));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VX_ARGV_RECORDER), exeDir + QStringLiteral("rec")));
    const QString record = dir.filePath(QStringLiteral("argv.bin"));
    qputenv("VX_ARGV_RECORD", QFile::encodeName(record));

    QStringList opened;
    TVXCommandHooks hooks = VXSystemCommandHooks();
    hooks.Open = [&](const QString& path) {
        opened.append(path);
        return true;
    };
    const TVXCommandMacros macros{exeDir, HostileFrame, HostilePath};
    ASSERT_EQ(RunCommandText(QStringLiteral("\"$(EXEDIR)rec\" --frame=$(SELFRAMENAME) "
                                            "\"$(SELITEMPATH)\" $(SELITEMPATH) ; rm x"),
                             macros, hooks),
              TVXCommandOutcome::Started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 10000));
    EXPECT_EQ(ReadArgvRecord(record), (QStringList{exeDir + "rec", "--frame=" + HostileFrame,
                                                   HostilePath, HostilePath, ";", "rm", "x"}));
    EXPECT_TRUE(opened.isEmpty());

    // A program that does not exist is not started; its text is opened instead.
    EXPECT_EQ(RunCommandText(QStringLiteral("\"$(EXEDIR)missing\" $(SELFRAMENAME)"), macros, hooks),
              TVXCommandOutcome::Opened);
    EXPECT_EQ(opened, QStringList{"\"" + exeDir + "missing\" " + HostileFrame});
    qunsetenv("VX_ARGV_RECORD");
}

TEST(CommandFile, AddressesOpenAsAddressesAndEverythingElseAsLocalFiles) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("odd:name"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString Text;
        QString Url;
    } cases[] = {
        {"https://example.com/search?q=Frame1", "https://example.com/search?q=Frame1"},
        {"http://example.com/a%20b#top", "http://example.com/a%20b#top"},
        {"mailto:someone@example.com?subject=Hi", "mailto:someone@example.com?subject=Hi"},
        {"ftp://ftp.example.com/pub/", "ftp://ftp.example.com/pub/"},
        {"file:///tmp/x.png", "file:///tmp/x.png"},
        {"/opt/pics/a b.png", "file:///opt/pics/a%20b.png"},
        {"C:/pics/a.png", QString::fromUtf8(QUrl::fromLocalFile("C:/pics/a.png").toEncoded())},
        {folder, QString::fromUtf8(QUrl::fromLocalFile(folder).toEncoded())}, // a colon in a name
    };
    // As the desktop gets it: encoded.
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromUtf8(VXCommandOpenUrl(c.Text).toEncoded()), c.Url)
            << c.Text.toStdString();

    // A command that is an address is not started; the whole address is opened, macros filled.
    QStringList opened;
    TVXCommandHooks hooks = VXSystemCommandHooks();
    hooks.Open = [&](const QString& text) {
        opened.append(text);
        return true;
    };
    const TVXCommandMacros macros{dir.path() + u'/', QStringLiteral("Frame1"), std::nullopt};
    EXPECT_EQ(RunCommandText(QStringLiteral("https://example.com/search?q=$(SELFRAMENAME)"), macros,
                             hooks),
              TVXCommandOutcome::Opened);
    EXPECT_EQ(opened, QStringList{"https://example.com/search?q=Frame1"});
    EXPECT_EQ(VXCommandOpenUrl(opened[0]).toEncoded(), "https://example.com/search?q=Frame1");
}

} // namespace
