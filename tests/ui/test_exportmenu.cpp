// "画像として書き出し...": the preview's composite written as a PNG, outcomes in the message list.
#include "UiSupport.h"
#include "VXConst.h"
#include "VXInfoList.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

class ExportMenu : public ::testing::Test, public TMainWindowFixture {
protected:
    // The trigger is queued and then run by processEvents, so the command passes through the
    // application as a real click does, and its outcome is in the message list when this returns.
    void Click() {
        QMetaObject::invokeMethod(Form->menu_file_Export, &QAction::trigger, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
    // Meant for a list with at least one line; an empty one would make the index -1.
    const TVXInfoItem* Last() {
        return Form->Session.Infos().LineAt(Form->Session.Infos().LineCount() - 1);
    }
};

} // namespace

TEST_F(ExportMenu, SitsAfterSaveAsAndIsNoCommand) {
    TFormMain& form = Start();
    const QList<QAction*> entries = form.menu_file->actions();
    const qsizetype at = entries.indexOf(form.Act_file_SaveAs);
    // A missing entry gives -1, and at + 1 would then quietly point at the first entry of the
    // menu.
    ASSERT_GE(at, 0);
    // value() gives a null pointer past the end, so a Save As in last place fails the comparison
    // rather than the access.
    EXPECT_EQ(entries.value(at + 1), form.menu_file_Export);
    EXPECT_EQ(form.menu_file_Export->text(), rsExportMenu);
    EXPECT_EQ(form.ActionListMain->FindAction("menu_file_Export"), nullptr);
}

TEST_F(ExportMenu, WritesTheVisibleCompositeAndReportsIt) {
    Start();
    TVXList* frame = AddFrame();
    const QString pic = MakePicture(Dir.path(), "a.png", 4, 3);
    TVXItem* item = AddItem(frame, pic);
    item->PosX = 2;
    item->PosY = 1;
    item->SetVisible(true);
    AddItem(frame, MakePicture(Dir.path(), "hidden.png", 50, 50)); // hidden: not in the export

    const QString out = Dir.filePath("out.png");
    Prompts.FileAnswers.push_back(out);
    Click();
    ASSERT_EQ(Last()->Kind, ikMessage);
    EXPECT_EQ(static_cast<const TVXInfoMessage*>(Last())->Text, out + rsExported);
    const QImage img(out);
    EXPECT_EQ(img.size(), QSize(6, 4));    // origin canvas: (0, 0) to the item's far corner
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0); // transparent background
    EXPECT_EQ(img.pixel(2, 1), QImage(pic).pixel(0, 0));
    // The name first, then the options for its format.
    ASSERT_GE(Prompts.Log.size(), 2);
    EXPECT_TRUE(Prompts.Log[Prompts.Log.size() - 2].startsWith("File|" + rsExportTitle + "|"));
    EXPECT_EQ(Prompts.Log.last(), "Export|0");
}

