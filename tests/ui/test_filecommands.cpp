// Open, Save and Save As, OpenProject and SaveProject, and a project named on the command line.
#include "UiSupport.h"
#include "VXConst.h"
#include "VXListBox.h"
#include "VXPaintBox.h"
#include "VXProject.h"
#include "VXTextFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

// Keeps every file dialog request besides answering like the fake.
class TRecordingPrompts : public TFakePrompts {
public:
    // The log holds only the title and the file name of a dialog. Kind, filter, default extension
    // and starting folder can be checked only through these copies.
    std::vector<TVXFileDialogRequest> Requests;
    bool FileDialog(const TVXFileDialogRequest& request, QString& path) override {
        Requests.push_back(request);
        return TFakePrompts::FileDialog(request, path);
    }
};

class FileCommands : public ::testing::Test, public TMainWindowFixture {
protected:
    // Start attaches the fixture's plain Prompts, so the recorder has to be attached after it.
    // Tests of this class queue their answers in Recorder; those put in Prompts would not be used.
    TFormMain& StartRecorded(const QStringList& args = {}) {
        TFormMain& form = Start(args);
        form.Prompts = &Recorder;
        return form;
    }

    // The program's names and messages are compared as text, so the separators must be the
    // platform's own.
    QString PathOf(const QString& name) const {
        return QDir::toNativeSeparators(QDir(Dir.path()).filePath(name));
    }

    // The text of an error line, empty for any other line.
    QString LineText(int line) const {
        const TVXInfoItem* entry = Form->Session.Infos().LineAt(line);
        // The kind decides what the entry may be cast to, so it is checked before the cast.
        return entry && entry->Kind == ikError ? static_cast<const TVXInfoError*>(entry)->Text
                                               : QString();
    }

    // Runs an action the way the event loop does, so that its errors pass the application.
    void TriggerQueued(QAction* action) {
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        // The queued call runs in here, so its effects can be checked as soon as this method
        // returns.
        QCoreApplication::processEvents();
    }

    // A project of one frame with one item, saved at path.
    void WriteSmallProject(const QString& path, const QString& frameName) {
        // Built without a window, so a test can write the file before it calls Start. The item's
        // picture is really on disk in the test's folder.
        TVXFrames frames;
        TVXList* frame = frames.AddFrame(-1);
        frame->Name = frameName;
        auto* item = new TVXItem;
        item->SetPath(MakePicture(Dir.path(), QStringLiteral("small.png")));
        item->PosX = 7;
        frame->Add(item);
        WriteProjectFile(frames, path);
    }

    TRecordingPrompts Recorder;
};

TEST_F(FileCommands, SaveOfANewProjectGoesStraightToSaveAs) {
    TFormMain& form = StartRecorded();
    AddFrame();
    const QString target = PathOf(QStringLiteral("first.kvt"));
    // There is one answer for two saves: the first takes it, and the second finds the queue empty,
    // which counts as Cancel.
    Recorder.FileAnswers = {target};

    form.Act_file_Save->trigger();
    // The one log line is the file dialog, so no question about overwriting was asked first.
    ASSERT_EQ(Recorder.Log.size(), 1);
    // Folder and name are joined without a separator, so ExeDir ends with one.
    EXPECT_EQ(Recorder.Log[0],
              QStringLiteral("File|ファイルに名前を付けて保存|") + form.ExeDir + rsNewFileName);
    ASSERT_EQ(Recorder.Requests.size(), 1u);
    const TVXFileDialogRequest& request = Recorder.Requests[0];
    EXPECT_EQ(request.Kind, TVXFileDialogKind::Save);
    EXPECT_EQ(request.Filter, QStringLiteral("VextalFile(*.kvt)|*.kvt|AllFiles(*.*)|*.*"));
    EXPECT_EQ(request.DefaultExt, QStringLiteral("kvt"));
    EXPECT_EQ(request.InitialDir, form.ExeDir);
    EXPECT_TRUE(ReadTestFile(target).contains("FrameCount=1"));
    EXPECT_EQ(form.Session.ProjectFile(), target);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vextal2 - first.kvt"));

    // Cancelling the dialog writes nothing and keeps the name.
    Recorder.Log.clear();
    // This changes only the project's name. No such file exists, so Save turns to the Save As
    // dialog once more.
    form.Session.SetProjectFile(PathOf(QStringLiteral("other.kvt")));
    form.Act_file_Save->trigger();
    EXPECT_EQ(Recorder.Log.size(), 1);
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("other.kvt"))));
    EXPECT_EQ(form.Session.ProjectFile(), PathOf(QStringLiteral("other.kvt")));
}

