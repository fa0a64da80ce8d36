// The item commands as the user reaches them: the selection of the item list, the prompts, the
// popup menu, the tool bars, the shortcuts and double clicks; the panel switches; the side windows
// that the item commands show. What the operations do to the items is tested on the session.
#include "UiSupport.h"
#include "VXFiler.h"
#include "VXImageView.h"
#include "VXItemPane.h"
#include "VXListBox.h"
#include "VXMemo.h"
#include "VXPaintBox.h"
#include "VXProject.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using P = TVXItemPane;

// SetUp gives each test a shown main window and one current frame of five items whose paths are
// the letters A to E, so Letters reads an order as a plain string. A test picks rows with
// ClickRows, scripts the answers of the prompts, and starts a command with Run or a key. It then
// checks the items, the selected rows, the prompt log and the flags of PreviewState. Enabling is
// worked out only at an idle moment: Run calls the idle handler itself, while tests that send keys
// must call it before the first key.
class ItemCommands : public ::testing::Test, public TMainWindowFixture {
protected:
    void SetUp() override {
        Start();
        Form->CreateSideWindows();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        List = Form->ListBoxItems;
        // AddFrame also makes the new frame current, unlike AppendFrame. The items go straight
        // into the frame, so the list has no rows until the refresh below.
        Frame = AddFrame();
        for (QChar c : QStringLiteral("ABCDE"))
            AddItem(Frame, c);
        Form->Session.RefreshItemList();
    }
    QString Letters(const TVXList& frame) const {
        QString s;
        for (const TVXItem* item : frame.List())
            s += item->Path;
        return s;
    }
    // Rows selected with the mouse: a click on the first, Ctrl+clicks on the others.
    void ClickRows(std::initializer_list<int> rows) {
        QCoreApplication::processEvents(); // the view lays out rows just inserted
        bool first = true;
        for (int row : rows) {
            const QPoint at(Form->ItemPane->SectionLeft(P::colMemo3) + 5,
                            List->ItemRect(row).center().y());
            // The plain first click drops any older selection and each Ctrl+click adds one row;
            // naming a row twice would deselect it. The last row named becomes the current one,
            // which decides where Paste inserts and which value a prompt starts with.
            QTest::mouseClick(List->viewport(), Qt::LeftButton,
                              first ? Qt::KeyboardModifiers() : Qt::ControlModifier, at);
            first = false;
        }
    }
    // The command as the user starts it: enabled at the last idle moment, then triggered.
    bool Run(QAction* action) {
        Form->AppEventsVXIdle();
        // QAction::trigger does nothing on a disabled action and reports nothing. The return value
        // makes that visible, and tests use it to check that a command is disabled.
        if (!action->isEnabled()) return false;
        action->trigger();
        return true;
    }

    TVXListBox* List = nullptr;
    TVXList* Frame = nullptr;
};

TEST_F(ItemCommands, DeleteAsksFirstAndRemovesTheSelectedRows) {
    ClickRows({1, 3});
    // One answer for each of the two runs, used in order: first refused, then accepted.
    Prompts.ConfirmAnswers = {false, true};
    ASSERT_TRUE(Run(Form->Act_item_Delete));
    EXPECT_EQ(Letters(*Frame), "ABCDE");
    EXPECT_EQ(Prompts.Log, QStringList{"Confirm|Item削除確認|選択中のItemを削除しますか？"});
    // The rows are not clicked again, so this also proves that the refused delete kept the
    // selection.
    ASSERT_TRUE(Run(Form->Act_item_Delete));
    EXPECT_EQ(Letters(*Frame), "ACE");
    EXPECT_EQ(List->Count(), 3);
    EXPECT_TRUE(Form->PreviewState.DrawListDirty());
}

