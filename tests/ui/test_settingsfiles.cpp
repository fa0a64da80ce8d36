// The settings-driven tools of the main window: the layout file, the command menu, the shortcut
// file, each read from and written to the Setting folder of a temporary program folder.
#include "ArgvRecord.h"
#include "UiSupport.h"
#include "VXCommandFile.h"
#include "VXConst.h"
#include "VXFind.h"
#include "VXIniFile.h"
#include "VXLayoutUtils.h"
#include "VXListBox.h"
#include "VXPicBudget.h"
#include "VXPicItems.h"
#include "VXSession.h"
#include "VXTextFile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's default action while it lives: records the files it is asked to
// open, and opens nothing.
class TDesktopStandIn : public QObject {
    Q_OBJECT
public:
    // The slot is called by its name, so Open must stay a slot taking a QUrl. The handler is
    // registered for the whole process, not for one window.
    TDesktopStandIn() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    // Without this, later file URLs in the process would still be directed at a destroyed object.
    ~TDesktopStandIn() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList Opened;
public slots:
    void Open(const QUrl& url) { Opened.append(url.toLocalFile()); }
};

// The tests write a settings file, start the window on it, act, and compare the window's state,
// its info lines or the file written back. The window reads its files while it starts, so
// PutSetting has to come before Start, or be followed by the matching reload action. The fixture
// owns the window through Form; references returned by Start end with Form.reset().
class SettingsFiles : public ::testing::Test, public TMainWindowFixture {
protected:
    QString SettingFile(const QString& name) const {
        return Dir.filePath(QStringLiteral("Setting/") + name);
    }
    // Creates the folder as a side effect; tests that need it missing must not call this. The text
    // is written byte for byte as UTF-8, so callers supply their own line ends. A failed ASSERT
    // leaves this helper but not the calling test.
    void PutSetting(const QString& name, const QString& text) {
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("Setting")));
        ASSERT_TRUE(WriteFileBytes(SettingFile(name), text.toUtf8()));
    }
    QStringList SettingLines(const QString& name) {
        QStringList lines;
        ReadIniTextLines(SettingFile(name), lines);
        return lines;
    }
    // Runs an action the way the event loop does, so that its errors pass the application.
    void TriggerQueued(QAction* action) {
        // The call is posted, and processEvents delivers it before returning, so the caller can
        // check the outcome at once.
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
    QString LastInfo() {
        const TVXInfoItem* e = Form->Session.Infos().LineAt(Form->Session.Infos().LineCount() - 1);
        if (!e) return QStringLiteral("<none>");
        if (e->Kind == ikError)
            return QStringLiteral("error: ") + static_cast<const TVXInfoError*>(e)->Text;
        if (e->Kind == ikMessage) return static_cast<const TVXInfoMessage*>(e)->Text;
        return QStringLiteral("<other>");
    }
    // Returns the logical index of the first column with this title, which is what sectionSize and
    // resizeSection expect, or -1 if there is none. An empty text finds the column without a
    // title.
    static int Section(const QHeaderView* header, const QString& text) {
        for (int i = 0; i < header->count(); ++i)
            if (header->model()->headerData(i, Qt::Horizontal).toString() == text) return i;
        return -1;
    }
    // Geometry is dependable once the window system has exposed the window, so tests that compare
    // positions or sizes wait here first.
    void ShowAndWait() {
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
};

// ---------------------------------------------------------------------------- layout file

TEST_F(SettingsFiles, WithoutAFileTheDesignLayoutIsWrittenWholeAtClose) {
    // Closing does not create the folder, so without this line there would be no file to read
    // back.
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("Setting")));
    TFormMain& form = Start();
    ShowAndWait();
    EXPECT_EQ(form.PanelFrameWidth(), 105);
    // At the top-left corner, placed by the program so that a window manager leaves it there.
    EXPECT_EQ(form.pos(), QPoint(0, 0));
    EXPECT_TRUE(form.testAttribute(Qt::WA_Moved));
    form.close();
    const QStringList lines = SettingLines(rsLayoutFile);
    const QStringList keys = lines.filter(QStringLiteral("="));
    // Five keys of Form, one size for each of the three panels and three switches make 11; the
    // column widths of the two headers add 2 and 10, which gives 23.
    EXPECT_EQ(keys.size(), 11 + 2 + 10);
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"[Form]", "Maximized=0"}));
    // The two Width lines are looked up without their section; the values tell them apart, 734 for
    // the window and 105 for the frame panel.
    EXPECT_TRUE(lines.contains(QStringLiteral("Width=734")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Width=105")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Memo1=150")));
    // The last element is empty because the file ends with a blank line after the switches.
    EXPECT_EQ(lines.mid(lines.size() - 5),
              (QStringList{"[Show]", "FrameList=1", "ItemList=1", "InfoList=1", ""}));
}

