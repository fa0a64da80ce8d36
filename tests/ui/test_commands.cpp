// The command list: names, categories, captions, shortcuts, placement and enabling tests.
#include "UiSupport.h"
#include "VXItemPane.h"
#include "VXListBox.h"
#include "VXRecovery.h"
#include "VXShortcutKeys.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Googletest makes a new fixture object for each test, so each one has its own folder, prompts and
// window. Form is null until the test calls Start.
class Commands : public ::testing::Test, public TMainWindowFixture {};

// Entries of a menu or tool bar: object name of a command, the text of a plain entry, "-" for a
// separator, ">" + title for a submenu.
QStringList Entries(const QWidget* widget) {
    // Plain entries have object names too, such as menu_tool_MsgClear, so the "Act_" prefix, not
    // the mere presence of a name, decides between name and text. An entry that opens a submenu is
    // caught before that and shows its title; what the submenu holds needs a call of its own.
    QStringList out;
    for (QAction* a : widget->actions()) {
        if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->menu())
            out << u'>' + a->text();
        else
            out << (a->objectName().startsWith(u"Act_") ? a->objectName() : a->text());
    }
    return out;
}

TEST_F(Commands, FortyOneCommandsInOrderWithCategoriesAndShortcuts) {
    TFormMain& form = Start();
    // The order counts: entry i is compared with Actions(i), so a command put in the middle of the
    // table has to be put at the same place here.
    const QStringList expected = {
        "Act_show_FrameList",  "Act_show_ItemList",   "Act_show_InfoList",   "Act_tool_FileBrowser",
        "Act_file_New",        "Act_file_Open",       "Act_file_Save",       "Act_file_SaveAs",
        "Act_file_Exit",       "Act_help_About",      "Act_frame_Add",       "Act_frame_Delete",
        "Act_item_Add",        "Act_item_Delete",     "Act_item_Cut",        "Act_item_Copy",
        "Act_item_Paste",      "Act_item_MoveUp",     "Act_item_MoveDown",   "Act_frame_MoveUp",
        "Act_frame_MoveDown",  "Act_frame_Rename",    "Act_item_PosL",       "Act_item_PosR",
        "Act_item_PosU",       "Act_item_PosD",       "Act_item_InputX",     "Act_item_InputY",
        "Act_item_VisibleOn",  "Act_item_VisibleOff", "Act_item_TransOn",    "Act_item_TransOff",
        "Act_item_TransColor", "Act_item_InputMemo1", "Act_item_InputMemo2", "Act_item_InputMemo3",
        "Act_find_FindItem",   "Act_find_FindFile",   "Act_tool_CommandUp",  "Act_tool_ShortcutUp",
        "Act_tool_ImageView"};
    // Stops the test on a wrong count, before the loop reads 41 entries by index.
    ASSERT_EQ(form.ActionListMain->Count(), 41);
    // A shortcut is a key code with modifier bits added: 0x4000 for Ctrl and 0x2000 for Shift.
    // Ctrl+Left is 0x4000 + 0x25 = 0x4025, and Ctrl+Shift+F is 0x4000 + 0x2000 + 0x46 = 0x6046.
    // Commands that are not listed here must have 0, no shortcut.
    const QHash<QString, TVXShortCut> shortcuts = {
        {"Act_frame_MoveUp", 0x4055},  {"Act_frame_MoveDown", 0x404A}, {"Act_item_PosL", 0x4025},
        {"Act_item_PosR", 0x4027},     {"Act_item_PosU", 0x4026},      {"Act_item_PosD", 0x4028},
        {"Act_find_FindItem", 0x4046}, {"Act_find_FindFile", 0x6046}};
    for (int i = 0; i < 41; ++i) {
        QAction* a = form.ActionListMain->Actions(i);
        const QString name = a->objectName();
        EXPECT_EQ(name, expected[i]);
        // The category has to equal the middle part of the name: "Act_item_PosL" split at the
        // underscores gives "item".
        EXPECT_EQ(a->property("category").toString(), name.section(u'_', 1, 1))
            << name.toStdString();
        EXPECT_EQ(ActionShortCut(a), shortcuts.value(name, 0)) << name.toStdString();
        EXPECT_EQ(a->toolTip(), a->text());
    }
    // The same shortcuts seen as Qt key sequences, so that a mistake in the number conversion
    // cannot hide behind ActionShortCut.
    EXPECT_EQ(form.Act_find_FindFile->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    EXPECT_EQ(form.Act_item_PosL->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Left));
    EXPECT_EQ(form.Act_item_MoveUp->text(), QStringLiteral("背面へ"));
    EXPECT_EQ(form.Act_item_VisibleOff->text(), QStringLiteral("表示 - OFF"));
    // Names are found without regard to case, but they are not trimmed: the trailing space in the
    // second lookup makes it fail.
    EXPECT_EQ(form.ActionListMain->FindAction(QStringLiteral("act_FRAME_rename")),
              form.Act_frame_Rename);
    EXPECT_EQ(form.ActionListMain->FindAction(QStringLiteral("Act_frame_Rename ")), nullptr);
}