TEST_F(ItemCommands, CutThenPasteAfterTheCurrentRowFromThePopupMenu) {
    ClickRows({1, 3});
    ASSERT_TRUE(Run(Form->Act_item_Cut));
    EXPECT_EQ(Letters(*Frame), "ACE");
    // The current row is now A in A, C, E, so B and D go in at index 1 and give A, B, D, C, E.
    ClickRows({0});
    ASSERT_TRUE(Run(Form->Act_item_Paste));
    EXPECT_EQ(Letters(*Frame), "ABDCE");
    EXPECT_EQ(List->Count(), 5);
    // Pasting does not empty the clipboard, so the same items can be pasted again.
    EXPECT_EQ(Letters(Form->Session.ItemClipboard()), "BD");
    EXPECT_TRUE(Form->pop_item_Item->actions().contains(Form->Act_item_Paste));
}

TEST_F(ItemCommands, CopiesGoToAnotherFrameAndSurviveNew) {
    ClickRows({0, 4});
    ASSERT_TRUE(Run(Form->Act_item_Copy));
    // The new frame is current and has no row to paste behind, so the copies become its whole
    // content.
    TVXList* empty = AddFrame();
    ASSERT_TRUE(Run(Form->Act_item_Paste));
    EXPECT_EQ(Letters(*empty), "AE");
    EXPECT_EQ(Letters(*Frame), "ABCDE");

    Form->Session.SelectFrame(nullptr);
    EXPECT_FALSE(Run(Form->Act_item_Paste)); // no current frame
    Prompts.ConfirmAnswers = {true};
    ASSERT_TRUE(Run(Form->Act_file_New));
    // The new project has no frame, and Paste needs a current one. Frame belongs to the discarded
    // project, so the result is read through CurFrame.
    AddFrame();
    ASSERT_TRUE(Run(Form->Act_item_Paste));
    EXPECT_EQ(Letters(*Form->Session.CurFrame()), "AE");
}

TEST_F(ItemCommands, ToBackAndToFrontCarryTheSelection) {
    ClickRows({1, 2});
    ASSERT_TRUE(Run(Form->Act_item_MoveUp));
    EXPECT_EQ(Letters(*Frame), "BCADE");
    EXPECT_EQ(List->SelectedRows(), (std::vector<int>{0, 1}));
    EXPECT_FALSE(Run(Form->Act_item_MoveUp)); // row 0 is selected now
    // The selection has to follow the items for the three runs to carry B and C along: A, B, C, D,
    // E, then A, D, B, C, E, then A, D, E, B, C. With the last row selected the command is
    // disabled.
    ASSERT_TRUE(Run(Form->Act_item_MoveDown));
    ASSERT_TRUE(Run(Form->Act_item_MoveDown));
    ASSERT_TRUE(Run(Form->Act_item_MoveDown));
    EXPECT_EQ(Letters(*Frame), "ADEBC");
    EXPECT_EQ(List->SelectedRows(), (std::vector<int>{3, 4}));
    EXPECT_FALSE(Run(Form->Act_item_MoveDown));
}