TEST_F(SettingsFiles, LayoutReadAppliedAndRewrittenWithTheNewGeometry) {
    // One file covers the reader's tolerance: blanks around "=", section and key names in another
    // case, letters where a number belongs, and an empty key, which sets the width of the untitled
    // column. Extra and [Other] mean nothing to the window and are there to be dropped when the
    // file is rewritten.
    PutSetting(rsLayoutFile, QStringLiteral("[Form]\r\nLeft=30\r\nTop=40\r\nWidth=700\r\n"
                                            "Height=520\r\nExtra=1\r\n"
                                            "[PanelFrame]\r\nWidth = 150\r\n"
                                            "[listitems]\r\nheight=90\r\n"
                                            "[PanelInfo]\r\nHeight=120\r\n"
                                            "[HeadItem]\r\nMemo1=222\r\nMemo2=abc\r\n=25\r\n"
                                            "[Show]\r\nItemList=0\r\n[Other]\r\nA=1\r\n"));
    TFormMain& form = Start();
    ShowAndWait();
    // geometry() leaves out the window frame, so Left and Top are the corner of the client area.
    EXPECT_EQ(form.geometry(), QRect(30, 40, 700, 520));
    EXPECT_EQ(form.PanelFrameWidth(), 150);
    EXPECT_EQ(form.ListItemsHeight(), 90);
    EXPECT_EQ(form.PanelInfoHeight(), 120);
    EXPECT_EQ(form.HeaderItems->sectionSize(Section(form.HeaderItems, "Memo1")), 222);
    EXPECT_EQ(form.HeaderItems->sectionSize(Section(form.HeaderItems, "Memo2")), 60); // letters
    EXPECT_EQ(form.HeaderItems->sectionSize(Section(form.HeaderItems, "")), 25);
    EXPECT_FALSE(form.Act_show_ItemList->isChecked());
    EXPECT_TRUE(form.Act_show_FrameList->isChecked());

    // The user moves, sizes and widens; closing writes what is there now, and nothing else.
    form.setGeometry(60, 70, 800, 600);
    form.HeaderItems->resizeSection(Section(form.HeaderItems, "Memo1"), 260);
    form.SetPanelFrameWidth(120);
    // A window manager may apply a new geometry later, and closing too early could write the old
    // one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.geometry() == QRect(60, 70, 800, 600); }));
    form.close();
    TVXIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(SettingFile(rsLayoutFile)));
    // The names come back in the program's own spelling and order: [listitems] has become
    // ListItems, HeadFrame was added and [Other] is gone.
    EXPECT_EQ(ini.SectionNames(), (QStringList{"Form", "PanelFrame", "ListItems", "PanelInfo",
                                               "HeadFrame", "HeadItem", "Show"}));
    EXPECT_EQ(ini.KeyNames("Form"), (QStringList{"Maximized", "Left", "Top", "Width", "Height"}));
    EXPECT_EQ(ini.ReadInteger("Form", "Left", -1), 60);
    EXPECT_EQ(ini.ReadInteger("Form", "Top", -1), 70);
    EXPECT_EQ(ini.ReadInteger("Form", "Width", -1), 800);
    EXPECT_EQ(ini.ReadInteger("Form", "Height", -1), 600);
    EXPECT_EQ(ini.ReadInteger("PanelFrame", "Width", -1), 120);
    EXPECT_EQ(ini.ReadInteger("HeadItem", "Memo1", -1), 260);
    // The empty key survives the round trip: 25 was read, never changed, and is written again.
    EXPECT_EQ(ini.ReadInteger("HeadItem", "", -1), 25);
    EXPECT_EQ(ini.ReadInteger("Show", "ItemList", -1), 0);
}

TEST_F(SettingsFiles, AFileWithOnlyASwitchLeavesTheDesignAndIsCompletedAtClose) {
    // With nothing but a switch in the file, each size has to come from the design: 734 for the
    // window, 105, 116 and 83 for the panels, 150 for Memo1.
    PutSetting(rsLayoutFile, QStringLiteral("[Show]\r\nItemList=0\r\n"));
    TFormMain& form = Start();
    ShowAndWait();
    EXPECT_EQ(form.width(), 734);
    EXPECT_EQ(form.PanelFrameWidth(), 105);
    EXPECT_EQ(form.ListItemsHeight(), 116);
    EXPECT_EQ(form.PanelInfoHeight(), 83);
    EXPECT_EQ(form.HeaderItems->sectionSize(Section(form.HeaderItems, "Memo1")), 150);
    EXPECT_FALSE(form.Act_show_ItemList->isChecked());
    EXPECT_FALSE(form.HeaderItems->isVisible()); // the switch's handler ran
    EXPECT_FALSE(form.ListBoxItems->isVisible());
    // Hiding the item list must not take the panel around it along.
    EXPECT_TRUE(form.PanelR->isVisible());
    form.close();
    const QStringList lines = SettingLines(rsLayoutFile);
    // The same 23 keys as when no file existed, so a partial file is filled up rather than copied.
    EXPECT_EQ(lines.filter(QStringLiteral("=")).size(), 23);
    EXPECT_TRUE(lines.contains(QStringLiteral("ItemList=0")));
}