TEST_F(FileCommands, SaveOfAnExistingFileAsksAndWritesOnlyAfterOk) {
    TFormMain& form = StartRecorded();
    const QString path = PathOf(QStringLiteral("kept.kvt"));
    // The file starts with no frames and the window gets one after opening, so FrameCount tells
    // whether the file was written.
    WriteTestFile(path, "[KVT]\r\nFrameCount=0\r\n");
    form.Session.OpenProject(path);
    AddFrame()->Name = QStringLiteral("Renamed");

    Recorder.ConfirmAnswers = {false};
    form.Act_file_Save->trigger();
    EXPECT_EQ(Recorder.Log, QStringList{QStringLiteral("Confirm|上書保存確認|上書保存しますか？")});
    // After Cancel the file must be the same byte for byte, not merely still readable.
    EXPECT_EQ(ReadTestFile(path), QByteArray("[KVT]\r\nFrameCount=0\r\n"));

    Recorder.ConfirmAnswers = {true};
    form.Act_file_Save->trigger();
    EXPECT_EQ(Recorder.Log.size(), 2);
    // Neither of the two saves opened a file dialog: an existing project file is written under its
    // own name.
    EXPECT_TRUE(Recorder.Requests.empty());
    const QByteArray written = ReadTestFile(path);
    EXPECT_TRUE(written.contains("FrameCount=1"));
    EXPECT_TRUE(written.contains("Name=\"Renamed\""));
    EXPECT_EQ(form.Session.ProjectFile(), path);
}

TEST_F(FileCommands, SaveAsOverwritesAnExistingFileWithoutAQuestion) {
    TFormMain& form = StartRecorded();
    TVXList* frame = AddFrame();
    frame->Name = QStringLiteral("Top");
    // There need not be a picture at this path; the item is saved by its path and position, and
    // the 12 is looked for again after reopening.
    AddItem(frame, QStringLiteral("/pictures/a.png"))->PosX = 12;
    // The upper-case extension is deliberate: it has to be accepted like "kvt", both for saving
    // and for opening.
    const QString path = PathOf(QStringLiteral("Existing.KVT"));
    WriteTestFile(path, "[KVT]\r\nFrameCount=0\r\n");
    Recorder.FileAnswers = {path};

    form.Act_file_SaveAs->trigger();
    // The target exists, yet the dialog is the only prompt logged: no Confirm comes before or
    // after it.
    ASSERT_EQ(Recorder.Log.size(), 1);
    EXPECT_TRUE(Recorder.Log[0].startsWith(QStringLiteral("File|ファイルに名前を付けて保存|")));
    EXPECT_EQ(form.Session.ProjectFile(), path);

    // What was written opens again as the same project.
    form.Session.OpenProject(path);
    ASSERT_EQ(form.Session.Frames().Count(), 1);
    EXPECT_EQ(form.Session.Frames().Frames(0)->Name, QStringLiteral("Top"));
    ASSERT_EQ(form.Session.Frames().Frames(0)->Count(), 1);
    EXPECT_EQ(form.Session.Frames().Frames(0)->Items(0)->PosX, 12);

    // A chosen name with another extension writes nothing.
    const QString text = PathOf(QStringLiteral("notes.txt"));
    // The dialog does return a name here, so it is the extension and not a Cancel that stops the
    // save.
    Recorder.FileAnswers = {text};
    form.Act_file_SaveAs->trigger();
    EXPECT_FALSE(QFile::exists(text));
    EXPECT_EQ(form.Session.ProjectFile(), path);
}

TEST_F(FileCommands, SaveThatCannotWriteReportsAndKeepsTheName) {
    TFormMain& form = StartRecorded();
    AddFrame();
    const QString before = form.Session.ProjectFile();
    Recorder.FileAnswers = {PathOf(QStringLiteral("no/such/dir/x.kvt"))};
    // The failure is turned into an error line by the application, so the command has to run
    // through the event loop and not by a direct trigger.
    TriggerQueued(form.Act_file_SaveAs);
    EXPECT_EQ(form.Session.ProjectFile(), before);
    ASSERT_EQ(form.Session.Infos().LineCount(), 1);
    EXPECT_EQ(form.Session.Infos().LineAt(0)->Kind, ikError);
    // The line joins two parts: the full path that could not be written, and the reason, which
    // names the folder.
    EXPECT_EQ(LineText(0), rsWriteError.arg(PathOf(QStringLiteral("no/such/dir/x.kvt"))) +
                               rsNoSuchFolder.arg(PathOf(QStringLiteral("no/such/dir"))));
    // The test does not refresh the list box, so reporting the error must have done it.
    EXPECT_EQ(form.ListBoxInfos->Count(), 1);
}

