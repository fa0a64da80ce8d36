// The main window shell: start-up, New, About, the error handler, the shared operations, drops.
#include "UiSupport.h"
#include "VXApp.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXFiler.h"
#include "VXFind.h"
#include "VXImageView.h"
#include "VXListBox.h"
#include "VXMemo.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Runs the main window through its actions, idle updates, drops and command line, and reads the
// outcome from the session, the list boxes, the title and the log of prompts. Start opens the
// window, and helpers such as AddFrame and AddItem fill the session directly, so a list box shows
// such changes after the matching refresh call. Answers to confirmations are queued before the
// action that asks. Enabled states follow the idle update, which the tests either call themselves
// or reach by letting the event loop wait.
class MainWindow : public ::testing::Test, public TMainWindowFixture {
protected:
    // Runs an action the way the event loop does, so that its errors pass the application.
    void TriggerQueued(QAction* action) {
        // The queued call runs inside processEvents below. A direct trigger() would let the
        // exception come out in the test body instead of reaching the application's handler.
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }

    // Entries containing "://" are taken as URLs and the rest as local paths, so one drop can mix
    // both. The mime data lives on the stack and outlasts both events, which merely point to it.
    void Drop(const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << (p.contains(u"://") ? QUrl(p) : QUrl::fromLocalFile(p));
        data.setUrls(urls);
        // As the platform delivers it: the drop goes to the widget that accepted the enter.
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(Form.get(), &enter);
        // A failed ASSERT in a helper leaves the helper, not the calling test; here it means the
        // drop is not sent after a refused enter.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form.get(), &drop);
    }

    QString LastInfoText() {
        // The kind is checked before the cast, because Text is read through the error type. A last
        // line of another kind gives a text that none of the expected errors equals.
        const auto* entry = Form->Session.Infos().LineAt(Form->Session.Infos().LineCount() - 1);
        if (entry && entry->Kind == ikError) return static_cast<const TVXInfoError*>(entry)->Text;
        return QStringLiteral("<not an error>");
    }
};

TEST_F(MainWindow, StartsEmptyWithNewFileTitleAndFileCommandsDisabled) {
    TFormMain& form = Start();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vextal2 - newfile.kvt"));
    EXPECT_EQ(form.Session.ProjectFile(), form.ExeDir + QStringLiteral("newfile.kvt"));
    EXPECT_TRUE(form.ExeDir.endsWith(QDir::separator()));
    EXPECT_EQ(form.ListBoxFrames->Count(), 0);
    EXPECT_EQ(form.ListBoxItems->Count(), 0);
    EXPECT_EQ(form.ListBoxInfos->Count(), 0);
    EXPECT_FALSE(form.Session.HasCurFrame());
    EXPECT_TRUE(form.NoItemSelected());

    // Enabled states are brought up to date by the idle handler, not by the change itself, so it
    // is called before each group of checks.
    form.AppEventsVXIdle();
    EXPECT_FALSE(form.Act_file_New->isEnabled());
    EXPECT_FALSE(form.Act_file_Save->isEnabled());
    EXPECT_FALSE(form.Act_file_SaveAs->isEnabled());
    EXPECT_TRUE(form.Act_file_Open->isEnabled());
    EXPECT_FALSE(form.Act_item_Add->isEnabled());

    AddFrame();
    form.AppEventsVXIdle();
    EXPECT_TRUE(form.Act_file_New->isEnabled());
    EXPECT_TRUE(form.Act_file_Save->isEnabled());
    EXPECT_TRUE(form.Act_file_SaveAs->isEnabled());
    EXPECT_TRUE(form.Act_item_Add->isEnabled());
}