TEST_F(SettingsFiles, ThePictureMemoryOfTheSettingsFileHoldsForEveryPicture) {
    PutSetting(rsLayoutFile, QStringLiteral("[Memory]\r\nPictureMB=8\r\n"));
    // At four bytes a pixel, 2000 x 2000 takes 16,000,000 bytes, more than the 8 << 20 = 8,388,608
    // allowed, while 20 x 20 takes 1,600 and fits even after the big one was refused.
    const QString big = MakePicture(Dir.path(), QStringLiteral("big.png"), 2000, 2000);
    const QString small = MakePicture(Dir.path(), QStringLiteral("small.png"), 20, 20);
    const QString project = Dir.filePath(QStringLiteral("p.kvt"));
    // Both paths go in through one arg call, which substitutes them in a single pass, so a "%2"
    // inside the first path would not be replaced.
    WriteTestFile(project, QStringLiteral("[KVT]\r\nFrameCount=1\r\nItemCount=2\r\n"
                                          "[Item_1]\r\nName=\"%1\"\r\nVisible=1\r\nFrame=0\r\n"
                                          "[Item_2]\r\nName=\"%2\"\r\nVisible=1\r\nFrame=0\r\n")
                               .arg(big, small)
                               .toUtf8());
    TFormMain& form = Start({project});
    // Pictures load in the background; the flags and the error line are final after this wait, and
    // the budget may not be reset before it.
    form.Session.WaitForPictures();
    VXSetPictureBudget(0); // later tests have the default again, whatever fails below
    const TVXList* frame = form.Session.Frames().Frames(0);
    EXPECT_FALSE(frame->Items(0)->Visible); // 16 MB do not fit in 8
    EXPECT_TRUE(frame->Items(1)->Visible && frame->Items(1)->Loaded);
    // The refusal names the picture and the reason, and it is the last line because the small
    // picture loads without adding one.
    EXPECT_EQ(LastInfo(),
              QStringLiteral("error: ") + rsPictureLoadError.arg(big) + rsPictureNoMemory);
    // The close runs under the 8 MB the file asked for, as the budget was reset above. It is reset
    // once more afterwards, since it belongs to the process and outlives this window.
    VXSetPictureBudget(8 << 20);
    form.close();
    VXSetPictureBudget(0);
    EXPECT_TRUE(SettingLines(rsLayoutFile).contains(QStringLiteral("PictureMB=8")));
}

TEST_F(SettingsFiles, MaximizedKeepsTheRestoredRectangle) {
    PutSetting(rsLayoutFile,
               QStringLiteral(
                   "[Form]\r\nMaximized=1\r\nLeft=50\r\nTop=60\r\nWidth=700\r\nHeight=500\r\n"));
    TFormMain& form = Start();
    ShowAndWait();
    EXPECT_TRUE(form.isMaximized());
    form.close();
    TVXIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(SettingFile(rsLayoutFile)));
    EXPECT_EQ(ini.ReadInteger("Form", "Maximized", -1), 1);
    // The file must hold the rectangle from before maximizing. Writing the current geometry would
    // store the size of the screen, and the window could not return to 700 x 500.
    EXPECT_EQ(QRect(ini.ReadInteger("Form", "Left", -1), ini.ReadInteger("Form", "Top", -1),
                    ini.ReadInteger("Form", "Width", -1), ini.ReadInteger("Form", "Height", -1)),
              QRect(50, 60, 700, 500));
    // The rectangle the window system restores to (the offscreen platform does not restore).
    EXPECT_EQ(form.normalGeometry(), QRect(50, 60, 700, 500));
}

TEST_F(SettingsFiles, HiddenPanelsAreWrittenWithTheSizeTheyLastShowed) {
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("Setting")));
    TFormMain& form = Start();
    // None of the three sizes is a design value (105, 116 and 83), so a default written by mistake
    // would show.
    form.SetPanelFrameWidth(140);
    form.SetListItemsHeight(70);
    form.SetPanelInfoHeight(110);
    ShowAndWait();
    // The switches start out on, so one trigger each turns the panels off.
    for (QAction* panelSwitch :
         {form.Act_show_FrameList, form.Act_show_ItemList, form.Act_show_InfoList})
        panelSwitch->trigger();
    // The splitter hands out its room again through posted events; before they run, its sizes are
    // still the old ones.
    QCoreApplication::processEvents();
    ASSERT_EQ(form.SplitterL->sizes().value(0), 0); // no room for the hidden frame panel
    EXPECT_EQ(form.PanelFrameWidth(), 140);         // but it keeps its width
    form.close();
    TVXIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(SettingFile(rsLayoutFile)));
    EXPECT_EQ(ini.ReadInteger("PanelFrame", "Width", -1), 140);
    EXPECT_EQ(ini.ReadInteger("ListItems", "Height", -1), 70);
    EXPECT_EQ(ini.ReadInteger("PanelInfo", "Height", -1), 110);

    // A panel hidden at start, before the window ever showed, keeps the size that was read.
    PutSetting(rsLayoutFile,
               QStringLiteral("[ListItems]\r\nHeight=90\r\n[Show]\r\nItemList=0\r\n"));
    TFormMain& again = Start();
    // isHidden() tells that the panel itself was hidden. isVisible() would prove nothing here, as
    // it is false for each child until the window is shown.
    EXPECT_TRUE(again.PanelItems->isHidden());
    ShowAndWait();
    again.close();
    ASSERT_TRUE(ini.LoadFromFile(SettingFile(rsLayoutFile)));
    EXPECT_EQ(ini.ReadInteger("ListItems", "Height", -1), 90);
    EXPECT_EQ(ini.ReadInteger("Show", "ItemList", -1), 0);
}