// Whole lists are compared, order and separators included, so adding, moving or renaming an entry
// in one of these menus or bars means changing its list here.
TEST_F(Commands, MenusAndToolBarsPlaceTheCommands) {
    TFormMain& form = Start();
    QStringList titles;
    for (QAction* a : form.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles,
              (QStringList{"ファイル(&F)", "編集(&E)", "表示(&S)", "ツール(&T)", "ヘルプ(&H)"}));

    EXPECT_EQ(Entries(form.menu_file),
              (QStringList{"Act_file_New", "Act_file_Open", "Act_file_Save", "Act_file_SaveAs",
                           "画像として書き出し...", "差分一括書き出し...", "前回の編集を復元...",
                           ">最近使ったファイル", "-", "Act_file_Exit"}));
    EXPECT_EQ(Entries(form.menu_show),
              (QStringList{"Act_show_FrameList", "Act_show_ItemList", "Act_show_InfoList", "-",
                           "拡大", "縮小", "等倍 (100%)", "全体を表示", "差分セット...",
                           "差分セットと比較（押している間）", "差分セットとの違いを色付け", "-",
                           "ステータスバー", "スナップ", "グリッド...", ">整列", "-",
                           "Act_find_FindItem", "Act_find_FindFile"}));
    EXPECT_EQ(Entries(form.menu_show_Align),
              (QStringList{"左揃え", "左右中央揃え", "右揃え", "上揃え", "上下中央揃え", "下揃え",
                           "左右に等間隔", "上下に等間隔"}));
    // This compares the action pointers, not the texts: the context menu and the main menu hold
    // the same QAction objects, so one enabled state serves both.
    EXPECT_EQ(form.pop_item_Align->actions(), form.menu_show_Align->actions());
    EXPECT_EQ(Entries(form.menu_tool),
              (QStringList{"Act_tool_ImageView", "Act_tool_FileBrowser", "リンク切れの再設定...",
                           ">コマンド", "-", "Act_tool_CommandUp", "Act_tool_ShortcutUp",
                           "Shortcut.ini作成", "メッセージ消去"}));
    EXPECT_TRUE(form.menu_tool_Command->actions().isEmpty());
    // Entries shows plain entries by their text, so these two object names are checked on their
    // own.
    EXPECT_EQ(form.menu_tool_MsgClear->objectName(), QStringLiteral("menu_tool_MsgClear"));
    EXPECT_EQ(form.menu_tool_ShortcutSave->objectName(), QStringLiteral("menu_tool_ShortcutSave"));
    EXPECT_EQ(Entries(form.menu_help), QStringList{"Act_help_About"});

    EXPECT_EQ(Entries(form.PopMenuFrames), (QStringList{"Act_frame_Add", "Act_frame_Delete",
                                                        "Act_frame_MoveUp", "Act_frame_MoveDown"}));
    EXPECT_EQ(Entries(form.PopMenuItems), (QStringList{">アイテム", ">設定", ">整列", "-",
                                                       "選択ファイル名一覧", "全ファイル名一覧"}));
    EXPECT_EQ(Entries(form.pop_item_Item),
              (QStringList{"Act_item_Add", "Act_item_Delete", "Act_item_Cut", "Act_item_Copy",
                           "Act_item_Paste", "Act_item_MoveUp", "Act_item_MoveDown"}));
    EXPECT_EQ(Entries(form.pop_item_Setting),
              (QStringList{"Act_item_VisibleOn", "Act_item_VisibleOff", "Act_item_InputX",
                           "Act_item_InputY", "Act_item_TransOn", "Act_item_TransOff",
                           "Act_item_TransColor", "Act_item_PosL", "Act_item_PosR", "Act_item_PosU",
                           "Act_item_PosD"}));

    EXPECT_EQ(Entries(form.ToolBarFile),
              (QStringList{"Act_file_New", "Act_file_Open", "Act_file_Save", "Act_file_SaveAs"}));
    EXPECT_EQ(Entries(form.ToolBarFrame), (QStringList{"Act_frame_Add", "Act_frame_Delete",
                                                       "Act_frame_MoveUp", "Act_frame_MoveDown"}));
    EXPECT_EQ(Entries(form.ToolBarItem),
              (QStringList{"Act_item_Add", "Act_item_Delete", "Act_item_Cut", "Act_item_Copy",
                           "Act_item_Paste", "Act_item_MoveUp", "Act_item_MoveDown"}));
    EXPECT_EQ(Entries(form.ToolBarPic),
              (QStringList{"Act_item_InputX", "Act_item_InputY", "Act_item_PosL", "Act_item_PosR",
                           "Act_item_PosU", "Act_item_PosD"}));
    // The lists above have no separators, which would have no icon and fail here.
    for (QToolBar* bar : {form.ToolBarFile, form.ToolBarFrame, form.ToolBarItem, form.ToolBarPic})
        for (QAction* a : bar->actions())
            EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
}