TEST_F(ItemCommands, CtrlArrowsNudgeTheSelectedItemsByOnePixel) {
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    // Row 1 is left out between selected rows, so its unchanged position shows that only selected
    // items move.
    ClickRows({0, 2, 3});
    Form->AppEventsVXIdle();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(List, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(List, Qt::Key_Down, Qt::ControlModifier);
    for (int row : {0, 2, 3}) {
        EXPECT_EQ(Frame->Items(row)->PosX, -3) << row;
        EXPECT_EQ(Frame->Items(row)->PosY, 1) << row;
    }
    EXPECT_EQ(Frame->Items(1)->PosX, 0);
    // Ctrl+arrow normally moves the current row of a list. The selection is intact because the
    // shortcut takes the key before the list sees it.
    EXPECT_EQ(List->SelectedRows(), (std::vector<int>{0, 2, 3})); // the keys moved no row
    EXPECT_TRUE(Form->PreviewState.ViewDirty());
    // The tool bar buttons run the same commands.
    Form->AppEventsVXIdle();
    // One step right from -3 gives -2.
    QTest::mouseClick(Form->ToolBarPic->widgetForAction(Form->Act_item_PosR), Qt::LeftButton);
    EXPECT_EQ(Frame->Items(0)->PosX, -2);
}

TEST_F(ItemCommands, XInputStartsAtTheCurrentRowAndCancelStillRepaints) {
    Frame->Items(3)->PosX = 42;
    ClickRows({1, 3}); // row 3 is current
    // The three answers are a cancel, a number with a blank in front, which is accepted, and one
    // with a blank behind, which is refused. After the third run the positions are therefore still
    // -5.
    Prompts.InputAnswers = {std::nullopt, QString(" -5"), QString("12 ")};
    // Clears the flag left by the setup, so the next check sees only what the cancelled prompt
    // did.
    Form->PreviewState.ViewPainted();
    ASSERT_TRUE(Run(Form->Act_item_InputX));
    // The prompt offers 42, the value of the current row 3, although row 1 comes first in the
    // selection.
    EXPECT_EQ(Prompts.Log.last(), "Input|Item X 入力|X の値を入力してください|42");
    EXPECT_TRUE(Form->PreviewState.ViewDirty());
    EXPECT_EQ(Frame->Items(1)->PosX, 0);
    ASSERT_TRUE(Run(Form->Act_item_InputX));
    EXPECT_EQ(Frame->Items(1)->PosX, -5);
    EXPECT_EQ(Frame->Items(3)->PosX, -5);
    ASSERT_TRUE(Run(Form->Act_item_InputX));
    EXPECT_EQ(Frame->Items(3)->PosX, -5);
    Prompts.InputAnswers = {QString("7")};
    ASSERT_TRUE(Run(Form->Act_item_InputY));
    EXPECT_EQ(Prompts.Log.last(), "Input|Item Y 入力|Y の値を入力してください|0");
    EXPECT_EQ(Frame->Items(1)->PosY, 7);
}

TEST_F(ItemCommands, DoubleClicksOpenThePromptsOfTheirColumns) {
    Frame->Items(2)->Memo2 = "old";
    // The log shows the colour in decimal: 1 * 65536 + 2 * 256 + 3 = 66051.
    Frame->Items(2)->TrColor = 0x00010203;
    struct TCase {
        // Dx is the distance from the left edge of the column, because a double click can depend
        // on the spot inside it.
        int Section, Dx;
        QString Prompt; // the log line the double click leaves; empty for none
    };
    const TCase cases[] = {
        {P::colX, 10, "Input|Item X 入力|X の値を入力してください|0"},
        {P::colY, 10, "Input|Item Y 入力|Y の値を入力してください|0"},
        {P::colMemo2, 10, "Input|Memo 入力|MemoのTextを入力してください|old"},
        {P::colTrans, 30, "Color|66051"},
        {P::colType, 10, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Section);
        Prompts.Log.clear();
        const QPoint at(Form->ItemPane->SectionLeft(c.Section) + c.Dx,
                        List->ItemRect(2).center().y());
        // The press selects the row, and with no idle moment between the clicks the command
        // runs on its own test.
        Form->Session.SelectFrame(nullptr);
        Form->Session.SelectFrame(Frame);
        QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, at);
        // Joining the log catches extra prompts too: none gives an empty string and two give two
        // lines.
        EXPECT_EQ(Prompts.Log.join(u'\n'), c.Prompt);
    }
}

TEST_F(ItemCommands, MemoInputWithEmptyTextClearsTheMemoOfEverySelectedItem) {
    for (TVXItem* item : Frame->List())
        item->Memo1 = "x";
    ClickRows({1, 2});
    // An accepted empty text, not a cancel, which would be nullopt.
    Prompts.InputAnswers = {QString()};
    ASSERT_TRUE(Run(Form->Act_item_InputMemo1));
    EXPECT_EQ(Frame->Items(1)->Memo1, "");
    EXPECT_EQ(Frame->Items(2)->Memo1, "");
    EXPECT_EQ(Frame->Items(3)->Memo1, "x");
    // Memos are not drawn in the preview, so no repaint may be asked for.
    EXPECT_FALSE(Form->PreviewState.ViewDirty());
}