TEST_F(SettingsFiles, PositionsOffEveryScreenComeBackAndWildSizesHold) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The values lie at or near the ends of the int range. A right edge computed from them as they
    // stand, 100000 + 2147483647, would overflow, so they have to be limited before they are
    // added.
    PutSetting(rsLayoutFile, QStringLiteral("[Form]\r\nLeft=100000\r\nTop=-2147483648\r\n"
                                            "Width=2147483647\r\nHeight=-5\r\n"
                                            "[PanelFrame]\r\nWidth=2147483647\r\n"
                                            "[ListItems]\r\nHeight=2147483647\r\n"
                                            "[PanelInfo]\r\nHeight=-2147483648\r\n"
                                            "[HeadItem]\r\nMemo1=-7\r\nMemo2=2147483647\r\n"));
    TFormMain& form = Start();
    ShowAndWait();
    // Its corner on the screen and the window no wider than the screen, give or take its frame.
    const QRect g = form.geometry();
    EXPECT_TRUE(screen.contains(g.topLeft())) << g.x() << "," << g.y();
    EXPECT_LE(g.width(), screen.width());
    // Together with the check above, the window fills the screen's width to within 10 pixels, so
    // the wild width was cut to the screen and not replaced by something small.
    EXPECT_GE(g.intersected(screen).width(), screen.width() - 10);
    form.close();
    // The layout must still be written after such input, or the same values would be read at each
    // start.
    EXPECT_TRUE(QFileInfo::exists(SettingFile(rsLayoutFile)));
}

// Positions written at another scale factor or by hand: the title bar above the screen's top, the
// window hanging off its right or bottom edge, a sliver of it on screen.
TEST_F(SettingsFiles, ARestoredWindowIsKeptWholeOnTheScreenWithItsTitleBar) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // In turn: up and to the left of the screen; client area inside but its title bar cut off; a
    // strip of 6 pixels at the right edge (right() - 5 up to and including right()); the same at
    // the bottom; a 1 x 1 window on the last pixel.
    const QRect places[] = {{screen.left() - 30, screen.top() - 50, 400, 300},
                            {screen.left() + 10, screen.top() + 2, 400, 300},
                            {screen.right() - 5, screen.top() + 40, 400, 300},
                            {screen.left() + 40, screen.bottom() - 5, 400, 300},
                            {screen.right(), screen.bottom(), 1, 1}};
    for (const QRect& r : places) {
        // Names the rectangle in a failure, which the loop would otherwise hide.
        SCOPED_TRACE(testing::Message()
                     << r.x() << "," << r.y() << " " << r.width() << "x" << r.height());
        PutSetting(rsLayoutFile, QStringLiteral("[Form]\r\nLeft=%1\r\nTop=%2\r\nWidth=%3\r\n"
                                                "Height=%4\r\n")
                                     .arg(r.x())
                                     .arg(r.y())
                                     .arg(r.width())
                                     .arg(r.height()));
        TFormMain& form = Start();
        // Before it is shown the desktop's frame is not known: the room left above is a title
        // bar's.
        EXPECT_GE(form.geometry().top(), screen.top() + VXFrameMargins(&form).top());
        ShowAndWait();
        // frameGeometry() includes title bar and borders, whose real size is known now, so this is
        // stricter than a check of geometry() would be.
        EXPECT_TRUE(screen.contains(form.frameGeometry()));
        // Each rectangle needs a window of its own, because the file is read at the start.
        Form.reset();
    }
}

TEST_F(SettingsFiles, ALayoutThatCannotBeWrittenDoesNotStopClosing) {
    TFormMain& form = Start(); // no Setting folder
    ShowAndWait();
    // close() returns true if the window accepted the close event, so the failed write did not
    // veto it.
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Session.Infos().LineCount(), 1);
    // The error line names the file first and then the cause, the missing folder.
    EXPECT_EQ(LastInfo(), QStringLiteral("error: ") + rsWriteError.arg(SettingFile(rsLayoutFile)) +
                              rsNoSuchFolder.arg(Dir.filePath(QStringLiteral("Setting"))));
    // The failed attempt must not leave a folder behind: its absence means that nothing is to be
    // stored.
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("Setting"))));
}

// ---------------------------------------------------------------------------- command menu

TEST_F(SettingsFiles, CommandMenuFollowsTheFileInSectionOrder) {
    // View stands before Folder, so an alphabetical menu would fail here. Folder has no path key
    // and still gets an entry.
    PutSetting(rsCommandsFile,
               QStringLiteral("[View]\r\npath=viewer $(SELITEMPATH)\r\n[Folder]\r\nx=1\r\n"));
    TFormMain& form = Start();
    const QList<QAction*> entries = form.menu_tool_Command->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("View"));
    EXPECT_EQ(entries[1]->text(), QStringLiteral("Folder"));

    PutSetting(rsCommandsFile, QStringLiteral("[Only]\r\npath=x\r\n"));
    form.Act_tool_CommandUp->trigger();
    // The actions are fetched anew after each reload, since pointers from before it may belong to
    // entries that were removed.
    ASSERT_EQ(form.menu_tool_Command->actions().size(), 1);
    EXPECT_EQ(form.menu_tool_Command->actions()[0]->text(), QStringLiteral("Only"));

    // A missing file means an empty menu; the reload must not keep the entries of the last file it
    // could read.
    ASSERT_TRUE(QFile::remove(SettingFile(rsCommandsFile)));
    form.Act_tool_CommandUp->trigger();
    EXPECT_TRUE(form.menu_tool_Command->actions().isEmpty());
}