TEST_F(FileCommands, OpenAsksToClearButTheAnswerDoesNotStopIt) {
    const QString project = PathOf(QStringLiteral("other.kvt"));
    WriteSmallProject(project, QStringLiteral("FromFile"));

    // Cancel, then a file: the project is replaced all the same.
    {
        TFormMain& form = StartRecorded();
        AddItem(AddFrame(), QStringLiteral("/x/a.png"));
        form.Session.Infos().AddMessage(QStringLiteral("old"));
        form.Session.RefreshInfoList();
        // Cancel for the question about clearing, then a file for the dialog. The file replaces
        // the project even though the first answer was no.
        Recorder.ConfirmAnswers = {false};
        Recorder.FileAnswers = {project};
        form.Act_file_Open->trigger();
        ASSERT_EQ(Recorder.Log.size(), 2);
        EXPECT_EQ(Recorder.Log[0], QStringLiteral("Confirm|Clear確認|初期化しますか？"));
        EXPECT_EQ(Recorder.Log[1],
                  QStringLiteral("File|ファイルを開く|") + form.ExeDir + rsNewFileName);
        ASSERT_EQ(Recorder.Requests.size(), 1u);
        EXPECT_EQ(Recorder.Requests[0].Kind, TVXFileDialogKind::Open);
        EXPECT_EQ(Recorder.Requests[0].InitialDir, form.ExeDir);
        EXPECT_EQ(Recorder.Requests[0].DefaultExt, QStringLiteral("kvt"));
        ASSERT_EQ(form.Session.Frames().Count(), 1);
        EXPECT_EQ(form.Session.Frames().Frames(0)->Name, QStringLiteral("FromFile"));
        // Opening selects the first frame, and the item list already shows that frame's single
        // item.
        EXPECT_EQ(form.Session.CurFrame(), form.Session.Frames().Frames(0));
        EXPECT_EQ(form.ListBoxItems->Count(), 1);
        EXPECT_EQ(form.Session.Infos().LineCount(), 0); // opening empties the message list
        EXPECT_EQ(form.ListBoxInfos->Count(), 0);
        EXPECT_EQ(form.Session.ProjectFile(), project);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Vextal2 - other.kvt"));
    }

    // OK, then the dialog cancelled: an empty project named newfile.kvt.
    {
        // Drops the log, requests and answers of the block before. The object stays in place, so
        // pointers to it remain valid until StartRecorded replaces the window.
        Recorder = TRecordingPrompts();
        // A project named in the arguments is already open when Start returns, as the next line
        // relies on.
        TFormMain& form = StartRecorded({project});
        ASSERT_EQ(form.Session.Frames().Count(), 1);
        Recorder.ConfirmAnswers = {true};
        form.Act_file_Open->trigger();
        EXPECT_EQ(Recorder.Log.size(), 2);
        // OK clears the project before the dialog appears, so cancelling the dialog does not bring
        // the old one back.
        EXPECT_EQ(form.Session.Frames().Count(), 0);
        EXPECT_EQ(form.Session.CurFrame(), nullptr);
        EXPECT_EQ(form.Session.ProjectFile(), form.ExeDir + rsNewFileName);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Vextal2 - newfile.kvt"));
    }

    // Without frames nothing is asked; the dialog starts at the current project file.
    {
        Recorder = TRecordingPrompts();
        TFormMain& form = StartRecorded();
        form.Act_file_Open->trigger();
        // One entry and no Confirm: with no frames there is nothing to lose.
        EXPECT_EQ(Recorder.Log, QStringList{QStringLiteral("File|ファイルを開く|") + form.ExeDir +
                                            rsNewFileName});
    }
}

TEST_F(FileCommands, OpenProjectIgnoresOtherExtensionsAndNamesAMissingFile) {
    TFormMain& form = StartRecorded();
    TVXList* frame = AddFrame();
    form.Session.OpenProject(PathOf(QStringLiteral("picture.png")));
    EXPECT_EQ(form.Session.Frames().Count(), 1);
    EXPECT_EQ(form.Session.CurFrame(), frame);
    EXPECT_EQ(form.Session.ProjectFile(), form.ExeDir + rsNewFileName);

    const QString missing = PathOf(QStringLiteral("Missing.KVT"));
    form.Session.OpenProject(missing);
    EXPECT_EQ(form.Session.Frames().Count(), 0);
    EXPECT_EQ(form.Session.CurFrame(), nullptr);
    EXPECT_EQ(form.ListBoxFrames->Count(), 0);
    EXPECT_EQ(form.ListBoxItems->Count(), 0);
    EXPECT_TRUE(form.PreviewState.DrawList().empty());
    EXPECT_EQ(form.Session.ProjectFile(), missing);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vextal2 - Missing.KVT"));
}