TEST_F(MainWindow, IdleUpdateRunsWhenTheEventLoopWaits) {
    TFormMain& form = Start();
    // Runs a nested event loop for 20 milliseconds with nothing else to do, so that it goes idle
    // and the update runs without being called by hand.
    const auto spin = [] {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // Sets a state that is wrong for an empty project, so that finding it disabled afterwards
    // proves the idle update ran.
    form.Act_file_New->setEnabled(true);
    spin();
    EXPECT_FALSE(form.Act_file_New->isEnabled());
    AddFrame();
    spin();
    EXPECT_TRUE(form.Act_file_New->isEnabled());
}

TEST_F(MainWindow, DesignLayoutAndRowHeights) {
    TFormMain& form = Start();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.width(), 734);
    // The status bar below adds its own height: the panes keep their design sizes.
    ASSERT_TRUE(form.statusBar()->isVisible());
    // The menu bar and status bar are taken off the window height, so what remains is the height
    // of the panes.
    EXPECT_EQ(form.height() - form.menuBar()->sizeHint().height() - form.statusBar()->height(),
              543);
    EXPECT_EQ(form.PanelFrameWidth(), 105);
    EXPECT_EQ(form.ListItemsHeight(), 116);
    EXPECT_EQ(form.PanelInfoHeight(), 83);
    // The row height comes from the font: a font height of 12 plus 6 gives 18. The message list
    // has its own height of 16.
    const int rowHeight = VXFontHeight(form.ListBoxFrames->font()) + 6;
    EXPECT_EQ(rowHeight, 18);
    EXPECT_EQ(form.ListBoxFrames->ItemHeight(), rowHeight);
    EXPECT_EQ(form.ListBoxItems->ItemHeight(), rowHeight);
    EXPECT_EQ(form.ListBoxInfos->ItemHeight(), 16);
    EXPECT_EQ(form.ListBoxItems->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(form.ListBoxFrames->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(form.Act_show_FrameList->isChecked());
    EXPECT_TRUE(form.Act_show_ItemList->isChecked());
    EXPECT_TRUE(form.Act_show_InfoList->isChecked());
}

TEST_F(MainWindow, PanelSizesSetBeforeShowingHold) {
    TFormMain& form = Start();
    // These sizes are set while the window is still hidden and have to survive the first layout.
    // The last change below checks that the width can still be set once the window is shown.
    form.SetPanelFrameWidth(150);
    form.SetListItemsHeight(60);
    form.SetPanelInfoHeight(120);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.PanelFrameWidth(), 150);
    EXPECT_EQ(form.ListItemsHeight(), 60);
    EXPECT_EQ(form.PanelInfoHeight(), 120);
    form.SetPanelFrameWidth(90);
    EXPECT_EQ(form.PanelFrameWidth(), 90);
}

TEST_F(MainWindow, SideWindowsAreHiddenToolWindowsOfTheMainWindow) {
    TFormMain& form = Start();
    form.CreateSideWindows();
    // The list copies the window pointers, so it is built after CreateSideWindows has run.
    const QList<QPair<QWidget*, QString>> windows = {
        {form.FormFileBrowser, QStringLiteral("FileBrowser")},
        {form.FormFindDlg, QStringLiteral("検索")},
        {form.FormImageView, QStringLiteral("ImageView")},
        {form.FormMemo, QStringLiteral("Memo")},
    };
    for (const auto& [window, caption] : windows) {
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isWindow());
        EXPECT_FALSE(window->isVisible());
        // The main window is the Qt parent, so the side windows are destroyed along with it, while
        // isWindow above confirms that they are still separate windows.
        EXPECT_EQ(window->parentWidget(), &form);
        EXPECT_EQ(window->windowTitle(), caption);
    }
    EXPECT_EQ(form.FormFileBrowser->windowType(), Qt::Tool);
    EXPECT_EQ(form.FormImageView->windowType(), Qt::Tool);
    EXPECT_EQ(form.FormMemo->windowType(), Qt::Tool);
}

TEST_F(MainWindow, NewWithCancelChangesNothing) {
    TFormMain& form = Start();
    TVXList* frame = AddFrame();
    AddItem(frame, QStringLiteral("/nowhere/a.png"));
    form.Session.RefreshItemList();
    form.Session.Infos().AddMessage(QStringLiteral("kept"));
    form.Session.RefreshInfoList();
    // The queued answer stands for Cancel. The log then holds one entry made of the prompt's kind,
    // caption and text.
    Prompts.ConfirmAnswers = {false};

    form.Act_file_New->trigger();

    EXPECT_EQ(Prompts.Log, QStringList{QStringLiteral("Confirm|Clear確認|初期化しますか？")});
    EXPECT_EQ(form.Session.Frames().Count(), 1);
    // The same frame object must still be current, not merely an equal one.
    EXPECT_EQ(form.Session.CurFrame(), frame);
    EXPECT_EQ(form.ListBoxItems->Count(), 1);
    EXPECT_EQ(form.Session.Infos().LineCount(), 1);
}