TEST_F(ItemCommands, TransparentColourShowsInTheSwatchAtOnce) {
    ClickRows({0, 1});
    // The low byte of the colour is red, the opposite of QRgb, so 0x000000FF must appear as
    // qRgb(255, 0, 0) in the row.
    Prompts.ColorAnswers = {TVXColor(0x000000FF)}; // red
    ASSERT_TRUE(Run(Form->Act_item_TransColor));
    EXPECT_EQ(Prompts.Log.last(), "Color|0");
    EXPECT_EQ(Frame->Items(0)->TrColor, 0x000000FFu);
    EXPECT_EQ(Frame->Items(1)->TrColor, 0x000000FFu);
    QCoreApplication::processEvents();
    const QImage row = List->viewport()->grab().toImage().copy(List->ItemRect(1));
    EXPECT_EQ(row.pixel(Form->ItemPane->SectionLeft(P::colTrans) + 35, 9), qRgb(255, 0, 0));

    Prompts.ColorAnswers = {std::nullopt};
    ASSERT_TRUE(Run(Form->Act_item_TransColor));
    EXPECT_EQ(Frame->Items(0)->TrColor, 0x000000FFu);
}

TEST_F(ItemCommands, VisibilityAndTransparencyCommandsMarkTheDrawList) {
    const QString picture = MakePicture(Dir.path(), QStringLiteral("p.png"));
    Frame->Items(4)->SetPath(picture);
    ClickRows({4});
    struct TCase {
        QAction* Command;
        bool Visible, Trans;
    };
    // The order counts, as each case starts from the state the one before left: TransOn and
    // TransOff both expect the item still visible from VisibleOn.
    const TCase cases[] = {
        {Form->Act_item_VisibleOn, true, false},
        {Form->Act_item_TransOn, true, true},
        {Form->Act_item_TransOff, true, false},
        {Form->Act_item_VisibleOff, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command->objectName().toStdString());
        // Clears the flag for each case, so every command has to set it again on its own.
        Form->PreviewState.ComposeDrawList();
        ASSERT_TRUE(Run(c.Command));
        EXPECT_EQ(Frame->Items(4)->Visible, c.Visible);
        EXPECT_EQ(Frame->Items(4)->Trans, c.Trans);
        EXPECT_TRUE(Form->PreviewState.DrawListDirty());
    }
    // Pictures load in the background, so Loaded is certain only after this wait. The item is
    // hidden again by now but keeps its picture.
    Form->Session.WaitForPictures();
    EXPECT_TRUE(Frame->Items(4)->Loaded);
    EXPECT_TRUE(Form->pop_item_Setting->actions().contains(Form->Act_item_VisibleOn));
}

TEST_F(ItemCommands, FileNameListsFillTheMemoWindow) {
    Frame->Name = "A";
    TVXList* b = AppendFrame("B");
    b->Visible = false;
    ClickRows({1, 3});
    Form->pop_item_FileNameSel->trigger();
    EXPECT_EQ(Form->FormMemo->Lines(), (QStringList{"B", "D"}));
    EXPECT_TRUE(Form->FormMemo->isVisible());
    Form->pop_item_FileNameAll->trigger();
    // Each frame gives its name, the paths of its items and an empty line. The first A is the
    // frame and the second its item; B is listed although it is hidden and has no items.
    EXPECT_EQ(Form->FormMemo->Lines(), (QStringList{"A", "A", "B", "C", "D", "E", "", "B", ""}));
    Form->Session.SelectFrame(nullptr);
    Form->pop_item_FileNameSel->trigger();
    // Without a current frame the window is emptied and does not keep the list from before.
    EXPECT_TRUE(Form->FormMemo->Lines().isEmpty());
}