// A hat above the origin: the origin canvas cuts it and says so; the canvas of everything drawn
// keeps it, and the choice is offered again next time.
TEST_F(ExportMenu, TheChosenCanvasKeepsOrCutsWhatIsDrawnAndSaysSo) {
    TFormMain& form = Start();
    TVXList* frame = AddFrame();
    const QString body = MakePicture(Dir.path(), "body.png", 4, 4);
    const QString hat = MakePicture(Dir.path(), "hat.png", 2, 2);
    AddItem(frame, body)->SetVisible(true);
    TVXItem* top = AddItem(frame, hat);
    top->PosY = -2;
    top->SetVisible(true);

    const QString cut = Dir.filePath("cut.png");
    Prompts.FileAnswers.push_back(cut);
    Click();
    EXPECT_EQ(QImage(cut).size(), QSize(4, 4));
    ASSERT_EQ(Last()->Kind, ikMessage);
    EXPECT_EQ(static_cast<const TVXInfoMessage*>(Last())->Text, rsExportCutOff.arg("1", hat));

    TVXExportOptions bounds;
    bounds.Canvas = TVXCanvasMode::Bounds;
    const QString whole = Dir.filePath("whole.png");
    Prompts.FileAnswers.push_back(whole);
    Prompts.ExportAnswers.push_back(bounds);
    const int lines = form.Session.Infos().LineCount();
    Click();
    EXPECT_EQ(QImage(whole).size(), QSize(4, 6));
    EXPECT_EQ(form.Session.Infos().LineCount(), lines + 1); // the written line alone
    EXPECT_EQ(static_cast<const TVXInfoMessage*>(Last())->Text, whole + rsExported);

    // The dialog starts at the last answer; Cancel there writes nothing.
    Prompts.FileAnswers.push_back(Dir.filePath("never.png"));
    Prompts.ExportAnswers.push_back(std::nullopt);
    Click();
    EXPECT_EQ(Prompts.Log.last(), QStringLiteral("Export|%1").arg(int(TVXCanvasMode::Bounds)));
    EXPECT_FALSE(QFile::exists(Dir.filePath("never.png")));
    EXPECT_EQ(form.Session.Infos().LineCount(), lines + 1);
}

// The name's extension chooses the format; a name of no format is one error line, before the
// options are asked and without a file.
TEST_F(ExportMenu, TheExtensionChoosesTheFormat) {
    TFormMain& form = Start();
    AddItem(AddFrame(), MakePicture(Dir.path(), "a.png", 4, 3))->SetVisible(true);

    const QString jpeg = Dir.filePath("out.JPG");
    Prompts.FileAnswers.push_back(jpeg);
    Click();
    EXPECT_TRUE(ReadTestFile(jpeg).startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(QImage(jpeg).size(), QSize(4, 3));

    const QString tif = Dir.filePath("out.tif");
    Prompts.FileAnswers.push_back(tif);
    const qsizetype asked = Prompts.Log.size();
    Click();
    EXPECT_EQ(Prompts.Log.size(), asked + 1); // the file dialog only
    ASSERT_EQ(Last()->Kind, ikError);
    EXPECT_EQ(static_cast<const TVXInfoError*>(Last())->Text, rsExportBadFormat.arg(tif));
    EXPECT_FALSE(QFile::exists(tif));
    EXPECT_EQ(form.Session.Infos().LineCount(), 2);
}

TEST_F(ExportMenu, CancelWritesNothingAndFailuresBecomeErrorLines) {
    TFormMain& form = Start();
    Click(); // the dialog answers Cancel
    EXPECT_EQ(form.Session.Infos().LineCount(), 0);

    // The file is asked for before the project is found empty, which is why the error can name it.
    Prompts.FileAnswers.push_back(Dir.filePath("empty.png"));
    Click(); // nothing visible
    ASSERT_EQ(form.Session.Infos().LineCount(), 1);
    EXPECT_EQ(Last()->Kind, ikError);
    EXPECT_EQ(static_cast<const TVXInfoError*>(Last())->Text,
              rsExportError.arg(Dir.filePath("empty.png")) + rsNothingVisible);
    EXPECT_FALSE(QFile::exists(Dir.filePath("empty.png")));

    TVXItem* item = AddItem(AddFrame(), MakePicture(Dir.path(), "b.png"));
    item->SetVisible(true);
    Prompts.FileAnswers.push_back(Dir.filePath("no/such/folder/out.png"));
    Click();
    // The second error is added below the first; a failed export does not clear the list.
    EXPECT_EQ(form.Session.Infos().LineCount(), 2);
    EXPECT_EQ(Last()->Kind, ikError);
    // The reason names the missing folder, not the file.
    EXPECT_EQ(static_cast<const TVXInfoError*>(Last())->Text,
              rsExportError.arg(Dir.filePath("no/such/folder/out.png")) +
                  rsNoSuchFolder.arg(Dir.filePath("no/such/folder")));
}
