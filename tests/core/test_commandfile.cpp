// The external command file: sections in order, macros expanded inside each word after the split,
// the program started without a shell, the fallback to opening the text.
#include "ArgvRecord.h"
#include "TestSupport.h"
#include "VXCommandFile.h"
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
    // The Start hook captures this flag by reference, so changing it further down makes the same
    // hook report failure.
    bool startWorks = true;
    TVXCommandHooks hooks;
    hooks.Start = [&](const QString& program, const QStringList& args) {
        calls.Started.append(QStringList{program} + args);
        return startWorks;
    };
    hooks.Open = [&](const QString& path) { calls.Opened.append(path); };
    const TVXCommandMacros macros{QStringLiteral("/opt/vx/"), HostileFrame, std::nullopt};

    // A blank command must reach neither hook; otherwise the failed start of an empty program
    // would go on to open an empty path.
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
    // Without quotes this splits into "/opt/vx/My" and "Folder". As that is more than one word,
    // the fallback opens the whole expanded text with the outer blanks trimmed, which gives the
    // same path as the quoted form above.
    EXPECT_EQ(RunCommandText(QStringLiteral(" $(EXEDIR)My Folder "), macros, hooks),
              TVXCommandOutcome::Opened);
    EXPECT_EQ(calls.Opened,
              (QStringList{"/opt/vx/Setting", "/opt/vx/My Folder", "/opt/vx/My Folder"}));
}

// The real thing: a program that records its argv, started through the system.
TEST(CommandFile, HostileNamesReachTheProgramAsExactlyTheIntendedArguments) {
    QTemporaryDir dir;
    // The blank in the folder name makes the quotes around the program necessary and checks that
    // the expanded program path stays whole.
    const QString exeDir = dir.filePath(QStringLiteral("my tools")) + u'/';
    ASSERT_TRUE(QDir().mkpath(exeDir));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VX_ARGV_RECORDER), exeDir + QStringLiteral("rec")));
    const QString record = dir.filePath(QStringLiteral("argv.bin"));
    // The recorder inherits this variable from the test process, so it must be set before the
    // start and is taken back at the end.
    qputenv("VX_ARGV_RECORD", QFile::encodeName(record));

    QStringList opened;
    // The start goes through the real system hook; just the opening is replaced, so that a
    // fallback is recorded and does not reach the desktop.
    TVXCommandHooks hooks = VXSystemCommandHooks();
    hooks.Open = [&](const QString& path) { opened.append(path); };
    const TVXCommandMacros macros{exeDir, HostileFrame, HostilePath};
    ASSERT_EQ(RunCommandText(QStringLiteral("\"$(EXEDIR)rec\" --frame=$(SELFRAMENAME) "
                                            "\"$(SELITEMPATH)\" $(SELITEMPATH) ; rm x"),
                             macros, hooks),
              TVXCommandOutcome::Started);
    // A successful start does not mean that the child has got as far as writing its record, hence
    // the wait of up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 10000));
    // The semicolon, "rm" and "x" arrive as three plain arguments, which shows that no shell read
    // the line. The path comes twice, once from the quoted and once from the unquoted macro.
    EXPECT_EQ(ReadArgvRecord(record), (QStringList{exeDir + "rec", "--frame=" + HostileFrame,
                                                   HostilePath, HostilePath, ";", "rm", "x"}));
    EXPECT_TRUE(opened.isEmpty());

    // A program that does not exist is not started; its text is opened instead.
    EXPECT_EQ(RunCommandText(QStringLiteral("\"$(EXEDIR)missing\" $(SELFRAMENAME)"), macros, hooks),
              TVXCommandOutcome::Opened);
    // The failed command had two words, so its whole text is opened after expansion, with the
    // quotes around the program still in it.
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
    // The real start hook stays in place, so the outcome below depends on the address not being
    // startable as a program.
    TVXCommandHooks hooks = VXSystemCommandHooks();
    hooks.Open = [&](const QString& text) { opened.append(text); };
    const TVXCommandMacros macros{dir.path() + u'/', QStringLiteral("Frame1"), std::nullopt};
    EXPECT_EQ(RunCommandText(QStringLiteral("https://example.com/search?q=$(SELFRAMENAME)"),
                             macros, hooks),
              TVXCommandOutcome::Opened);
    EXPECT_EQ(opened, QStringList{"https://example.com/search?q=Frame1"});
    EXPECT_EQ(VXCommandOpenUrl(opened[0]).toEncoded(), "https://example.com/search?q=Frame1");
}

} // namespace