TEST_F(ItemCommands, PanelSwitchesHideAndRestackThePanels) {
    QAction* itemList = Form->Act_show_ItemList;
    EXPECT_TRUE(itemList->isCheckable());
    const QRect listBefore = Form->ListBoxItems->geometry();
    itemList->trigger();
    EXPECT_FALSE(itemList->isChecked());
    EXPECT_FALSE(Form->HeaderItems->isVisible());
    EXPECT_FALSE(Form->ListBoxItems->isVisible());
    // The splitter lays out again through the event loop, so the test waits for the height. With
    // the item list hidden, the preview takes the full height.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Form->PaintBoxView->height() == Form->SplitterR->height(); }));
    itemList->trigger();
    EXPECT_TRUE(itemList->isChecked());
    // Back at its place and size, with header, list, splitter handle and preview from the top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->ListBoxItems->geometry() == listBefore; }));
    // The widgets have different parents, so their positions can be compared only in the form's
    // coordinates.
    const auto top = [&](QWidget* w) { return w->mapTo(Form.get(), QPoint(0, 0)).y(); };
    EXPECT_LT(top(Form->HeaderItems), top(Form->ListBoxItems));
    EXPECT_LT(top(Form->ListBoxItems), top(Form->SplitterR->handle(1)));
    EXPECT_LT(top(Form->SplitterR->handle(1)), top(Form->PaintBoxView));

    for (auto [command, panel] : {std::pair{Form->Act_show_FrameList, Form->PanelFrame},
                                  std::pair{Form->Act_show_InfoList, Form->PanelInfo}}) {
        SCOPED_TRACE(command->objectName().toStdString());
        // The frame panel is measured by width and the info panel by height; the size noted here
        // must come back after hiding and showing.
        const int size =
            panel == Form->PanelFrame ? Form->PanelFrameWidth() : Form->PanelInfoHeight();
        command->trigger();
        EXPECT_FALSE(panel->isVisible());
        command->trigger();
        EXPECT_TRUE(panel->isVisible());
        // In C++17 a lambda cannot capture a structured binding such as panel, so it needs this
        // ordinary variable.
        QWidget* shown = panel;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return (shown == Form->PanelFrame ? Form->PanelFrameWidth()
                                              : Form->PanelInfoHeight()) == size;
        }));
    }
}

TEST_F(ItemCommands, AddAndImageViewShowTheirWindows) {
    Form->Session.SelectFrame(nullptr);
    Form->Act_tool_FileBrowser->trigger();
    // The file browser adds files to the current frame, so without one its command must not open
    // the window.
    EXPECT_FALSE(Form->FormFileBrowser->isVisible()); // no frame to add to
    Form->Session.SelectFrame(Frame);
    ASSERT_TRUE(Run(Form->Act_item_Add));
    EXPECT_TRUE(Form->FormFileBrowser->isVisible());
    // Hidden again so that the next command has to show the window itself.
    Form->FormFileBrowser->hide();
    Form->Act_tool_FileBrowser->trigger();
    EXPECT_TRUE(Form->FormFileBrowser->isVisible());

    const QString picture = MakePicture(Dir.path(), QStringLiteral("v.png"));
    Form->FormImageView->ShowPicture(picture);
    ASSERT_TRUE(Run(Form->Act_tool_ImageView));
    EXPECT_TRUE(Form->FormImageView->isVisible());
    EXPECT_EQ(Form->FormImageView->PicPath, picture);
}

} // namespace