// Each plain entry shows what its enabling test answers, whatever it showed before: at the idle
// moment, or when its menu opens for an entry whose test reads the disk. Each situation turns
// some of the tests the other way.
TEST_F(Commands, PlainEntriesFollowTheirEnablingTests) {
    TFormMain& form = Start();
    const QString settings = form.SettingPath(QString());
    // The last case writes its recovery copy into this folder.
    ASSERT_TRUE(QDir().mkpath(settings));
    // The entries that need selected items; none is selected in any case below.
    const QStringList placing{
        "menu_edit_PosL10",      "menu_edit_PosR10",      "menu_edit_PosU10",
        "menu_edit_PosD10",      "menu_show_AlignLeft",   "menu_show_AlignCenterH",
        "menu_show_AlignRight",  "menu_show_AlignTop",    "menu_show_AlignCenterV",
        "menu_show_AlignBottom", "menu_show_DistributeH", "menu_show_DistributeV"};
    // The full set of plain entries. It is compared with the built table below, so a new entry
    // fails this test until it is named here and, where needed, in the Disabled lists.
    const QStringList names =
        QStringList{"menu_file_Export",     "menu_file_Variants",     "menu_file_Recover",
                    "menu_edit_Undo",       "menu_edit_Redo",         "menu_show_ZoomIn",
                    "menu_show_ZoomOut",    "menu_show_ZoomNatural",  "menu_show_ZoomFit",
                    "menu_show_Sets",       "menu_show_Compare",      "menu_show_CompareTint",
                    "menu_tool_Relink",     "menu_tool_ShortcutSave", "menu_tool_MsgClear",
                    "pop_item_FileNameSel", "pop_item_FileNameAll",   "menu_show_StatusBar",
                    "menu_show_Snap",       "menu_show_Grid"} +
        placing;
    // Comparing needs a chosen set, which none of these situations has.
    const QStringList compare{"menu_show_Compare", "menu_show_CompareTint"};
    QStringList built;
    for (const TVXPlainEntry& entry : form.PlainEntries()) {
        built << entry.Action->objectName();
        // A plain entry sits in the menu that its table row names and stays out of the command
        // list, so the two tables do not overlap.
        EXPECT_TRUE(entry.Menu->actions().contains(entry.Action)) << entry.Def.Name;
        EXPECT_FALSE(form.ActionListMain->List().contains(entry.Action)) << entry.Def.Name;
    }
    // Only the set of names matters here, not the table's order, so both sides are sorted before
    // they are compared.
    built.sort();
    QStringList sortedNames = names;
    sortedNames.sort();
    EXPECT_EQ(built, sortedNames);

    // The cases share one window and run in order, each starting from what the one before left
    // behind. Moving or removing one changes what the later ones should expect.
    struct TCase {
        const char* Situation;
        std::function<void()> SetUp;
        QStringList Disabled; // every other entry is enabled
    };
    // Undo and Redo trace the steps: a fresh window has neither; AddFrame gives Undo; undoing it
    // leaves only Redo; redoing it brings Undo back and takes Redo away. Recover stays disabled
    // until the last case has written a copy to disk.
    const TCase cases[] = {
        {"fresh", [] {},
         QStringList{"menu_file_Recover", "menu_edit_Undo", "menu_edit_Redo"} + compare},
        {"after an edit", [&] { form.Session.AddFrame(-1); },
         QStringList{"menu_file_Recover", "menu_edit_Redo"} + compare},
        {"after its undo", [&] { form.Session.Undo(); },
         QStringList{"menu_file_Recover", "menu_edit_Undo"} + compare},
        {"a copy of earlier work",
         [&] {
             // Redo puts the added frame back, so there is work to write as the copy. A failed
             // ASSERT leaves only this lambda; the checks below still run and then report Recover
             // as disabled.
             form.Session.Redo();
             ASSERT_TRUE(VXWriteRecovery(settings, form.Session.Frames(),
                                         QDir(Dir.path()).filePath(QStringLiteral("old.kvt"))));
         },
         QStringList{"menu_edit_Redo"} + compare},
    };
    for (const TCase& c : cases) {
        c.SetUp();
        for (const TVXPlainEntry& entry : form.PlainEntries()) {
            // Each entry is first set to the opposite of what is expected, so one that is not
            // updated at all fails too. In "fresh", for example, Undo should end up disabled and
            // is therefore enabled here.
            const bool expected = !c.Disabled.contains(entry.Action->objectName()) &&
                                  !placing.contains(entry.Action->objectName());
            entry.Action->setEnabled(!expected);
        }
        // Two steps, as in use: the idle moment first, then the signal of an opening menu for the
        // entries marked TestOnShow. Emitting aboutToShow runs its handlers without opening a
        // menu.
        form.AppEventsVXIdle();
        for (const TVXPlainEntry& entry : form.PlainEntries())
            if (entry.Def.TestOnShow) emit entry.Menu->aboutToShow();
        for (const TVXPlainEntry& entry : form.PlainEntries()) {
            const QString name = entry.Action->objectName();
            EXPECT_EQ(entry.Action->isEnabled(),
                      !c.Disabled.contains(name) && !placing.contains(name))
                << c.Situation << ": " << name.toStdString();
            // The shown state must also match the entry's own test when it is asked directly. An
            // entry without a test counts as enabled.
            EXPECT_EQ(entry.Action->isEnabled(), !entry.Def.Update || entry.Def.Update())
                << c.Situation << ": " << name.toStdString();
        }
    }
}

