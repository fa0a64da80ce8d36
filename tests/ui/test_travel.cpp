// Pictures that moved, in the main window: the relink entry of the tool menu; files dropped onto
// the preview.
#include "TestSupport.h"
#include "UiSupport.h"
#include "VXConst.h"
#include "VXFirstLook.h"
#include "VXListBox.h"
#include "VXPaintBox.h"
#include "VXPicItems.h"
#include "VXSession.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class Travel : public ::testing::Test, public TMainWindowFixture {};

TEST_F(Travel, RelinkEntryBringsTheMissingPicturesBackFromAFolder) {
    QDir(Dir.path()).mkpath(QStringLiteral("lib/sub"));
    const QString pic =
        MakePicture(Dir.filePath(QStringLiteral("lib/sub")), QStringLiteral("a.png"));
    const QString project = Dir.filePath(QStringLiteral("p.kvt"));
    WriteTestFile(project, "[KVT]\r\nFrameCount=1\r\nItemCount=2\r\n"
                           "[Item_1]\r\nName=\"/nowhere/sub/a.png\"\r\nVisible=1\r\nFrame=0\r\n"
                           "[Item_2]\r\nName=\"/nowhere/b.png\"\r\nVisible=1\r\nFrame=0\r\n");
    TFormMain& form = Start({project});
    form.Session.WaitForPictures();
    TVXItem* item = form.Session.Frames().Frames(0)->Items(0);
    EXPECT_FALSE(item->Loaded);

    Prompts.FolderAnswers.push_back(Dir.filePath(QStringLiteral("lib")));
    form.menu_tool_Relink->trigger();
    form.Session.WaitForPictures();
    EXPECT_EQ(item->Path, pic);
    EXPECT_TRUE(item->Loaded);
    EXPECT_FALSE(form.Session.Frames().Frames(0)->Items(1)->Loaded);
}

// The project is read before the window's views are made (its pictures load meanwhile); the
// views then show all of it: both lists, the lines about moved and missing pictures, the title.
TEST_F(Travel, AProjectNamedAtStartFillsEveryViewMadeAfterItWasRead) {
    QDir(Dir.path()).mkpath(QStringLiteral("sub"));
    MakePicture(Dir.filePath(QStringLiteral("sub")), QStringLiteral("a.png"));
    const QString project = Dir.filePath(QStringLiteral("p.kvt"));
    WriteTestFile(project, "[KVT]\r\nFrameCount=2\r\nItemCount=2\r\n"
                           "[Item_1]\r\nName=\"/nowhere/sub/a.png\"\r\nVisible=1\r\nFrame=0\r\n"
                           "[Item_2]\r\nName=\"/nowhere/b.png\"\r\nVisible=1\r\nFrame=0\r\n");
    TFormMain& form = Start({project});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vextal2 - p.kvt"));
    EXPECT_EQ(form.ListBoxFrames->Count(), 2);
    EXPECT_EQ(form.ListBoxFrames->ItemIndex(), 0);
    EXPECT_EQ(form.ListBoxItems->Count(), 2);
    EXPECT_EQ(form.Session.Infos().LineCount(), 2); // one found again, one missing
    EXPECT_EQ(form.ListBoxInfos->Count(), 2);
    EXPECT_TRUE(form.Session.IsModified()); // the new path is to be saved
    form.Session.WaitForPictures();
    EXPECT_TRUE(form.Session.Frames().Frames(0)->Items(0)->Loaded);
}

TEST_F(Travel, PicturesDroppedOnThePreviewLandWhereTheyFell) {
    TFormMain& form = Start();
    AddFrame();
    const QString pic = MakePicture(Dir.path(), QStringLiteral("d.png"), 5, 4);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(pic)});
    QDragEnterEvent enter(QPoint(30, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.PaintBoxView, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(30, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.PaintBoxView, &drop);
    EXPECT_TRUE(drop.isAccepted()); // the main window does not take it as well
    form.Session.WaitForPictures();
    ASSERT_EQ(form.Session.CurFrame()->Count(), 1);
    const TVXItem* item = form.Session.CurFrame()->Items(0);
    EXPECT_TRUE(item->Visible && item->Loaded);
    EXPECT_EQ(item->PosX, 30); // picture pixels at 100 %
    EXPECT_EQ(item->PosY, 20);
}

// A project opened in the window is looked at first: the preview shows the look until the
// pictures are in, and the look is what they then show.
TEST_F(Travel, ThePreviewShowsTheFirstLookUntilThePicturesAreIn) {
    QImage tall(60, 3000, QImage::Format_ARGB32);
    QRandomGenerator rng(9);
    for (int y = 0; y < tall.height(); ++y)
        for (int x = 0; x < tall.width(); ++x)
            tall.setPixel(x, y, qRgba(int(rng.bounded(256)), y % 256, x * 4, (x * 7 + y) % 256));
    const QString pic = SavePicture(Dir.path(), QStringLiteral("tall.png"), tall);
    const QString project = Dir.filePath(QStringLiteral("p.kvt"));
    WriteTestFile(project, QStringLiteral("[KVT]\r\nFrameCount=1\r\nItemCount=1\r\n[Item_1]\r\n"
                                          "Name=\"%1\"\r\nVisible=1\r\nFrame=0\r\nTrans=1\r\n"
                                          "PosX=10\r\nPosY=5\r\n")
                               .arg(pic)
                               .toUtf8());
    TFormMain& form = Start();
    form.resize(900, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.PaintBoxView->repaint(); // the preview tells what it shows
    ASSERT_FALSE(form.PreviewState.ViewRegion().isEmpty());
    form.PreviewState.Looker().MinKeptBytes = 0;
    // The preview alone, without the loading note in its corner.
    const auto shot = [&form] {
        form.PaintBoxView->findChild<QWidget*>(QStringLiteral("LoadingNote"))->hide();
        return form.PaintBoxView->grab().toImage();
    };
    // Taken as soon as the session has the look, before any picture read since comes in.
    QImage look;
    QSignalSpy looked(&form.PreviewState.Looker(), &TVXFirstLook::Finished);
    QObject::connect(&form.PreviewState.Looker(), &TVXFirstLook::Finished, [&] {
        EXPECT_FALSE(form.PreviewState.Look().isNull());
        EXPECT_TRUE(form.PreviewState.OpeningPicturesPending());
        look = shot();
    });
    form.Session.OpenProject(project);
    ASSERT_TRUE(looked.wait(10000));
    ASSERT_FALSE(look.isNull());
    EXPECT_NE(look.pixel(12, 7), look.pixel(5, 2)); // the picture over the background
    form.Session.WaitForPictures();
    EXPECT_FALSE(form.PreviewState.OpeningPicturesPending());
    EXPECT_TRUE(form.PreviewState.Look().isNull());
    // Left of the scroll bar that the picture's height now calls for.
    const QRect left(0, 0, look.width() - 40, look.height());
    EXPECT_EQ(shot().copy(left), look.copy(left));
}

} // namespace
