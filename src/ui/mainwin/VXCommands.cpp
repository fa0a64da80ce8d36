// The command table of the main window. The order of the rows is the order of the command list
// and of the lines of the shortcut file; it must not change.
#include "VXMain.h"

#include "VXFramePane.h"
#include "VXItemPane.h"

// The action member, the command's name and its category, from the category and the own name.
#define VX_COMMAND(cat, name) &Act_##cat##_##name, "Act_" #cat "_" #name, #cat

// VX_COMMAND supplies the first three fields of a row: VX_COMMAND(frame, Add) becomes
// &Act_frame_Add, "Act_frame_Add" and "frame". The address lets the action list store the new
// action in the form's member. The lambdas hold only the form's pointer and look up FramePane,
// ItemPane and the action members when they run. The table can therefore be built before the panes
// and actions exist, but both must be there before a command runs or the enabling tests are
// called. The form must outlive the list that keeps these lambdas.
std::vector<TVXCommandDef> TFormMain::CommandTable() {
    // Shared by New, Save and Save As, so these three are enabled and disabled together. Open
    // takes an empty test instead and stays enabled. Each row receives its own copy of the
    // function, so a later SetUpdate on one command leaves the others as they are. The test is not
    // run here: UpdateActions calls it each time it refreshes the states, and the answer follows
    // the form's state at that moment.
    const TVXCommandUpdate hasFrames = [this] { return Act_file_NewUpdate(); };
    // Used by the item commands that work on a selection, from Delete, Cut and Copy to the
    // position, visibility, transparency and memo rows. Item Add, Paste, MoveUp and MoveDown have
    // tests of their own, because a selection alone does not decide them. The FileBrowser row runs
    // the same handler as item Add but has no test, so it stays enabled when item Add is disabled;
    // that handler must therefore cope with being called when Act_item_AddUpdate would say no.
    const TVXCommandUpdate itemsSelected = [this] { return ItemPane->Act_item_DeleteUpdate(); };
    // Shared by frame Delete and Rename; the two frame moves depend on the row's place in the list
    // and ask the pane separately. Frame Add has an empty test, so it works with no frame
    // selected. An empty test and an empty handler mean opposite things to UpdateActions: {} as
    // the last field keeps a command enabled, while an empty handler keeps it disabled. The two
    // find rows share one handler and tell it which command ran by passing their own action, read
    // from the member at the time of the call.
    const TVXCommandUpdate frameSelected = [this] { return FramePane->Act_frame_DeleteUpdate(); };

    // clang-format off
    return {
        // command, caption, hint, default shortcut, glyph; then handler and enabling test
        {VX_COMMAND(show, FrameList),    "フレームリスト",    "フレームリスト",    "",           -1,
         [this] { Act_show_FrameListExecute(); }, {}},
        {VX_COMMAND(show, ItemList),     "アイテムリスト",    "アイテムリスト",    "",           -1,
         [this] { Act_show_ItemListExecute(); }, {}},
        {VX_COMMAND(show, InfoList),     "メッセージリスト",  "メッセージリスト",  "",           -1,
         [this] { Act_show_InfoListExecute(); }, {}},
        {VX_COMMAND(tool, FileBrowser),  "FileBrowser",       "FileBrowser",       "",           -1,
         [this] { Act_item_AddExecute(); }, {}},
        {VX_COMMAND(file, New),          "新規作成",          "新規作成",          "",           0,
         [this] { Act_file_NewExecute(); }, hasFrames},
        {VX_COMMAND(file, Open),         "開く",              "開く",              "",           1,
         [this] { Act_file_OpenExecute(); }, {}},
        {VX_COMMAND(file, Save),         "上書保存",          "上書保存",          "",           2,
         [this] { Act_file_SaveExecute(); }, hasFrames},
        {VX_COMMAND(file, SaveAs),       "名前を付けて保存",  "名前を付けて保存",  "",           3,
         [this] { Act_file_SaveAsExecute(); }, hasFrames},
        {VX_COMMAND(file, Exit),         "終了",              "終了",              "",           -1,
         [this] { Act_file_ExitExecute(); }, {}},
        {VX_COMMAND(help, About),        "バージョン情報",    "バージョン情報",    "",           -1,
         [this] { Act_help_AboutExecute(); }, {}},
        {VX_COMMAND(frame, Add),         "フレーム追加",      "フレーム追加",      "",           4,
         [this] { FramePane->Act_frame_AddExecute(); }, {}},
        {VX_COMMAND(frame, Delete),      "フレーム削除",      "フレーム削除",      "",           5,
         [this] { FramePane->Act_frame_DeleteExecute(); }, frameSelected},
        {VX_COMMAND(item, Add),          "アイテム追加",      "アイテム追加",      "",           8,
         [this] { Act_item_AddExecute(); }, [this] { return ItemPane->Act_item_AddUpdate(); }},
        {VX_COMMAND(item, Delete),       "アイテム削除",      "アイテム削除",      "",           9,
         [this] { ItemPane->Act_item_DeleteExecute(); }, itemsSelected},
        {VX_COMMAND(item, Cut),          "アイテム切り取り",  "アイテム切り取り",  "",           10,
         [this] { ItemPane->Act_item_CutExecute(); }, itemsSelected},
        {VX_COMMAND(item, Copy),         "アイテムコピー",    "アイテムコピー",    "",           11,
         [this] { ItemPane->Act_item_CopyExecute(); }, itemsSelected},
        {VX_COMMAND(item, Paste),        "アイテム貼り付け",  "アイテム貼り付け",  "",           12,
         [this] { ItemPane->Act_item_PasteExecute(); },
         [this] { return ItemPane->Act_item_PasteUpdate(); }},
        {VX_COMMAND(item, MoveUp),       "背面へ",            "背面へ",            "",           13,
         [this] { ItemPane->Act_item_MoveUpExecute(); },
         [this] { return ItemPane->Act_item_MoveUpUpdate(); }},
        {VX_COMMAND(item, MoveDown),     "前面へ",            "前面へ",            "",           14,
         [this] { ItemPane->Act_item_MoveDownExecute(); },
         [this] { return ItemPane->Act_item_MoveDownUpdate(); }},
        {VX_COMMAND(frame, MoveUp),      "上へ",              "上へ",              "Ctrl+U",     6,
         [this] { FramePane->Act_frame_MoveUpExecute(); },
         [this] { return FramePane->Act_frame_MoveUpUpdate(); }},
        {VX_COMMAND(frame, MoveDown),    "下へ",              "下へ",              "Ctrl+J",     7,
         [this] { FramePane->Act_frame_MoveDownExecute(); },
         [this] { return FramePane->Act_frame_MoveDownUpdate(); }},
        {VX_COMMAND(frame, Rename),      "名前の変更",        "名前の変更",        "",           -1,
         [this] { FramePane->Act_frame_RenameExecute(); }, frameSelected},
        {VX_COMMAND(item, PosL),         "左へ移動",          "左へ移動",          "Ctrl+Left",  17,
         [this] { ItemPane->Act_item_PosLExecute(); }, itemsSelected},
        {VX_COMMAND(item, PosR),         "右へ移動",          "右へ移動",          "Ctrl+Right", 18,
         [this] { ItemPane->Act_item_PosRExecute(); }, itemsSelected},
        {VX_COMMAND(item, PosU),         "上へ移動",          "上へ移動",          "Ctrl+Up",    19,
         [this] { ItemPane->Act_item_PosUExecute(); }, itemsSelected},
        {VX_COMMAND(item, PosD),         "下へ移動",          "下へ移動",          "Ctrl+Down",  20,
         [this] { ItemPane->Act_item_PosDExecute(); }, itemsSelected},
        {VX_COMMAND(item, InputX),       "X入力",             "X入力",             "",           15,
         [this] { ItemPane->Act_item_InputXExecute(); }, itemsSelected},
        {VX_COMMAND(item, InputY),       "Y入力",             "Y入力",             "",           16,
         [this] { ItemPane->Act_item_InputYExecute(); }, itemsSelected},
        {VX_COMMAND(item, VisibleOn),    "表示 - ON",         "表示 - ON",         "",           -1,
         [this] { ItemPane->Act_item_VisibleOnExecute(); }, itemsSelected},
        {VX_COMMAND(item, VisibleOff),   "表示 - OFF",        "表示 - OFF",        "",           -1,
         [this] { ItemPane->Act_item_VisibleOffExecute(); }, itemsSelected},
        {VX_COMMAND(item, TransOn),      "透過 - ON",         "透過 - ON",         "",           -1,
         [this] { ItemPane->Act_item_TransOnExecute(); }, itemsSelected},
        {VX_COMMAND(item, TransOff),     "透過 - OFF",        "透過 - OFF",        "",           -1,
         [this] { ItemPane->Act_item_TransOffExecute(); }, itemsSelected},
        {VX_COMMAND(item, TransColor),   "透過色",            "透過色",            "",           -1,
         [this] { ItemPane->Act_item_TransColorExecute(); }, itemsSelected},
        {VX_COMMAND(item, InputMemo1),   "Memo1入力",         "Memo1入力",         "",           -1,
         [this] { ItemPane->Act_item_InputMemo1Execute(); }, itemsSelected},
        {VX_COMMAND(item, InputMemo2),   "Memo2入力",         "Memo2入力",         "",           -1,
         [this] { ItemPane->Act_item_InputMemo2Execute(); }, itemsSelected},
        {VX_COMMAND(item, InputMemo3),   "Memo3入力",         "Memo3入力",         "",           -1,
         [this] { ItemPane->Act_item_InputMemo3Execute(); }, itemsSelected},
        {VX_COMMAND(find, FindItem),     "アイテム検索",      "アイテム検索",      "Ctrl+F",     -1,
         [this] { Act_find_FindItemExecute(Act_find_FindItem); }, {}},
        {VX_COMMAND(find, FindFile),     "ファイル検索",      "ファイル検索",      "Shift+Ctrl+F", -1,
         [this] { Act_find_FindItemExecute(Act_find_FindFile); }, {}},
        {VX_COMMAND(tool, CommandUp),    "コマンドメニュー更新", "コマンドメニュー更新", "",     -1,
         [this] { BuildCommandMenu(); }, {}},
        {VX_COMMAND(tool, ShortcutUp),   "Shortcut更新",      "Shortcut更新",      "",           -1,
         [this] { LoadShortcuts(); }, {}},
        {VX_COMMAND(tool, ImageView),    "ImageView",         "ImageView",         "",           -1,
         [this] { Act_tool_ImageViewExecute(); }, {}},
    };
    // clang-format on
}

#undef VX_COMMAND
