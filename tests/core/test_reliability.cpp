// Nothing is lost: failed writes keep the old file and say why, special files never block a
// reader, damaged bytes do not change how a file's text reads, huge files have bounds.
#include "TestSupport.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXExport.h"
#include "VXIniFile.h"
#include "VXPicItems.h"
#include "VXPicture.h"
#include "VXProject.h"
#include "VXTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes past `bytes` fail (EFBIG) while it lives: a stand-in for a full disk that needs no
// privileges. Only the calling test writes meanwhile.
class TFileSizeLimit {
public:
    // The limit is set for the whole process, so it holds for whatever writes while the object
    // lives. Keep its scope as small as the one write under test.
    explicit TFileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process. Ignored, it lets the write that crosses the limit
        // return EFBIG, which the code under test can then handle.
        FOldSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limit = FOld;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~TFileSizeLimit() {
        // The limit goes back before the signal handler, so there is no moment when a long write
        // could kill the process.
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldSignal);
    }

private:
    rlimit FOld{};
    void (*FOldSignal)(int) = nullptr;
};

// A small file system of its own, filled up: only where mounting is allowed (root).
class TFullVolume {
public:
    TFullVolume() {
        // When the mount is refused, FMounted stays false: the destructor unmounts nothing and the
        // test can skip itself. The 64 KiB size keeps Fill() short.
        if (::mount("tmpfs", QFile::encodeName(FDir.path()).constData(), "tmpfs", 0, "size=64k") !=
            0)
            return;
        FMounted = true;
    }
    ~TFullVolume() {
        // MNT_DETACH takes the mount out of the tree even if something on it is still open. This
        // body runs before FDir is destroyed, so the directory is an ordinary one again when
        // QTemporaryDir removes it.
        if (FMounted) ::umount2(QFile::encodeName(FDir.path()).constData(), MNT_DETACH);
    }
    bool Mounted() const { return FMounted; }
    QString Path(const QString& name) const { return FDir.filePath(name); }
    // Takes every block left.
    void Fill() {
        // Unbuffered, so each write reaches the file system at once and a full volume shows as a
        // short or failed write, which ends the loop below. With a buffer the loop could run on
        // after the space was gone.
        QFile filler(Path("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'f');
        while (filler.write(block) == block.size()) {
        }
    }

private:
    QTemporaryDir FDir;
    bool FMounted = false;
};

// Runs `read` and fails the test when it has not returned after a few seconds; then a writer
// opens the pipe, so that a reader blocked in open() wakes and the test ends.
void ExpectNeverBlocks(const QString& fifo, const std::function<void()>& read) {
    // The explicit async policy forces a thread of its own; a deferred task would run only when
    // waited for, and the timeout would mean nothing.
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        // get() rethrows in the test's thread what `read` threw, so an unexpected exception fails
        // the test instead of being lost.
        done.get();
        return;
    }
    ADD_FAILURE() << "blocked on " << fifo.toStdString();
    // With O_NONBLOCK this open succeeds on a pipe only if a reader is there, and otherwise fails
    // at once instead of hanging too. Closing the writer gives the woken reader an end of file.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    // `read` uses the caller's locals by reference, so this function must not return while the
    // thread still runs.
    done.wait();
}

QString MakeFifo(const QString& path) {
    EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

QStringList FileNames(const QString& dir) {
    // System is needed for pipes to be listed, and Hidden for temporary files whose names start
    // with a dot; without them a leftover could escape the checks that compare or count these
    // names.
    return QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

// Builds one frame with one item. With `visible` false SetVisible() is not called, which lets a
// caller name a picture that must not be opened while the project is built.
TVXFrames& SmallProject(TVXFrames& frames, const QString& picture, bool visible = true) {
    TVXList* frame = frames.AddFrame(-1);
    frame->Name = u"場面"_qs;
    auto* item = new TVXItem;
    item->SetPath(picture);
    item->Memo1 = u"メモ"_qs;
    frame->Add(item);
    if (visible) item->SetVisible(true);
    return frames;
}

QString RenderExe() {
    return QStringLiteral(VX_RENDER_EXE);
}

} // namespace

// ---------------------------------------------------------------------------- failed writes

TEST(Reliability, EveryWriterKeepsTheOldFileWhenWritesFail) {
    QTemporaryDir dir;
    const QString picture = MakePicture(dir.path(), "p.png", 40, 30);
    QImage big(64, 64, QImage::Format_ARGB32);
    big.fill(qRgba(1, 2, 3, 4));
    TVXFrames frames;
    SmallProject(frames, picture);
    const QByteArray old(40, 'o');
    const QStringList lines(50, u"long enough to pass the limit"_qs);

    // Each row is one writer with its own file name, so the rows do not disturb one another and
    // leftovers can be counted at the end. Writers that report failure by throwing are wrapped as
    // `call, true`: the true is reached only when nothing was thrown.
    struct {
        const char* Name;
        QString File;
        std::function<bool(const QString&)> Write; // false or a throw: failed
    } cases[] = {
        {"whole file", "a.bin",
         [&](const QString& f) { return WriteFileBytes(f, QByteArray(4000, 'x')); }},
        {"ini lines", "b.ini", [&](const QString& f) { return WriteIniTextLines(f, lines); }},
        {"history", "c.txt", [&](const QString& f) { return WriteUtf16Lines(f, lines); }},
        {"ini file", "d.ini",
         [&](const QString& f) {
             TVXIniFile ini;
             for (int i = 0; i < 50; ++i)
                 ini.WriteInteger(u"S"_qs, QString::number(i), i);
             return ini.SaveToFile(f);
         }},
        {"project", "e.kvt", [&](const QString& f) { return WriteProjectFile(frames, f), true; }},
        {"picture", "f.png", [&](const QString& f) { return WritePngFile(big, f, 0), true; }},
        {"export", "g.png", [&](const QString& f) { return ExportFrames(frames, f, {}), true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.filePath(c.File);
        // A project is read before it is updated: the old one is a readable project.
        const QByteArray before = QString(c.File).endsWith(".kvt") ? QByteArray("[KVT]\r\n") : old;
        WriteTestFile(path, before);
        bool ok = true;
        QString message;
        {
            // The inner block ends the limit before the checks and before the second write, which
            // has to succeed.
            const TFileSizeLimit limit(50);
            try {
                ok = c.Write(path);
            } catch (const EVXError& e) {
                ok = false;
                message = e.Message;
            }
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(ReadTestFile(path), before);
        // A writer that returns false leaves the message empty, so only thrown errors are checked
        // for starting with the path.
        if (!message.isEmpty()) {
            EXPECT_TRUE(message.startsWith(path)) << message.toStdString();
        }
        ASSERT_TRUE(c.Write(path)); // without the limit the same write succeeds
        EXPECT_NE(ReadTestFile(path), before);
    }
    // No temporary file is left behind.
    EXPECT_EQ(FileNames(dir.path()).size(), std::size(cases) + 1);
}

TEST(Reliability, FullDiskKeepsSmallFilesAndSaysSo) {
    TFullVolume volume;
    if (!volume.Mounted()) GTEST_SKIP() << "a small file system of its own needs root";
    // The picture lies outside the small volume: it takes none of the 64 KiB and stays readable
    // for the exports.
    QTemporaryDir pics;
    const QString picture = MakePicture(pics.path(), "p.png", 40, 30);
    TVXFrames frames;
    SmallProject(frames, picture);
    // Small old files, written while there was room.
    const QString project = volume.Path("small.kvt"), png = volume.Path("old.png"),
                  ini = volume.Path("Vextal2.ini");
    WriteProjectFile(frames, project);
    WriteTestFile(png, "old picture");
    WriteTestFile(ini, "[Form]\r\nLeft=1\r\n");
    const QByteArray oldProject = ReadTestFile(project);
    // The new name makes the project differ from the saved one. Without it, a write that went
    // through would leave the same bytes and the comparison with oldProject would prove nothing.
    frames.Frames(0)->Name = u"新しい名前"_qs;
    volume.Fill();

    // Compares the whole message, path and reason together, and also fails when the write goes
    // through without an error.
    auto expectThrows = [](const std::function<void()>& write, const QString& want) {
        try {
            write();
            ADD_FAILURE() << "no error";
        } catch (const EVXError& e) {
            EXPECT_EQ(e.Message, want);
        }
    };
    expectThrows([&] { WriteProjectFile(frames, project); },
                 rsWriteError.arg(project) + rsDiskFull);
    EXPECT_EQ(ReadTestFile(project), oldProject);
    expectThrows([&] { ExportFrames(frames, png, {}); }, rsExportError.arg(png) + rsDiskFull);
    EXPECT_EQ(ReadTestFile(png), "old picture");
    TVXExportOptions jpeg;
    jpeg.Format = TVXExportFormat::Jpeg;
    expectThrows([&] { ExportFrames(frames, png, jpeg); }, rsExportError.arg(png) + rsDiskFull);
    EXPECT_EQ(ReadTestFile(png), "old picture");
    TVXIniFile layout;
    layout.WriteInteger(u"Form"_qs, u"Left"_qs, 2);
    // SaveToFile() tells only that it failed; the text for the user comes from VXWriteError(),
    // asked right after with the same path.
    EXPECT_FALSE(layout.SaveToFile(ini));
    EXPECT_EQ(VXWriteError(ini), rsWriteError.arg(ini) + rsDiskFull);
    EXPECT_EQ(ReadTestFile(ini), "[Form]\r\nLeft=1\r\n");

    // The command-line export exits with an error and leaves the old picture.
    QProcess render;
    SetTestLocale(render, "ja_JP.UTF-8"); // the table's own texts
    render.start(RenderExe(), {project, png});
    ASSERT_TRUE(render.waitForFinished(60000));
    EXPECT_NE(render.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(render.readAllStandardError()).contains(rsDiskFull));
    EXPECT_EQ(ReadTestFile(png), "old picture");
    // Exactly these four names: a temporary file left by one of the failed writes, the
    // command-line one included, would show here. Sorting is by case, so the capital V comes
    // first.
    EXPECT_EQ(FileNames(volume.Path(".")),
              (QStringList{"Vextal2.ini", "filler", "old.png", "small.kvt"}));
}

TEST(Reliability, SystemErrorsGiveTheirReasons) {
    EXPECT_EQ(VXSystemFailReason(qt_error_string(ENOSPC)), rsDiskFull);
    // The reason is found inside a longer message too, and a used-up quota reads the same as a
    // full disk.
    EXPECT_EQ(VXSystemFailReason("cannot write x.png: " + qt_error_string(EDQUOT)), rsDiskFull);
    EXPECT_EQ(VXSystemFailReason(qt_error_string(EACCES)), rsAccessDenied);
    // An error without a text of its own, and an empty message, give an empty reason rather than a
    // guessed one.
    EXPECT_EQ(VXSystemFailReason(qt_error_string(EIO)), QString());
    EXPECT_EQ(VXSystemFailReason(QString()), QString());
}

// ---------------------------------------------------------------------------- special files

TEST(Reliability, SpecialFilesAreRefusedWithoutBlocking) {
    QTemporaryDir dir;
    const QString kvt = MakeFifo(dir.filePath("fifo.kvt"));
    const QString png = MakeFifo(dir.filePath("fifo.png"));
    const QString ini = MakeFifo(dir.filePath("Vextal2.ini"));
    const QString out = MakeTestFile(dir.path(), "out.png", "old");

    // /dev/zero opens without blocking but has no end, so a reader that took it for a file would
    // go on reading. The pipes test the other case, where open() itself waits for a writer.
    for (const QString& path : {kvt, png, ini, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        ExpectNeverBlocks(path, [&] {
            // Each way of reading is tried by itself on the same path, since one that checks the
            // file type says nothing about the others.
            QFile file;
            EXPECT_FALSE(VXOpenRegularFile(file, path));
            EXPECT_FALSE(file.isOpen());
            QByteArray bytes;
            EXPECT_FALSE(ReadFileBytes(path, bytes));
            QStringList lines;
            EXPECT_FALSE(ReadUtf16Lines(path, lines));
            TVXIniFile settings;
            EXPECT_FALSE(settings.LoadFromFile(path));
            TVXPicture picture;
            EXPECT_FALSE(picture.LoadFromFile(path));
            EXPECT_EQ(TVXPicture::FailReason(path), rsNotAFile);
        });
    }
    // Nothing is written in place of a pipe either.
    EXPECT_FALSE(WriteFileBytes(ini, "[Form]\r\n"));
    EXPECT_EQ(VXWriteError(ini), rsWriteError.arg(ini) + rsNotAFile);
    // A writer that renames a finished temporary file over the target would have turned the pipe
    // into a regular file.
    EXPECT_FALSE(QFileInfo(ini).isFile());
    ExpectNeverBlocks(kvt, [&] {
        try {
            CheckProjectReadable(kvt);
            ADD_FAILURE() << "no error";
        } catch (const EVXError& e) {
            EXPECT_EQ(e.Message, rsReadError.arg(kvt) + rsNotAFile);
        }
        EXPECT_THROW(ExportProjectFile(kvt, out, {}), EVXError);
    });
    // A project whose picture is a pipe: the picture is left out, the rest exported.
    TVXFrames frames;
    // Passing false keeps SetVisible() from being called on the pipe here. The field is then set
    // directly, so that the saved project asks for the picture and the export is what meets the
    // pipe.
    SmallProject(frames, png, false);
    frames.Frames(0)->List()[0]->Visible = true; // saved visible, not loaded here
    auto* good = new TVXItem;
    good->SetPath(MakePicture(dir.path(), "p.png", 5, 4));
    good->SetVisible(true);
    // The good item comes after the pipe, so the export has to go on past the one it cannot read.
    frames.Frames(0)->Add(good);
    const QString project = dir.filePath("p.kvt");
    WriteProjectFile(frames, project);
    ExpectNeverBlocks(png, [&] {
        QStringList warnings;
        ExportProjectFile(project, out, {}, [&](const QString& w) { warnings << w; });
        EXPECT_EQ(warnings, QStringList{rsExportLeftOut.arg(png) + rsNotAFile});
    });
    // 5 x 4 is the size of the good picture alone, so the file was really written anew and the
    // pipe added nothing to it.
    EXPECT_EQ(QImage(out).size(), QSize(5, 4));
    // The command-line export returns.
    QProcess render;
    render.start(RenderExe(), {kvt, out});
    // waitForFinished() gives false if the program still runs after 20 seconds, which is how a
    // blocked reader would show in the other process.
    ASSERT_TRUE(render.waitForFinished(20000));
    EXPECT_EQ(render.exitCode(), 1);
}

// ---------------------------------------------------------------------------- encodings

TEST(Reliability, OneDamagedByteDoesNotTurnUtf8IntoCodePage932) {
    const QString japanese = u"テスト表示～①ｱ 漢字かな交じり文"_qs;
    struct {
        const char* Name;
        QByteArray Bytes;
        QString Text;
        qint64 DamagedLine;
    } cases[] = {
        {"utf8, one stray byte", "a=\xE3\x83\xA1\xE3\x83\xA2\r\nb=\xFF\r\n",
         u"a=メモ\r\nb=\uFFFD\r\n"_qs, 2},
        {"utf8, one cut sequence", "\xE3\x83\r\n\xE3\x83\xA1\xE3\x83\xA2",
         u"\uFFFD\uFFFD\r\nメモ"_qs, 1},
        {"utf8, lone CR counts as a line end", "\xE3\x83\xA1\xE3\x83\xA2\ra\r\n\xC0",
         u"メモ\ra\r\n\uFFFD"_qs, 3},
        {"code page 932 stays code page 932", EncodeCp932(japanese), japanese, 0},
        {"code page 932 with a memo of kana", EncodeCp932(u"メモ=ﾃｽﾄ ｶﾅ ﾒﾓ"_qs),
         u"メモ=ﾃｽﾄ ｶﾅ ﾒﾓ"_qs, 0},
        {"valid utf8", "\xE3\x83\xA1", u"メ"_qs, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts at -1, a value no row expects, so a decoder that leaves the number unset for
        // undamaged text fails the check for 0.
        qint64 line = -1;
        EXPECT_EQ(DecodeIniText(c.Bytes, &line), c.Text);
        EXPECT_EQ(line, c.DamagedLine);
    }
}

TEST(Reliability, SaveKeepsEveryTextOfAProjectWithAStrayByte) {
    QTemporaryDir dir;
    TVXFrames frames;
    TVXList* frame = frames.AddFrame(-1);
    frame->Name = u"最初の場面"_qs;
    const QStringList memos{u"メモ"_qs, u"二つ目のメモ"_qs, u"三つ目"_qs};
    for (const QString& memo : memos) {
        auto* item = new TVXItem;
        item->SetPath(dir.filePath(u"絵.png"_qs));
        item->Memo1 = memo;
        item->Memo2 = u"damaged here: X"_qs;
        frame->Add(item);
    }
    const QString path = dir.filePath("stray.kvt");
    WriteProjectFile(frames, path);
    QByteArray bytes = ReadTestFile(path);
    // The X is 6 bytes after the start of "here: X". The three items share this memo and indexOf()
    // finds the first, so only the first item's Memo2 is damaged.
    const qsizetype at = bytes.indexOf("here: X") + 6;
    bytes[at] = '\xFF';
    WriteTestFile(path, bytes);
    // Taken from the bytes themselves, so the expected line stays right if the writer's layout
    // changes.
    const qint64 line = VXLineOfOffset(bytes, at);

    TVXFrames back;
    const QStringList errors = ReadProjectFile(back, path);
    // One damaged byte gives exactly one warning, and the text around it is still read as UTF-8.
    EXPECT_EQ(errors, QStringList{rsDamagedTextWarning.arg(path, QString::number(line))});
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Frames(0)->Name, frame->Name);
    ASSERT_EQ(back.Frames(0)->Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back.Frames(0)->List()[i]->Memo1, memos[i]);
    EXPECT_EQ(back.Frames(0)->List()[0]->Memo2, u"damaged here: \uFFFD"_qs);

    WriteProjectFile(back, path);
    const QByteArray saved = ReadTestFile(path);
    for (const QString& text : memos + QStringList{frame->Name, u"絵.png"_qs})
        EXPECT_TRUE(saved.contains(text.toUtf8())) << text.toStdString();
    // \xEF\xBF\xBD is U+FFFD in UTF-8. Apart from that replacement the saved file equals the
    // damaged one byte for byte, so saving changed nothing else.
    EXPECT_EQ(saved, QByteArray(bytes).replace("\xFF", "\xEF\xBF\xBD"));
}

// ---------------------------------------------------------------------------- huge files

TEST(Reliability, HugeProjectsAreRefusedAndLongValuesCut) {
    QTemporaryDir dir;
    // A sparse file just over the limit: refused before a byte is read.
    const QString huge = dir.filePath("huge.kvt");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(VXMaxProjectFileBytes + 1));
    }
    const QString tooLarge = rsReadError.arg(huge) + rsFileTooLarge.arg(512);
    try {
        CheckProjectReadable(huge);
        ADD_FAILURE() << "no error";
    } catch (const EVXError& e) {
        EXPECT_EQ(e.Message, tooLarge);
    }
    // Stays empty through the refusals: a project that is turned down must not leave frames behind
    // in the target.
    TVXFrames none;
    EXPECT_THROW(ReadProjectFile(none, huge), EVXError);
    EXPECT_EQ(none.Count(), 0);
    // Saving over it says why too, and leaves it as it was.
    try {
        WriteProjectFile(none, huge);
        ADD_FAILURE() << "no error";
    } catch (const EVXError& e) {
        EXPECT_EQ(e.Message, tooLarge);
    }
    EXPECT_EQ(QFileInfo(huge).size(), VXMaxProjectFileBytes + 1);

    // Tiny lines that would cost many times the file's size in memory: refused.
    const QString tiny =
        MakeTestFile(dir.path(), "tiny.kvt", QByteArray("[S]\r\n").repeated(2500000));
    try {
        ReadProjectFile(none, tiny);
        ADD_FAILURE() << "no error";
    } catch (const EVXError& e) {
        EXPECT_EQ(e.Message, rsReadError.arg(tiny) + rsTooManyLines);
    }

    // A frame name of 3 Mi characters and a memo of 2 MiB bytes on one line: both cut, one line
    // tells.
    const QString path = dir.filePath("long.kvt");
    const QByteArray longName(3 << 20, 'n');
    WriteTestFile(path, "[KVT]\r\nFrameCount=1\r\nItemCount=1\r\n[Frame_1]\r\nName=\"" + longName +
                            "\"\r\n[Item_1]\r\nFrame=0\r\nMemo1=" + QByteArray(2 << 20, 'm') +
                            "\r\nMemo2=after\r\n");
    TVXFrames frames;
    const QStringList errors = ReadProjectFile(frames, path);
    EXPECT_EQ(errors, QStringList{rsValueCutWarning.arg(path, "5", "2",
                                                        QString::number(VXMaxIniValueChars))});
    ASSERT_EQ(frames.Count(), 1);
    // The name is written in quotes and comes back two characters under the limit, while the
    // unquoted memo below keeps the full limit.
    EXPECT_EQ(frames.Frames(0)->Name, QString(VXMaxIniValueChars - 2, u'n'));
    ASSERT_EQ(frames.Frames(0)->Count(), 1);
    EXPECT_EQ(frames.Frames(0)->List()[0]->Memo1.size(), VXMaxIniValueChars);
    // The value after a cut line is whole, so the rest of the long line was skipped up to its line
    // end.
    EXPECT_EQ(frames.Frames(0)->List()[0]->Memo2, u"after"_qs);
}

// A line past the reader's 4 MiB is cut; the cut never splits a character of valid UTF-8, which
// would read as a damaged byte. Each prefix puts the cut at another byte of a character.
TEST(Reliability, LongUtf8LineIsCutBetweenCharacters) {
    QTemporaryDir dir;
    // Characters of three, four and two bytes.
    for (const char* character : {"\xe3\x81\x82", "\xf0\x9f\x98\x80", "\xc3\xa9"}) {
        for (int prefix = 0; prefix < 4; ++prefix) {
            SCOPED_TRACE(testing::Message() << character << " after " << prefix);
            // The count is set by the shortest character: 2,097,160 times 2 bytes is 4,194,320,
            // which is 16 bytes over 4 MiB. The longer characters go further past it.
            const QByteArray value = QByteArray(character).repeated((4 << 20) / 2 + 8);
            // The value starts `prefix` + 2 bytes into its line, so each prefix moves the cut by
            // one byte. For the four-byte character the cut falls 2, 1, 0 and 3 bytes into a
            // character.
            const QString path = MakeTestFile(dir.path(), "long.ini",
                                              "[S]\r\n" + QByteArray(prefix, 'k') + "x=" + value +
                                                  "\r\nafter=1\r\n");
            TVXIniFile ini;
            ASSERT_TRUE(ini.LoadFromFile(path));
            // A split character would be reported here as damage although the file is valid UTF-8.
            EXPECT_EQ(ini.ReadNotes().DamagedLine, 0);
            EXPECT_EQ(ini.ReadNotes().CutCount, 1);
            EXPECT_FALSE(
                ini.ReadString("S", QString(prefix, u'k') + "x", {}).contains(QChar(0xFFFD)));
            EXPECT_EQ(ini.ReadString("S", "after", {}), u"1"_qs);
        }
    }
    // A damaged byte before the cut is still told.
    const QString bad = MakeTestFile(
        dir.path(), "bad.ini", "[S]\r\nk=\xff" + QByteArray("\xe3\x81\x82").repeated(3 << 20));
    TVXIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(bad));
    EXPECT_EQ(ini.ReadNotes().DamagedLine, 2);
}

TEST(Reliability, LineReaderSplitsAsTextLinesDo) {
    QTemporaryDir dir;
    // Line ends across the reader's block boundary (1 MiB), a lone CR at the very end.
    QByteArray bytes(1 << 20, 'a');
    // The CR is the last byte of the first MiB and its LF the first byte of the next. Taken apart
    // they would count as two line ends and give an empty line too many.
    bytes[(1 << 20) - 1] = '\r';
    bytes += "\nb\r\rc\n\nd\r";
    const QString path = MakeTestFile(dir.path(), "lines.txt", bytes);
    // The reader's line limit is 512 KiB. The first line has 1,048,575 letters, so it comes back
    // as its first 524,288 with the cut flag set.
    TVXLineReader reader(1 << 19);
    ASSERT_TRUE(reader.Open(path, 10 << 20));
    QList<QByteArray> got;
    QList<bool> cuts;
    QByteArrayView line;
    bool cut = false;
    while (reader.Next(line, cut)) {
        // A view owns no bytes, so the line is copied before the next call to Next().
        got << line.toByteArray();
        cuts << cut;
    }
    // Next() gives false at the end as well; this tells a finished file from a failed read.
    EXPECT_FALSE(reader.Failed());
    // The long line, b, an empty one, c, an empty one and d. The CR at the very end closes d and
    // starts no seventh line.
    ASSERT_EQ(got.size(), 6);
    EXPECT_EQ(got[0], QByteArray(1 << 19, 'a'));
    EXPECT_EQ(cuts, (QList<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(got.mid(1), (QList<QByteArray>{"b", "", "c", "", "d"}));
    // The second argument is the largest file size accepted: one byte less than the file has, and
    // Open() refuses it.
    EXPECT_FALSE(reader.Open(path, bytes.size() - 1));
}