namespace {

// A user's session: pictures shown, rows picked with the mouse, nudged with Ctrl+arrows, moved to
// the front, given a memo and transparency; the preview shows them where they now are and the
// saved project holds exactly that.
TEST_F(ItemCommands, EditsAreShownAndSavedExactly) {
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    // Pictures 30 x 8 of five hues, 20 pixels apart, each covering part of the one before.
    const auto hue = [](int row) { return QColor::fromHsv(row * 60, 255, 255).rgb(); };
    for (int row = 0; row < 5; ++row) {
        QImage image(30, 8, QImage::Format_RGB32);
        image.fill(hue(row));
        const QString path = Dir.filePath(QStringLiteral("%1.png").arg(row));
        ASSERT_TRUE(image.save(path));
        Frame->Items(row)->SetPath(QDir::toNativeSeparators(path));
        Frame->Items(row)->PosX = 20 * row;
    }
    ClickRows({0, 1, 2, 3, 4});
    ASSERT_TRUE(Run(Form->Act_item_VisibleOn));
    ClickRows({1, 3});
    Form->AppEventsVXIdle();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(List, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(List, Qt::Key_Up, Qt::ControlModifier);
    // Rows 1 and 3 each go down one place, past 2 and 4. Later items are drawn on top, so this
    // decides which picture covers the overlaps probed below.
    ASSERT_TRUE(Run(Form->Act_item_MoveDown)); // the order is now 0, 2, 1, 4, 3
    Prompts.InputAnswers = {QString("moved")};
    ASSERT_TRUE(Run(Form->Act_item_InputMemo2));
    ASSERT_TRUE(Run(Form->Act_item_TransOn));

    // Picture 1 (now at 23..52) lies over picture 2 (40..69), picture 3 (63..92) over 4 (80..).
    Form->AppEventsVXIdle();
    QImage shot;
    // Loading and painting take place later, so the grab is repeated until picture 1 appears.
    // Column 45 lies in pictures 1 and 2, so the wait also needs the new order to be in effect.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shot = Form->PaintBoxView->grab().toImage();
        return shot.pixel(45, 3) == hue(1);
    }));
    EXPECT_EQ(shot.pixel(85, 3), hue(3));
    // Picture 1 has gone from 20 to 23 across and one row up, so column 21 and row 7 are both free
    // of it now.
    EXPECT_EQ(shot.pixel(21, 7), hue(0)); // picture 1 moved off it
    // Picture 3 ends at column 92, so column 100 shows picture 4 alone.
    EXPECT_EQ(shot.pixel(100, 3), hue(4));

    const QString path = Dir.filePath(QStringLiteral("edited.kvt"));
    Prompts.FileAnswers = {path};
    ASSERT_TRUE(Run(Form->Act_file_SaveAs));
    // The file is read into frames of its own, so the checks below see what was written and not
    // what the session holds.
    TVXFrames saved;
    ReadProjectFile(saved, path);
    ASSERT_EQ(saved.Count(), 1);
    const TVXList& frame = *saved.Frames(0);
    ASSERT_EQ(frame.Count(), 5);
    const int order[] = {0, 2, 1, 4, 3};
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const TVXItem& item = *frame.Items(row);
        const int picture = order[row];
        const bool edited = picture == 1 || picture == 3;
        EXPECT_EQ(item.FileName, QStringLiteral("%1.png").arg(picture));
        // Row 2 holds picture 1, which was moved three steps: 20 * 1 + 3 = 23. Row 1 holds picture
        // 2, which stays at 40.
        EXPECT_EQ(item.PosX, 20 * picture + (edited ? 3 : 0));
        EXPECT_EQ(item.PosY, edited ? -1 : 0);
        EXPECT_EQ(item.Memo2, edited ? "moved" : "");
        EXPECT_EQ(item.Trans, edited);
        EXPECT_TRUE(item.Visible);
    }
}

// Counts the paints a widget receives.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Paints;
        // false lets the event go on to the widget, so counting does not stop the painting.
        return false;
    }
};

