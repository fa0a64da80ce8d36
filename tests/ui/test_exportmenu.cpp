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
    void Click() {
        QMetaObject::invokeMethod(Form->menu_file_Export, &QAction::trigger, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
    const TVXInfoItem* Last() {
        return Form->Session.Infos().LineAt(Form->Session.Infos().LineCount() - 1);
    }
};

} // namespace

TEST_F(ExportMenu, SitsAfterSaveAsAndIsNoCommand) {
    TFormMain& form = Start();
    const QList<QAction*> entries = form.menu_file->actions();
    const qsizetype at = entries.indexOf(form.Act_file_SaveAs);
    ASSERT_GE(at, 0);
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
    EXPECT_TRUE(Prompts.Log.last().startsWith("File|" + rsExportTitle + "|"));
}

TEST_F(ExportMenu, CancelWritesNothingAndFailuresBecomeErrorLines) {
    TFormMain& form = Start();
    Click(); // the dialog answers Cancel
    EXPECT_EQ(form.Session.Infos().LineCount(), 0);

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
    EXPECT_EQ(form.Session.Infos().LineCount(), 2);
    EXPECT_EQ(Last()->Kind, ikError);
    EXPECT_EQ(static_cast<const TVXInfoError*>(Last())->Text,
              rsExportError.arg(Dir.filePath("no/such/folder/out.png")) +
                  rsNoSuchFolder.arg(Dir.filePath("no/such/folder")));
}