TEST_F(Commands, FrameCommandsFollowTheSelectedRow) {
    TFormMain& form = Start();
    // The digits stand for Delete, Rename, MoveUp and MoveDown, 1 for enabled. The idle moment
    // comes first, because that is when the commands take on their state.
    const auto state = [&] {
        form.AppEventsVXIdle();
        return QString::fromLatin1("%1%2%3%4")
            .arg(int(form.Act_frame_Delete->isEnabled()))
            .arg(int(form.Act_frame_Rename->isEnabled()))
            .arg(int(form.Act_frame_MoveUp->isEnabled()))
            .arg(int(form.Act_frame_MoveDown->isEnabled()));
    };
    EXPECT_EQ(state(), QStringLiteral("0000"));
    AddFrame();
    EXPECT_EQ(state(), QStringLiteral("1100")); // the only frame moves nowhere
    AddFrame();
    AddFrame();
    // Three frames exist now. The first cannot move up, giving "1101"; the middle one can go both
    // ways, "1111"; the last cannot move down, "1110".
    form.Session.SelectFrame(form.Session.Frames().Frames(0));
    EXPECT_EQ(state(), QStringLiteral("1101"));
    form.Session.SelectFrame(form.Session.Frames().Frames(1));
    EXPECT_EQ(state(), QStringLiteral("1111"));
    form.Session.SelectFrame(form.Session.Frames().Frames(2));
    EXPECT_EQ(state(), QStringLiteral("1110"));
    EXPECT_TRUE(form.Act_frame_Add->isEnabled());
}