TEST_F(ItemCommands, ManyCommandsBetweenTwoIdleMomentsCostOneRepaint) {
    ClickRows({0, 1, 2, 3, 4});
    Form->AppEventsVXIdle();
    // Paints still pending from the clicks must be done before the counters are installed, or they
    // would be counted as well.
    QCoreApplication::processEvents();
    TPaintCounter preview(Form->PaintBoxView), list(Form->ListBoxItems->viewport());
    // No events run between the triggers, so each step can only mark the views as dirty; the
    // repaint comes from the one idle call behind the loop.
    for (int i = 0; i < 50; ++i)
        Form->Act_item_PosR->trigger();
    Form->AppEventsVXIdle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.Paints > 0 && list.Paints > 0; }));
    // Gives a second paint the chance to arrive; otherwise the exact count of 1 could pass too
    // early.
    QCoreApplication::processEvents();
    EXPECT_EQ(preview.Paints, 1);
    EXPECT_EQ(list.Paints, 1);
    EXPECT_EQ(Frame->Items(4)->PosX, 50);
}

// The edit menu as the user works it: each step named, Ctrl+Z step by step back to each earlier
// saved file, Ctrl+Y and Ctrl+Shift+Z forward again, the rows of each step selected.
TEST_F(ItemCommands, TheEditMenuUndoesAndRedoesStepByStep) {
    QAction* undo = Form->menu_edit_Undo;
    QAction* redo = Form->menu_edit_Redo;
    EXPECT_EQ(Form->menu_edit->title(), QStringLiteral("編集(&E)"));
    EXPECT_EQ(Form->menu_edit->actions().mid(0, 2), (QList<QAction*>{undo, redo}));
    // The items were put into the frame directly and not by commands, so there is no step to undo
    // yet.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("元に戻す"));
    EXPECT_EQ(redo->text(), QStringLiteral("やり直し"));

    // Returns the project as the bytes of a saved file, so states are compared exactly. EXPECT is
    // used for the open because ASSERT cannot stand in a function that returns a value.
    const auto saved = [this] {
        const QString path = Dir.filePath(QStringLiteral("check.kvt"));
        QFile::remove(path);
        WriteProjectFile(Form->Session.Frames(), path);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    std::vector<QByteArray> states{saved()};
    ClickRows({1, 2});
    // Three moves in a row of the same items become one step. That is why only one state is stored
    // after the loop, and one Ctrl+Z later goes back over all three.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Run(Form->Act_item_PosR));
    states.push_back(saved());
    EXPECT_EQ(undo->text(), QStringLiteral("元に戻す: 移動"));
    Prompts.InputAnswers = {QStringLiteral("memo")};
    ASSERT_TRUE(Run(Form->Act_item_InputMemo1));
    states.push_back(saved());
    Prompts.ConfirmAnswers = {true};
    ASSERT_TRUE(Run(Form->Act_item_Delete));
    states.push_back(saved());
    EXPECT_EQ(undo->text(), QStringLiteral("元に戻す: 削除"));
    EXPECT_EQ(Letters(*Frame), "ADE");

    // There are four states and so three undos: from states[3] back to states[2], states[1] and
    // states[0]. Every step concerned rows 1 and 2, so these must be selected each time, also
    // after the deleted items have come back.
    for (size_t i = states.size() - 1; i > 0; --i) {
        QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(saved(), states[i - 1]) << i;
        EXPECT_EQ(List->SelectedRows(), (std::vector<int>{1, 2})) << i;
    }
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("やり直し: 移動"));
    QTest::keyClick(Form.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(saved(), states[1]);
    // Ctrl+Shift+Z is a second shortcut for redo and must continue where Ctrl+Y stopped.
    QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(saved(), states[2]);
    redo->trigger();
    EXPECT_EQ(saved(), states[3]);
    EXPECT_FALSE(redo->isEnabled());
    // The menu entries are no commands: the command list, and so the shortcut file, stay.
    EXPECT_EQ(Form->ActionListMain->FindAction(QStringLiteral("menu_edit_Undo")), nullptr);
}

} // namespace