TEST_F(SettingsFiles, CommandEntryStartsExactlyTheIntendedArguments) {
    // The copy keeps its execute permission and lies in the program folder, where $(EXEDIR)rec
    // finds it. $(EXEDIR) ends with a separator, so the name follows directly.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VX_ARGV_RECORDER), Dir.filePath(QStringLiteral("rec"))));
    const QString record = Dir.filePath(QStringLiteral("argv.bin"));
    // The started process inherits this variable and learns from it where to write its arguments,
    // so it is set before the entry is triggered.
    qputenv("VX_ARGV_RECORD", QFile::encodeName(record));
    PutSetting(rsCommandsFile,
               QStringLiteral("[Record]\r\npath=\"$(EXEDIR)rec\" "
                              "\"$(SELFRAMENAME)\" $(SELITEMPATH) $(SELITEMPATH)x\r\n"));
    TFormMain& form = Start();
    TVXList* frame = AddFrame();
    // The name carries a quote, blanks, shell syntax and a variable. It must arrive as one
    // argument with none of the shell syntax carried out; the $(SELITEMPATH) inside it is replaced
    // like one in the command line.
    const QString hostile = QStringLiteral("f\" \"; touch pwned | `id` $(id) $(SELITEMPATH)");
    frame->Name = hostile;
    AddItem(frame, QStringLiteral("/pics/one.png"));
    AddItem(frame, QStringLiteral("/pics/two words; rm -rf ~.png"));
    AddItem(frame, QStringLiteral("/pics/three.png"));
    // Fills the list box from the frame; the rows selected below do not exist before this.
    form.Session.RefreshItemList();
    // Rows 1 to 3 selected, the focus mark on row 2.
    for (int row = 0; row < 3; ++row)
        form.ListBoxItems->SetSelected(row, true);
    // $(SELITEMPATH) stands for the row with the focus mark, here index 1, however many rows are
    // selected. The count checked next shows that moving the mark left the selection alone.
    form.ListBoxItems->SetItemIndex(1);
    ASSERT_EQ(form.ListBoxItems->SelCount(), 3);

    ASSERT_EQ(form.menu_tool_Command->actions().size(), 1);
    form.menu_tool_Command->actions()[0]->trigger();
    // The entry starts a process and does not wait for it, so the test polls for the record for up
    // to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 10000));
    const QString path = QStringLiteral("/pics/two words; rm -rf ~.png");
    // Four arguments in all. The path holds blanks and is not quoted in the file, yet stays whole,
    // and the "x" written after the variable sticks to it. The command line is therefore split
    // before the values are put in.
    EXPECT_EQ(ReadArgvRecord(record),
              (QStringList{form.ExeDir + "rec", QString(hostile).replace("$(SELITEMPATH)", path),
                           path, path + "x"}));
    // Otherwise processes started by later tests would inherit the variable too.
    qunsetenv("VX_ARGV_RECORD");
}

// A picture file and a frame name come with the project: an entry whose program they name opens
// them through the desktop, and never runs them, executable or not.
TEST_F(SettingsFiles, CommandEntriesNeverRunAPictureOrAFrameNameOfTheProject) {
    const QString marker = Dir.filePath(QStringLiteral("ran"));
    // A shell script under a picture's name; if it ever runs, it creates the marker file.
    const QString script = MakeTestFile(Dir.path(), QStringLiteral("x.png"),
                                        "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\n");
    // With the execute bit set the system would agree to run the script, so a missing marker shows
    // the program's own decision.
    ASSERT_TRUE(QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VX_ARGV_RECORDER), Dir.filePath(QStringLiteral("rec"))));
    const QString record = Dir.filePath(QStringLiteral("argv.bin"));
    qputenv("VX_ARGV_RECORD", QFile::encodeName(record));
    PutSetting(rsCommandsFile,
               QStringLiteral("[Open picture]\r\npath=$(SELITEMPATH)\r\n"
                              "[Frame]\r\npath=$(SELFRAMENAME)\r\n"
                              "[Note]\r\npath=\"$(EXEDIR)rec\" $(SELITEMPATH)\r\n"));
    TDesktopStandIn desktop;
    TFormMain& form = Start();
    TVXList* frame = AddFrame();
    // The frame bears the full path of the script, so the second entry also names an existing
    // executable file.
    frame->Name = script;
    AddItem(frame, script);
    form.Session.RefreshItemList();
    form.ListBoxItems->SetItemIndex(0);

    const QList<QAction*> entries = form.menu_tool_Command->actions();
    ASSERT_EQ(entries.size(), 3);
    const int lines = form.Session.Infos().LineCount();
    entries[0]->trigger();
    entries[1]->trigger();
    EXPECT_EQ(desktop.Opened, (QStringList{script, script}));
    // A program in the program's folder starts; a script started before it had its time.
    entries[2]->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 10000));
    // As an argument the same file is harmless to pass on: the program comes from the settings and
    // the picture is merely its input.
    EXPECT_EQ(ReadArgvRecord(record), (QStringList{form.ExeDir + "rec", script}));
    QTest::qWait(100);
    EXPECT_FALSE(QFileInfo::exists(marker));
    // Opening through the desktop and starting a program both succeed without an info line.
    EXPECT_EQ(form.Session.Infos().LineCount(), lines);
    qunsetenv("VX_ARGV_RECORD");
}