TEST_F(MainWindow, NewWithOkEmptiesProjectAndMessagesButKeepsClipboard) {
    // Starting with a file that does not exist leaves the project file empty and the title bare,
    // so the newfile.kvt checked at the end must come from New.
    TFormMain& form = Start({QStringLiteral("/no/such/file.kvt")});
    TVXList* frame = AddFrame();
    AddItem(frame, QStringLiteral("/nowhere/a.png"));
    // This item lies in the clipboard, outside the frames, and is expected to outlive the
    // clearing.
    AddItem(&form.Session.ItemClipboard(), QStringLiteral("/nowhere/b.png"));
    form.Session.RefreshItemList();
    form.Session.Infos().AddError(QStringLiteral("old"));
    form.Session.RefreshInfoList();
    // Marks the view as painted first, so that the dirty view found below is the work of New.
    form.PreviewState.ViewPainted();
    Prompts.ConfirmAnswers = {true};

    form.Act_file_New->trigger();

    EXPECT_EQ(form.Session.Frames().Count(), 0);
    EXPECT_EQ(form.Session.CurFrame(), nullptr);
    EXPECT_TRUE(form.PreviewState.DrawList().empty());
    EXPECT_EQ(form.Session.Infos().LineCount(), 0);
    EXPECT_EQ(form.Session.ItemClipboard().Count(), 1);
    EXPECT_TRUE(form.PreviewState.ViewDirty());
    EXPECT_EQ(form.ListBoxFrames->Count(), 0);
    EXPECT_EQ(form.ListBoxItems->Count(), 0);
    EXPECT_EQ(form.ListBoxInfos->Count(), 0);
    EXPECT_EQ(form.Session.ProjectFile(), form.ExeDir + QStringLiteral("newfile.kvt"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vextal2 - newfile.kvt"));

    // With no frames New asks nothing.
    Prompts.Log.clear();
    form.Act_file_New->trigger();
    EXPECT_TRUE(Prompts.Log.isEmpty());
}

TEST_F(MainWindow, AboutShowsNameAndVersion) {
    TFormMain& form = Start();
    form.Act_help_About->trigger();
    ASSERT_EQ(Prompts.Log.size(), 1);
    // The message carries a carriage return as its line break. VXLineBreaks turns it into a line
    // feed, and the space after it stays.
    EXPECT_EQ(Prompts.Log[0], QStringLiteral("Message|バージョン情報|Vextal2\r ver2.0.0.1"));
    EXPECT_EQ(VXLineBreaks(QStringLiteral("Vextal2\r ver2.0.0.1")),
              QStringLiteral("Vextal2\n ver2.0.0.1"));
}

TEST_F(MainWindow, ErrorsEscapingHandlersBecomeTheLastErrorLine) {
    TFormMain& form = Start();
    form.Session.Infos().AddMessage(QStringLiteral("before"));
    form.Session.RefreshInfoList();
    auto* failing = new QAction(&form);
    int thrown = 0;
    QObject::connect(failing, &QAction::triggered, &form, [&] {
        // Each trigger throws the next kind of exception. The cases need no break, since each of
        // them leaves by throwing.
        switch (thrown++) {
        case 0:
            RaiseListIndexError(5);
        case 1:
            throw std::runtime_error("plain failure");
        case 2:
            // bad_alloc is also a std::exception, yet it must end up with its own text and not the
            // general one with what() appended.
            throw std::bad_alloc();
        default:
            // An int has no message to show, so this must give the text for unknown errors.
            throw 42;
        }
    });

    TriggerQueued(failing);
    EXPECT_EQ(form.Session.Infos().LineCount(), 2);
    EXPECT_EQ(LastInfoText(), QStringLiteral("リストのインデックスが範囲を超えています (5)"));
    EXPECT_EQ(form.ListBoxInfos->Count(), 2);
    // The list moves to the line just added: "before" is row 0 and the error row 1. After three
    // more errors the current row is 4.
    EXPECT_EQ(form.ListBoxInfos->ItemIndex(), 1);

    TriggerQueued(failing);
    EXPECT_EQ(LastInfoText(), QStringLiteral("エラーが発生しました: plain failure"));
    TriggerQueued(failing);
    EXPECT_EQ(LastInfoText(), rsOutOfMemory);
    TriggerQueued(failing);
    EXPECT_EQ(LastInfoText(), rsUnknownError);
    EXPECT_EQ(form.ListBoxInfos->ItemIndex(), 4);

    // An error caught elsewhere goes the same way.
    try {
        throw EVXError(QStringLiteral("routed"));
    } catch (...) {
        // Has to be called inside the catch block, where the exception is still the current one
        // and can be examined.
        TVXApplication::HandleCurrentException();
    }
    EXPECT_EQ(LastInfoText(), QStringLiteral("routed"));
    EXPECT_EQ(form.ListBoxInfos->ItemIndex(), 5);
}

TEST_F(MainWindow, ExitClosesTheWindow) {
    TFormMain& form = Start();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Act_file_Exit->trigger();
    // The window is still read after Exit, so the action has to close it without destroying it.
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindow, PreviewPaintRebuildsAStaleDrawList) {
    TFormMain& form = Start();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TVXList* frame = AddFrame();
    // The first item alone is switched visible. The second keeps its initial state and must stay
    // out of the draw list.
    AddItem(frame, QStringLiteral("/x/a.png"))->Visible = true;
    AddItem(frame, QStringLiteral("/x/b.png"));
    form.PreviewState.InvalidateDrawList();
    form.AppEventsVXIdle();
    // Painting happens later, from the event loop, so this waits until the paint has rebuilt the
    // list and removed the dirty mark.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.PreviewState.DrawListDirty(); }));
    ASSERT_EQ(form.PreviewState.DrawList().size(), 1u);
    EXPECT_EQ(form.PreviewState.DrawList()[0], frame->Items(0));
}

TEST_F(MainWindow, FindItemOwnerById) {
    TFormMain& form = Start();
    TVXList* first = AddFrame();
    TVXList* second = AddFrame();
    AddItem(first, QStringLiteral("/x/a.png"));
    AddItem(second, QStringLiteral("/x/a.png"));
    AddItem(second, QStringLiteral("/x/b.png"));
    // Four items share this path, so a search by path would be ambiguous; the Id tells them apart.
    // The target is the third item of the second frame, hence 1 and 2 below.
    TVXItem* target = AddItem(second, QStringLiteral("/x/a.png"));
    TVXItem* copy = AddItem(&form.Session.ItemClipboard(), QStringLiteral("/x/a.png"));

    int f = -1, i = -1;
    ASSERT_TRUE(form.Session.FindItemOwner(target->Id, f, i));
    EXPECT_EQ(f, 1);
    EXPECT_EQ(i, 2);
    // An item in the clipboard belongs to no frame, and 0 is no item's Id here, so both searches
    // fail.
    EXPECT_FALSE(form.Session.FindItemOwner(copy->Id, f, i));
    EXPECT_FALSE(form.Session.FindItemOwner(0, f, i));
}

TEST_F(MainWindow, SelectFrameOfNoneKeepsTheFrameRow) {
    TFormMain& form = Start();
    AddFrame();
    TVXList* second = AddFrame();
    AddItem(second, QStringLiteral("/x/a.png"));
    AddItem(second, QStringLiteral("/x/b.png"));
    form.Session.SelectFrame(second);
    EXPECT_EQ(form.ListBoxFrames->ItemIndex(), 1);
    EXPECT_EQ(form.ListBoxItems->Count(), 2);

    // With no frame selected the item list empties, but the frame list keeps its row 1. The row of
    // the frame list therefore does not tell whether there is a current frame.
    form.Session.SelectFrame(nullptr);
    EXPECT_EQ(form.Session.CurFrame(), nullptr);
    EXPECT_EQ(form.ListBoxFrames->ItemIndex(), 1);
    EXPECT_EQ(form.ListBoxItems->Count(), 0);
    EXPECT_TRUE(form.NoItemSelected());

    form.Session.SelectFrame(form.Session.Frames().Frames(0));
    EXPECT_EQ(form.ListBoxFrames->ItemIndex(), 0);
}

TEST_F(MainWindow, DroppedPicturesNeedACurrentFrame) {
    TFormMain& form = Start();
    const QString a = MakePicture(Dir.path(), QStringLiteral("a.png"));
    const QString b = MakePicture(Dir.path(), QStringLiteral("b.bmp"));
    const QString missing = Dir.filePath(QStringLiteral("gone.png"));

    // Without a current frame the pictures are ignored silently: no frame is made and no message
    // is added.
    Drop({a, b});
    EXPECT_EQ(form.Session.Frames().Count(), 0);
    EXPECT_EQ(form.Session.Infos().LineCount(), 0);

    TVXList* frame = AddFrame();
    // Brings the draw list up to date first, so that the check at the end can tell whether the
    // drop made it stale.
    form.PreviewState.ComposeDrawList();
    // The missing file, the folder and the web address are skipped without a message, and the two
    // pictures keep the order in which they were dropped.
    Drop({a, missing, Dir.path(), QStringLiteral("http://example.com/c.png"), b});
    ASSERT_EQ(frame->Count(), 2);
    EXPECT_EQ(frame->Items(0)->Path, a);
    EXPECT_EQ(frame->Items(1)->Path, b);
    for (const TVXItem* item : frame->List()) {
        EXPECT_FALSE(item->Visible);
        EXPECT_FALSE(item->Loaded);
    }
    EXPECT_EQ(form.ListBoxItems->Count(), 2);
    // The new items are not visible, so the draw list stays valid and needs no rebuilding.
    EXPECT_FALSE(form.PreviewState.DrawListDirty());
    EXPECT_EQ(form.Session.Infos().LineCount(), 0);
}

TEST_F(MainWindow, DroppedProjectFileIsOpened) {
    TFormMain& form = Start();
    const QString project = Dir.filePath(QStringLiteral("second.KVT"));
    // Of two project files the second ends up open, and its ending is recognised in capitals too.
    // Neither file is created here, yet the project name and the title change.
    Drop({Dir.filePath(QStringLiteral("first.kvt")), project});
    EXPECT_EQ(form.Session.ProjectFile(), QDir::toNativeSeparators(project));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vextal2 - second.KVT"));
}

TEST_F(MainWindow, CommandLineArgument) {
    const QString kvt = MakeTestFile(Dir.path(), QStringLiteral("Old.KVT"));
    const QString picture = MakePicture(Dir.path(), QStringLiteral("a.png"));

    struct TCase {
        QStringList Args;
        QString Title;
        QString ProjectFile;
    };
    // The first argument decides: a project file there is opened, while one in second place is
    // ignored. A picture or a missing file leaves both the project file and its part of the title
    // empty.
    const TCase cases[] = {
        {{QStringLiteral("/nonexistent")}, QStringLiteral("Vextal2"), QString()},
        {{picture}, QStringLiteral("Vextal2"), QString()},
        {{kvt, QStringLiteral("/nonexistent")}, QStringLiteral("Vextal2 - Old.KVT"), kvt},
        {{QStringLiteral("/nonexistent"), kvt}, QStringLiteral("Vextal2"), QString()},
    };
    for (const TCase& c : cases) {
        // Every case gets a new start, so nothing carries over from the arguments of the case
        // before.
        TFormMain& form = Start(c.Args);
        EXPECT_EQ(form.windowTitle(), c.Title) << c.Args.join(u' ').toStdString();
        EXPECT_EQ(form.Session.ProjectFile(), c.ProjectFile) << c.Args.join(u' ').toStdString();
    }
}

} // namespace
