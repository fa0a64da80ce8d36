// Pictures that moved, in the main window: the relink entry of the tool menu.
#include "TestSupport.h"
#include "UiSupport.h"
#include "VXConst.h"
#include "VXPicItems.h"
#include "VXSession.h"

#include <QAction>
#include <QDir>
#include <QTest>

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

} // namespace