// A project file that exists but cannot be read gives an error line; the window keeps its project
// and its name.
TEST_F(FileCommands, UnreadableProjectReportsAndKeepsTheProjectAndItsName) {
    TFormMain& form = StartRecorded();
    const QString good = PathOf(QStringLiteral("good.kvt"));
    WriteSmallProject(good, QStringLiteral("F"));
    // A project has to be open first, or there would be nothing whose survival could be checked.
    form.Session.OpenProject(good);
    ASSERT_EQ(form.Session.Frames().Count(), 1);
    const QString big = PathOf(QStringLiteral("big.kvt"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The shift is done in 64 bits because 1 << 31 does not fit an int. Setting only the
        // length gives 2 GiB without writing any data.
        ASSERT_TRUE(f.resize(qint64(1) << 31)); // over what a project may be; sparse
    }
    Recorder.FileAnswers = {big};
    TriggerQueued(form.Act_file_Open); // "Clear?" is answered Cancel by default
    // The file is rejected before the open project is touched, so both its name and its frame are
    // still there.
    EXPECT_EQ(form.Session.ProjectFile(), good);
    EXPECT_EQ(form.Session.Frames().Count(), 1);
    ASSERT_EQ(form.Session.Infos().LineCount(), 1);
    EXPECT_EQ(form.Session.Infos().LineAt(0)->Kind, ikError);
    // The limit is kept in bytes and shown in units of 2 to the power 20, hence the shift.
    EXPECT_EQ(LineText(0), rsReadError.arg(big) + rsFileTooLarge.arg(VXMaxProjectFileBytes >> 20));
    EXPECT_EQ(form.ListBoxInfos->Count(), 1);
}

// Items naming a missing frame are left out with an error line each; whatever was read is shown
// consistently. Garbage bytes around the sections are passed over.
TEST_F(FileCommands, BrokenProjectsOpenWithErrorLinesAndConsistentLists) {
    TFormMain& form = StartRecorded();
    const QByteArray picture = MakePicture(Dir.path(), QStringLiteral("pic.png"), 5, 4).toUtf8();
    const QString broken = PathOf(QStringLiteral("broken.kvt"));
    using namespace std::string_literals;
    const QByteArray head = QByteArray::fromStdString(
        "\xff\xfe\0\x01garbage\x80\x81\r\n[KVT]\r\nFrameCount=1\r\nItemCount=3\r\n"
        "\x82\xa0\xfe\xfd\0\r\n[Frame_1]\r\nName=\"F\"\r\n[Item_1]\r\nName=\""s);
    WriteTestFile(broken, head + picture + "\"\r\nVisible=1\r\nFrame=5\r\n[Item_2]\r\nName=\"" +
                              picture +
                              "\"\r\nVisible=1\r\nFrame=0\r\nPosX=3\r\n[Item_3]\r\n"
                              "Frame=zz\r\n\x01\x02");
    form.Session.Infos().AddMessage(QStringLiteral("before"));
    form.Session.RefreshInfoList();

    form.Session.OpenProject(broken);
    ASSERT_EQ(form.Session.Frames().Count(), 1);
    TVXList* frame = form.Session.Frames().Frames(0);
    EXPECT_EQ(form.Session.CurFrame(), frame);
    ASSERT_EQ(frame->Count(), 2);
    EXPECT_EQ(frame->Items(0)->PosX, 3);
    form.Session.WaitForPictures(); // read on a worker
    EXPECT_TRUE(frame->Items(0)->Loaded);
    EXPECT_TRUE(frame->Items(1)->Path.isEmpty());
    EXPECT_EQ(form.ListBoxFrames->Count(), 1);
    EXPECT_EQ(form.ListBoxFrames->ItemIndex(), 0);
    EXPECT_EQ(form.ListBoxItems->Count(), 2);
    EXPECT_EQ(form.ListBoxItems->SelCount(), 0);
    EXPECT_FALSE(form.PreviewState.DrawListDirty());
    EXPECT_EQ(form.PreviewState.DrawList(), TVXDrawList{frame->Items(0)});
    ASSERT_EQ(form.Session.Infos().LineCount(), 1);
    EXPECT_EQ(form.Session.Infos().LineAt(0)->Kind, ikError);
    EXPECT_EQ(LineText(0),
              rsItemFrameError.arg(broken, QStringLiteral("Item_1"), QStringLiteral("5")));
    EXPECT_EQ(form.ListBoxInfos->Count(), 1);
    EXPECT_EQ(form.Session.ProjectFile(), broken);

    // No frames at all: every item is left out, told in one line with how many more.
    const QString noFrames = PathOf(QStringLiteral("noframes.kvt"));
    WriteTestFile(noFrames, "[KVT]\r\nFrameCount=0\r\nItemCount=2\r\n[Item_1]\r\nVisible=1\r\n");
    form.Session.OpenProject(noFrames);
    EXPECT_EQ(form.Session.Frames().Count(), 0);
    EXPECT_EQ(form.Session.CurFrame(), nullptr);
    EXPECT_EQ(form.ListBoxItems->Count(), 0);
    EXPECT_TRUE(form.PreviewState.DrawList().empty());
    ASSERT_EQ(form.Session.Infos().LineCount(), 1);
    const QString first = rsItemFrameError.arg(noFrames, QStringLiteral("Item_1"), "0");
    EXPECT_EQ(LineText(0), first + rsMoreOfTheSame.arg(1));

    // Nothing but garbage: an empty project under that name.
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise.append(char((i * 7919 + 13) & 0xFF));
    const QString garbage = PathOf(QStringLiteral("garbage.kvt"));
    WriteTestFile(garbage, noise);
    form.Session.OpenProject(garbage);
    EXPECT_EQ(form.Session.Frames().Count(), 0);
    EXPECT_EQ(form.Session.ProjectFile(), garbage);
}

// The composite of a project named on the command line, against one computed here with QPainter
// from the same pictures.
TEST_F(FileCommands, CommandLineProjectShowsItsComposite) {
    QImage opaque(9, 7, QImage::Format_RGB32);
    QImage alpha(6, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x) {
            if (y < 7) opaque.setPixel(x, y, qRgb(20 * x, 30 * y, 200));
            if (x < 6) alpha.setPixel(x, y, qRgba(250, 40 * x, 25 * y, 40 * x + 20));
        }
    const QString opaquePath = PathOf(QStringLiteral("opaque.png"));
    const QString alphaPath = PathOf(QStringLiteral("alpha.png"));
    ASSERT_TRUE(opaque.save(opaquePath));
    ASSERT_TRUE(alpha.save(alphaPath));
    const QString project = PathOf(QStringLiteral("Scene.KVT"));
    WriteTestFile(project,
                  QStringLiteral("[KVT]\r\nFrameCount=2\r\nItemCount=3\r\n"
                                 "[Frame_1]\r\nName=\"Back\"\r\n[Frame_2]\r\nName=\"Front\"\r\n"
                                 "[Item_1]\r\nName=\"%1\"\r\nVisible=1\r\nFrame=0\r\n"
                                 "PosX=-2\r\nPosY=3\r\n"
                                 "[Item_2]\r\nName=\"%2\"\r\nVisible=1\r\nFrame=1\r\nTrans=1\r\n"
                                 "PosX=4\r\nPosY=5\r\n"
                                 "[Item_3]\r\nName=\"%1\"\r\nVisible=0\r\nFrame=1\r\n")
                      .arg(opaquePath, alphaPath)
                      .toUtf8());

    TFormMain& form = StartRecorded({project});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Session.WaitForPictures(); // read on workers
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vextal2 - Scene.KVT"));
    EXPECT_EQ(form.PreviewState.DrawList().size(), 2u);
    const QImage shot = form.PaintBoxView->grab().toImage().convertToFormat(QImage::Format_RGB32);

    QImage expected(shot.size(), QImage::Format_RGB32);
    expected.fill(qRgb(160, 160, 164));
    QPainter painter(&expected);
    painter.drawImage(QPoint(-2, 3), QImage(opaquePath));
    painter.drawImage(QPoint(4, 5), QImage(alphaPath));
    painter.end();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const QRgb got = shot.pixel(x, y);
            const QRgb want = expected.pixel(x, y);
            EXPECT_LE(std::abs(qRed(got) - qRed(want)), 1) << x << "," << y;
            EXPECT_LE(std::abs(qGreen(got) - qGreen(want)), 1) << x << "," << y;
            EXPECT_LE(std::abs(qBlue(got) - qBlue(want)), 1) << x << "," << y;
        }
    EXPECT_EQ(shot.pixel(0, 3), qRgb(40, 0, 200));
    EXPECT_EQ(shot.pixel(19, 19), qRgb(160, 160, 164));
}

} // namespace