TEST_F(Commands, ItemCommandsFollowTheSelection) {
    TFormMain& form = Start();
    const TVXItemPane& pane = *form.ItemPane;
    // For checks on the action as the user sees it, after an idle moment. The calls on pane below
    // ask the enabling test itself and need no idle moment.
    const auto enabled = [&](QAction* a) {
        form.AppEventsVXIdle();
        return a->isEnabled();
    };
    EXPECT_FALSE(enabled(form.Act_item_Add));
    TVXList* frame = AddFrame();
    EXPECT_TRUE(enabled(form.Act_item_Add));
    for (const char* name : {"a.png", "b.png", "c.png"})
        AddItem(frame, QString::fromLatin1(name));
    // AddItem changes only the frame, so the list box needs its rows before SetSelected can pick
    // them.
    form.Session.RefreshItemList();
    EXPECT_FALSE(pane.Act_item_DeleteUpdate());
    // A frame is current, but the clipboard is still empty.
    EXPECT_FALSE(pane.Act_item_PasteUpdate());

    // The selection grows from here on and is not replaced: row 1, then rows 0 and 1, then all
    // three.
    form.ListBoxItems->SetSelected(1, true);
    EXPECT_TRUE(pane.Act_item_DeleteUpdate());
    EXPECT_TRUE(pane.Act_item_MoveUpUpdate());
    EXPECT_TRUE(pane.Act_item_MoveDownUpdate());
    form.ListBoxItems->SetSelected(0, true);
    // One selected row at the edge is enough to block a move: with rows 0 and 1 selected nothing
    // moves up, though both can still move down past row 2.
    EXPECT_FALSE(pane.Act_item_MoveUpUpdate());
    EXPECT_TRUE(pane.Act_item_MoveDownUpdate());
    form.ListBoxItems->SetSelected(2, true);
    EXPECT_FALSE(pane.Act_item_MoveDownUpdate());

    // The item clipboard is a list like a frame, so the same helper fills it.
    AddItem(&form.Session.ItemClipboard(), QStringLiteral("d.png"));
    EXPECT_TRUE(pane.Act_item_PasteUpdate());
    // Paste needs both a filled clipboard and a current frame: the clipboard still holds d.png,
    // yet without a frame Paste is disabled.
    form.Session.SelectFrame(nullptr);
    EXPECT_FALSE(pane.Act_item_PasteUpdate());
    EXPECT_FALSE(pane.Act_item_DeleteUpdate());
    EXPECT_TRUE(enabled(form.Act_tool_FileBrowser));
}

// A row of the table without a handler shows disabled whatever its enabling test says, and
// running it does nothing; a row with one runs it whatever its enabled state.
TEST(CommandTable, RowsWithoutAHandlerShowDisabled) {
    // The table row takes the address of this pointer, and building the list stores the new action
    // in it. The first row passes null, so its action is reached by index.
    QAction* built = nullptr;
    int runs = 0;
    // The two rows are opposites: the first has no handler but a test that says yes, the second
    // has a handler but a test that says no. The list is built without a main window.
    TVXActionList list(
        {{nullptr, "Act_x_Later", "x", "後で", "後で", "", -1, {}, [] { return true; }},
         {&built, "Act_x_Now", "x", "今", "今のヒント", "Shift+Ctrl+F", 4, [&runs] { ++runs; },
          [] { return false; }}});
    ASSERT_EQ(list.Count(), 2);
    QAction* later = list.Actions(0);
    EXPECT_EQ(built, list.Actions(1));
    EXPECT_EQ(built->toolTip(), QStringLiteral("今のヒント"));
    // The order of the modifiers in the text does not matter: "Shift+Ctrl+F" gives the same 0x6046
    // as Ctrl+Shift+F.
    EXPECT_EQ(ActionShortCut(built), 0x6046);
    EXPECT_FALSE(later->isEnabled()); // from the start, before any idle moment
    list.UpdateActions();
    EXPECT_FALSE(later->isEnabled());
    EXPECT_FALSE(built->isEnabled());
    // QAction::trigger does nothing on a disabled action, so the row is enabled by force to let
    // the call get through to the missing handler.
    later->setEnabled(true);
    later->trigger();
    list.Execute(later);
    list.Execute(built); // a double click runs it although it shows disabled
    // The single run comes from Execute(built); the enabling test that says no did not hold it
    // back.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(VXParseDefaultShortCut("Ctrl+Left"), 0x4025);
    EXPECT_EQ(VXParseDefaultShortCut(""), 0);
}

TEST_F(Commands, DirtyFlagsBecomeOneRepaintOfThePreview) {
    TFormMain& form = Start();
    form.PreviewState.InvalidateView();
    // One idle moment is enough to clear the view flag, whereas the draw list flag below has to
    // outlive it, or the next paint would not know that it must rebuild the list.
    form.AppEventsVXIdle();
    EXPECT_FALSE(form.PreviewState.ViewDirty());
    form.PreviewState.InvalidateDrawList();
    form.AppEventsVXIdle();
    EXPECT_TRUE(
        form.PreviewState.DrawListDirty()); // only the preview's paint rebuilds the draw list
}

} // namespace