TEST_F(SettingsFiles, ACommandEntryThatNeitherStartsNorOpensWritesOneErrorLine) {
    // The entries fail in two ways: the first names a program that does not exist, the second a
    // picture to open that does not exist.
    PutSetting(rsCommandsFile,
               QStringLiteral("[Edit picture]\r\npath=\"$(EXEDIR)missing\" $(SELITEMPATH)\r\n"
                              "[Open picture]\r\npath=$(SELITEMPATH)\r\n"));
    TDesktopStandIn desktop;
    TFormMain& form = Start();
    TVXList* frame = AddFrame();
    const QString gone = Dir.filePath(QStringLiteral("gone.png"));
    AddItem(frame, gone);
    form.Session.RefreshItemList();
    form.ListBoxItems->SetItemIndex(0);

    const QList<QAction*> entries = form.menu_tool_Command->actions();
    ASSERT_EQ(entries.size(), 2);
    const int lines = form.Session.Infos().LineCount();
    entries[0]->trigger();
    EXPECT_EQ(form.Session.Infos().LineCount(), lines + 1);
    // The line gives the entry, the program, the command line with its values filled in, and the
    // reason. The quotes around the program are kept as written in the file, and the path gets
    // none.
    EXPECT_EQ(LastInfo(), "error: " + rsCommandError.arg("Edit picture") +
                              rsCommandNoStart.arg(form.ExeDir + "missing",
                                                   "\"" + form.ExeDir + "missing\" " + gone) +
                              rsNoSuchFile);
    entries[1]->trigger();
    EXPECT_EQ(form.Session.Infos().LineCount(), lines + 2);
    // There is no command line to quote here, so the message names the file that could not be
    // opened.
    EXPECT_EQ(LastInfo(), "error: " + rsCommandError.arg("Open picture") +
                              rsCommandNoOpen.arg(gone) + rsNoSuchFile);
    EXPECT_TRUE(desktop.Opened.isEmpty()); // a missing file is not the desktop's to report
}

// Past what a menu can show the entries are cut, with one line; up to it there is no line.
TEST_F(SettingsFiles, ACommandMenuOfMoreEntriesThanItShowsIsCutWithOneLine) {
    QString text;
    // Each section uses its number twice, and arg fills both places: [e0] has path x0. The file
    // holds exactly as many entries as the menu shows.
    for (int i = 0; i < VXMaxCommandEntries; ++i)
        text += QStringLiteral("[e%1]\r\npath=x%1\r\n").arg(i);
    PutSetting(rsCommandsFile, text);
    TFormMain& form = Start();
    EXPECT_EQ(form.menu_tool_Command->actions().size(), VXMaxCommandEntries);
    const int lines = form.Session.Infos().LineCount();

    // Past the cut: three more sections, and a kept one given a new command.
    PutSetting(rsCommandsFile, text + QStringLiteral("[more1]\r\n[E0]\r\npath=new\r\n"
                                                     "[more2]\r\n[more3]\r\npath=y\r\n"));
    form.Act_tool_CommandUp->trigger();
    const QList<QAction*> entries = form.menu_tool_Command->actions();
    // Of the four added sections three are left out. [E0] differs from [e0] in case alone, so it
    // counts as the same entry.
    ASSERT_EQ(entries.size(), VXMaxCommandEntries);
    EXPECT_EQ(entries.front()->text(), QStringLiteral("e0"));
    // The repeated section keeps its first place and spelling but takes the later command, even
    // though that stands beyond the cut.
    EXPECT_EQ(entries.front()->data().toString(), QStringLiteral("new"));
    EXPECT_EQ(entries.back()->text(), QStringLiteral("e%1").arg(VXMaxCommandEntries - 1));
    EXPECT_EQ(form.Session.Infos().LineCount(), lines + 1);
    EXPECT_EQ(LastInfo(),
              rsCommandsLeftOut.arg(QStringLiteral("Setting\\") + rsCommandsFile,
                                    QStringLiteral("3"), QString::number(VXMaxCommandEntries)));
}

// ---------------------------------------------------------------------------- shortcut file

TEST_F(SettingsFiles, ShortcutFileWrittenInCommandOrderAndReadBack) {
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("Setting")));
    TFormMain& form = Start();
    form.menu_tool_ShortcutSave->trigger();
    EXPECT_EQ(LastInfo(), QStringLiteral("Setting\\Shortcut.iniを保存しました。"));
    const QStringList lines = SettingLines(rsShortcutFile);
    // One line for each command and no section header, so a line's index is also the command's
    // index in ActionListMain.
    ASSERT_EQ(lines.size(), 41);
    for (int i = 0; i < 41; ++i)
        EXPECT_TRUE(lines[i].startsWith(form.ActionListMain->Actions(i)->objectName() + u'='));
    // A command without a shortcut is still written, with nothing after "=", which reads back as
    // no shortcut.
    EXPECT_EQ(lines[4], QStringLiteral("Act_file_New="));
    // The file puts Shift before Ctrl, unlike the "Ctrl+Shift+F" of QKeySequence::toString, so the
    // two forms are not interchangeable as text.
    EXPECT_EQ(lines[37], QStringLiteral("Act_find_FindFile=Shift+Ctrl+F"));
    EXPECT_EQ(lines[22], QStringLiteral("Act_item_PosL=Ctrl+Left"));

    // Written and loaded again, every shortcut is unchanged and nothing is reported.
    QList<QKeySequence> before;
    for (QAction* a : form.ActionListMain->List())
        before.append(a->shortcut());
    const int infoLines = form.Session.Infos().LineCount();
    // Reads the file just written; a key whose written form could not be parsed again would lose
    // its shortcut here.
    form.Act_tool_ShortcutUp->trigger();
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ(form.ActionListMain->Actions(i)->shortcut(), before[i]) << i;
    EXPECT_EQ(form.Session.Infos().LineCount(), infoLines);
}

