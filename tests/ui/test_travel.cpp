// Pictures that moved, in the main window: the relink entry of the tool menu, drops onto the
// preview, and the note in the preview's corner while pictures are read.
#include "TestSupport.h"
#include "UiSupport.h"
#include "VXConst.h"
#include "VXPaintBox.h"
#include "VXPicItems.h"
#include "VXSession.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class Travel : public ::testing::Test, public TMainWindowFixture {};

TEST_F(Travel, RelinkEntryBringsTheMissingPicturesBackFromAFolder) {
    QDir(Dir.path()).mkpath(QStringLiteral("lib/sub"));
    const QString pic = MakePicture(Dir.filePath(QStringLiteral("lib/sub")), QStringLiteral("a.png"));
    const QString project = Dir.filePath(QStringLiteral("p.kvt"));
    WriteTestFile(project, "[KVT]\r\nFrameCount=1\r\nItemCount=2\r\n"
                           "[Item_1]\r\nName=\"/nowhere/sub/a.png\"\r\nVisible=1\r\nFrame=0\r\n"
                           "[Item_2]\r\nName=\"/nowhere/b.png\"\r\nVisible=1\r\nFrame=0\r\n");
    TFormMain& form = Start({project});
    form.Session.WaitForPictures();
    TVXItem* item = form.Session.Frames.Frames(0)->Items(0);
    EXPECT_FALSE(item->Loaded);

    Prompts.FolderAnswers.push_back(Dir.filePath(QStringLiteral("lib")));
    form.menu_tool_Relink->trigger();
    form.Session.WaitForPictures();
    EXPECT_EQ(item->Path, pic);
    EXPECT_TRUE(item->Loaded);
    EXPECT_FALSE(form.Session.Frames.Frames(0)->Items(1)->Loaded);
}

TEST_F(Travel, PicturesDroppedOnThePreviewLandWhereTheyFell) {
    TFormMain& form = Start();
    form.show();
    AddFrame();
    const QString pic = MakePicture(Dir.path(), QStringLiteral("d.png"), 5, 4);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(pic)});
    QDropEvent drop(QPointF(30, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.PaintBoxView, &drop);
    form.Session.WaitForPictures();
    ASSERT_EQ(form.Session.CurFrame->Count(), 1);
    const TVXItem* item = form.Session.CurFrame->Items(0);
    EXPECT_TRUE(item->Visible && item->Loaded);
    EXPECT_EQ(item->PosX, 30);
    EXPECT_EQ(item->PosY, 20);
}

} // namespace