TEST_F(SettingsFiles, EditedShortcutFileChangesShortcutsAtStartAndOnReload) {
    // The command name is in lower case and still finds Act_frame_Rename.
    PutSetting(rsShortcutFile, QStringLiteral("act_frame_rename=F2\r\n"));
    TFormMain& form = Start();
    EXPECT_EQ(form.Act_frame_Rename->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(form.Act_item_PosL->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Left));
    EXPECT_EQ(form.Session.Infos().LineCount(), 0);

    PutSetting(rsShortcutFile,
               QStringLiteral("Act_item_PosL=Left\r\nAct_find_FindItem=\r\n"
                              "Act_item_PosR=Ctrl+Nokey\r\nNoSuch=F3\r\n"
                              "Act_frame_MoveUp=Ctrl+Foo\r\nAct_item_PosU=Up \r\n"));
    form.Act_tool_ShortcutUp->trigger();
    EXPECT_EQ(form.Act_item_PosL->shortcut(), QKeySequence(Qt::Key_Left));
    // An empty value is an instruction to clear the shortcut, whereas a missing line leaves it as
    // it was.
    EXPECT_TRUE(form.Act_find_FindItem->shortcut().isEmpty());
    // Unknown and malformed keys clear the command's shortcut, a trailing blank included.
    EXPECT_TRUE(form.Act_item_PosR->shortcut().isEmpty());
    EXPECT_TRUE(form.Act_frame_MoveUp->shortcut().isEmpty());
    EXPECT_TRUE(form.Act_item_PosU->shortcut().isEmpty());
    // F2 came from the first file. The reload changes the commands it names and does not go back
    // to the defaults first.
    EXPECT_EQ(form.Act_frame_Rename->shortcut(), QKeySequence(Qt::Key_F2)); // no line: kept
    EXPECT_EQ(form.Session.Infos().LineCount(), 0); // and nothing is reported
    // The new shortcut is the one the menu shows and the window answers to.
    EXPECT_EQ(form.Act_item_PosL->shortcut().toString(), QStringLiteral("Left"));
}

TEST_F(SettingsFiles, AKeyGivenTwiceStartsTheFirstCommandAndFixedEntriesYield) {
    // Act_help_About (10) and Act_tool_CommandUp (39) on one key; Act_file_New on the zoom's
    // Ctrl+0 and Act_file_Open on one of zoom in's two keys.
    PutSetting(rsShortcutFile, QStringLiteral("Act_tool_CommandUp=F2\r\nAct_help_About=F2\r\n"
                                              "Act_file_New=Ctrl+0\r\nAct_file_Open=Ctrl+=\r\n"));
    TFormMain& form = Start();
    ShowAndWait();
    // Act_tool_CommandUp comes first in the file, but position in the command list decides: 10
    // comes before 39, so Act_help_About keeps F2 and the other is left without a key.
    EXPECT_EQ(form.Act_help_About->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_TRUE(form.Act_tool_CommandUp->shortcut().isEmpty());
    QAction* natural = form.findChild<QAction*>(QStringLiteral("menu_show_ZoomNatural"));
    QAction* zoomIn = form.findChild<QAction*>(QStringLiteral("menu_show_ZoomIn"));
    ASSERT_TRUE(natural && zoomIn);
    EXPECT_TRUE(natural->shortcuts().isEmpty());
    // Zoom in gives up just the key that was taken, Ctrl+=, and keeps Ctrl++. Zoom natural had
    // Ctrl+0 alone and is left with none.
    EXPECT_EQ(zoomIn->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    EXPECT_EQ(form.Session.Infos().LineCount(), 0);

    // The key fires the command that holds it, and nothing else (counted in place of the work).
    int abouts = 0, news = 0;
    // Removes whatever the window connected to the signal, so no dialog opens. The counting
    // lambdas refer to local variables, so the actions must not fire after the test body ends.
    QObject::disconnect(form.Act_help_About, &QAction::triggered, nullptr, nullptr);
    QObject::connect(form.Act_help_About, &QAction::triggered, [&] { ++abouts; });
    QObject::disconnect(form.Act_file_New, &QAction::triggered, nullptr, nullptr);
    QObject::connect(form.Act_file_New, &QAction::triggered, [&] { ++news; });
    // Qt matches shortcuts for the active window, so key clicks sent before it is active could do
    // nothing.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F2);
    QTest::keyClick(&form, Qt::Key_0, Qt::ControlModifier);
    // Qt does not trigger an action whose shortcut is ambiguous, so a count of 1 also shows that
    // no second action still holds the key.
    EXPECT_EQ(abouts, 1);
    EXPECT_EQ(news, 1);

    // Once the command lets the key go, the entry has it again.
    PutSetting(rsShortcutFile, QStringLiteral("Act_file_New=\r\nAct_file_Open=\r\n"));
    form.Act_tool_ShortcutUp->trigger();
    // The entries get their own keys back on the reload: the one of zoom natural and both of zoom
    // in.
    EXPECT_EQ(natural->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_0)});
    EXPECT_EQ(zoomIn->shortcuts().size(), 2);
}

TEST_F(SettingsFiles, ShortcutFileThatCannotBeWrittenIsAnErrorLine) {
    TFormMain& form = Start(); // no Setting folder
    // Goes through the queue because the failed write is turned into an info line by the
    // application's event delivery, which a direct trigger() would bypass.
    TriggerQueued(form.menu_tool_ShortcutSave);
    EXPECT_EQ(form.Session.Infos().LineCount(), 1);
    EXPECT_EQ(LastInfo(), QStringLiteral("error: ") +
                              rsWriteError.arg(SettingFile(rsShortcutFile)) +
                              rsNoSuchFolder.arg(Dir.filePath(QStringLiteral("Setting"))));
}

// ---------------------------------------------------------------------------- settings folders

TEST_F(SettingsFiles, AReadOnlySettingFolderServesTheUserWhoWritesTheirOwnAsUser) {
    PutSetting(rsCommandsFile, QStringLiteral("[View]\r\npath=viewer\r\n"));
    PutSetting(rsShortcutFile, QStringLiteral("Act_frame_Rename=F2\r\n"));
    const QString setting = Dir.filePath(QStringLiteral("Setting"));
    // Read and execute without write: the files inside can be opened, but none can be created
    // there.
    QFile::setPermissions(setting, QFile::ReadOwner | QFile::ExeOwner);
    const bool bypassed = QFileInfo(setting).isWritable();
    // Afterwards the folder is writable again and the user's settings are gone, for the tests
    // after this one.
    struct TRestore {
        // A destructor does the restoring, so it also happens when the test is skipped or an
        // ASSERT leaves early. It has to be declared before either can occur.
        QString Setting, User;
        ~TRestore() {
            QFile::setPermissions(Setting, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // User is empty until the folder is known, and the check is essential: QDir of an
            // empty path is the current directory, which would be deleted with its contents.
            if (!User.isEmpty()) QDir(User).removeRecursively();
        }
    } restore{setting, {}};
    if (bypassed) GTEST_SKIP() << "permissions do not bind this user (root)";

    // A pointer, because it is set to the second window after the restart; a reference could not
    // be.
    TFormMain* form = &Start();
    form->CreateSideWindows();
    // The administrator's command menu and shortcuts are used.
    ASSERT_EQ(form->menu_tool_Command->actions().size(), 1);
    EXPECT_EQ(form->menu_tool_Command->actions()[0]->text(), QStringLiteral("View"));
    EXPECT_EQ(form->Act_frame_Rename->shortcut(), QKeySequence(Qt::Key_F2));

    // Written to the user's folder, and the message names that file.
    const QString userFile = form->SettingPath(rsShortcutFile);
    // Fatal on purpose: the folder of this file is deleted at the end, so it must not be the
    // shared Setting folder.
    ASSERT_FALSE(userFile.startsWith(setting));
    // Set before anything is written there, so a later failure still cleans up.
    restore.User = QFileInfo(userFile).path();
    // F3 differs from the F2 of the shared file, so the shortcut found after the restart tells
    // which file was read.
    form->Act_frame_Rename->setShortcut(QKeySequence(Qt::Key_F3));
    form->menu_tool_ShortcutSave->trigger();
    EXPECT_EQ(LastInfo(), userFile + rsShortcutSaved);
    EXPECT_TRUE(QFileInfo::exists(userFile));
    // The search histories and the recent folders go there too and come back after a restart.
    TFormFindDlg::AddHistory(form->FormFindDlg->ComboItemName, QStringLiteral("tree"));
    form->close();
    Form.reset();
    form = &Start();
    form->CreateSideWindows();
    EXPECT_EQ(form->Act_frame_Rename->shortcut(), QKeySequence(Qt::Key_F3)); // the user's own
    // The user has saved no command file, so the menu still comes from the shared folder. The
    // choice is made file by file, not for the folder as a whole.
    EXPECT_EQ(form->menu_tool_Command->actions().size(), 1);
    ASSERT_EQ(form->FormFindDlg->ComboItemName->count(), 1);
    EXPECT_EQ(form->FormFindDlg->ComboItemName->itemText(0), QStringLiteral("tree"));
    EXPECT_TRUE(QFileInfo::exists(form->SettingPath(rsFindItemHistory)));
    EXPECT_TRUE(QFileInfo::exists(form->SettingPath(rsDirRecentFile)));
    Form.reset();
    // The two files are those put there at the start. The window is destroyed first, so that
    // anything it might write on its way out would be counted.
    EXPECT_EQ(QDir(setting).entryList(QDir::Files).size(), 2); // nothing was written there
}

} // namespace

#include "test_settingsfiles.moc"
