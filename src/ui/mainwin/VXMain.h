#pragma once
// The main window: owner of the editing session, the panes, the commands, the menus and the side
// windows. The document and its operations are the session's; the window places the panes, serves
// the commands and the idle moments, and shows the side windows.
#include "VXActions.h"
#include "VXExport.h"
#include "VXPaneHost.h"
#include "VXPreviewState.h"
#include "VXRecentFiles.h"
#include "VXRecovery.h"
#include "VXSession.h"
#include "VXSetsStore.h"

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHeaderView;
class QMenu;
class QSplitter;
class QToolBar;
class TVXListBox;
class TVXPaintBox;
class TVXPrompts;
class TVXFramePane;
class TVXItemPane;
class TVXInfoPanel;
class TVXPreview;
class TVXStatusBar;
class TVXFindFileSink;
enum class TVXFileDialogKind;
class TFormFileBrowser;
class TFormFindDlg;
class TFormImageView;
class TFormMemo;
class TVXSetsWindow;
class TVXVariantDialog;

// Where a plain menu entry goes: one spot of one menu or popup each.
enum class TVXEntryPlace {
    File,         // "ファイル", after the save commands
    Edit,         // "編集"
    ShowZoom,     // "表示", between the panel switches and the find commands
    ShowView,     // "表示", after the zoom entries: the status bar, snapping, the grid
    Align,        // the submenu "整列" of "表示" and of the item list's popup
    Tool,         // "ツール", after the side windows
    ToolSettings, // "ツール", after the settings commands
    ItemPopup,    // the item list's popup, at its end
};

// One plain menu entry: no command of the command list, so no line of the shortcut file. Its
// keys are fixed; they give way to a command that takes one of them.
struct TVXPlainEntryDef {
    QAction** Bind;   // receives the entry; may be null
    const char* Name; // object name
    QString Caption;
    QList<QKeySequence> Keys;
    TVXCommandHandler Execute;
    TVXCommandUpdate Update; // empty: always enabled
    TVXEntryPlace Place;
    // The step the entry takes back or does again, shown after the caption ("元に戻す: 移動").
    std::function<QString()> Step = {};
    // Tested when its menu opens, not at every idle moment: the test reads the disk.
    bool TestOnShow = false;
    // The preview builds and handles the entry (the zoom entries): found by its name, with the
    // preview's caption and keys; Caption, Keys and Execute stay empty.
    bool PreviewOwns = false;
    // A checked entry; its handler reads the new state from the entry.
    bool Checkable = false;
};

// A plain entry as built: its row, its action and the menu that holds it.
struct TVXPlainEntry {
    TVXPlainEntryDef Def;
    QAction* Action = nullptr;
    QMenu* Menu = nullptr;
};

class TFormMain : public QMainWindow, public TVXPaneHost {
    Q_OBJECT
public:
    // args: the command-line arguments without the program's own name. exeDir: the folder of the
    // program, ending in a separator; empty means the executable's folder.
    explicit TFormMain(const QStringList& args = {}, const QString& exeDir = {});
    ~TFormMain() override;

    // Program start, after the main window: the side windows, hidden, parented to this window.
    void CreateSideWindows();

    // ---- State
    const QString ExeDir;

private:
    // Where the file dialogs and the file browser start and a new project is named: the
    // program's folder where the user can write there (VXStartDir). Declared here because the
    // session is named from it.
    const QString StartDir;

public:
    TVXSession Session; // the document and its operations
    // What the preview shows: the draw list and its flags, the view region, the first look.
    TVXPreviewState PreviewState{Session.Document(), Session.Pictures()};
    // The saved visibility sets of the project, in its sidecar file.
    TVXSetsStore SetsStore{Session};

    // ---- Shared operations that need the window
    // No current frame, or no item row selected.
    bool NoItemSelected() const;
    void ShowInImageView(const QString& path) override;
    TVXPrompts& PanePrompts() override { return *Prompts; }

    // ---- Application hooks
    void AppEventsVXIdle();

    // The prompt service; tests put their own in place. Not owned unless it is the default.
    TVXPrompts* Prompts = nullptr;

    // ---- Panes (children of the window)
    TVXFramePane* FramePane = nullptr; // PanelFrame
    TVXItemPane* ItemPane = nullptr;   // PanelItems
    TVXPreview* Preview = nullptr;     // PaintBoxView
    TVXInfoPanel* InfoPanel = nullptr; // PanelInfo
    TVXStatusBar* StatusBar = nullptr;

    // ---- Controls
    QToolBar* ToolBarFile = nullptr;
    QToolBar* ToolBarFrame = nullptr;
    QToolBar* ToolBarItem = nullptr;
    QToolBar* ToolBarPic = nullptr;
    QWidget* PanelFrame = nullptr;
    QHeaderView* HeaderFrames = nullptr;
    TVXListBox* ListBoxFrames = nullptr;
    QSplitter* SplitterL = nullptr;
    QWidget* PanelR = nullptr;
    QWidget* PanelItems = nullptr; // HeaderItems above ListBoxItems, the upper side of SplitterR
    QHeaderView* HeaderItems = nullptr;
    TVXListBox* ListBoxItems = nullptr;
    QSplitter* SplitterR = nullptr;
    TVXPaintBox* PaintBoxView = nullptr;
    QSplitter* SplitterB = nullptr;
    QWidget* PanelInfo = nullptr;
    TVXListBox* ListBoxInfos = nullptr;

    // ---- Menus
    QMenu* menu_file = nullptr;
    // "最近使ったファイル": plain entries, the recent projects (VXRecentCommand.cpp).
    QMenu* menu_file_Recent = nullptr;
    QMenu* menu_edit = nullptr;
    QMenu* menu_show = nullptr;
    QMenu* menu_tool = nullptr;
    QMenu* menu_help = nullptr;
    QMenu* menu_tool_Command = nullptr; // filled from the command file
    QMenu* PopMenuFrames = nullptr;
    QMenu* PopMenuItems = nullptr;
    QMenu* pop_item_Item = nullptr;
    QMenu* pop_item_Setting = nullptr;
    QMenu* menu_show_Align = nullptr; // "整列", also in the item popup
    QMenu* pop_item_Align = nullptr;
    // Plain entries (PlainEntryTable in VXMainLayout.cpp has their rows)
    QAction* menu_file_Export = nullptr;
    QAction* menu_file_Recover = nullptr;
    QAction* menu_edit_Undo = nullptr;
    QAction* menu_edit_Redo = nullptr;
    QAction* menu_tool_Relink = nullptr;
    QAction* menu_tool_ShortcutSave = nullptr;
    QAction* menu_tool_MsgClear = nullptr;
    QAction* pop_item_FileNameSel = nullptr;
    QAction* pop_item_FileNameAll = nullptr;
    QAction* menu_file_Variants = nullptr;
    QAction* menu_show_Sets = nullptr;
    QAction* menu_show_Compare = nullptr;     // held: the preview shows the chosen set
    QAction* menu_show_CompareTint = nullptr; // on: where the two differ is tinted
    QAction* menu_show_StatusBar = nullptr;
    QAction* menu_show_Snap = nullptr;
    QAction* menu_show_Grid = nullptr;
    QAction* menu_edit_PosL10 = nullptr;
    QAction* menu_edit_PosR10 = nullptr;
    QAction* menu_edit_PosU10 = nullptr;
    QAction* menu_edit_PosD10 = nullptr;
    // The view settings of the layout file: set once the user changed them (or the file had
    // them); the others are not written, so the file stays as it was.
    std::optional<bool> StatusBarSetting;
    std::optional<bool> SnapSetting;
    std::optional<int> GridSetting;
    // Every plain entry in table order, the preview's zoom entries included.
    const std::vector<TVXPlainEntry>& PlainEntries() const { return FPlainEntries; }

    // ---- Commands, in the order of the command list (VXCommands.cpp has the table)
    TVXActionList* ActionListMain = nullptr;
    QAction* Act_show_FrameList = nullptr;
    QAction* Act_show_ItemList = nullptr;
    QAction* Act_show_InfoList = nullptr;
    QAction* Act_tool_FileBrowser = nullptr;
    QAction* Act_file_New = nullptr;
    QAction* Act_file_Open = nullptr;
    QAction* Act_file_Save = nullptr;
    QAction* Act_file_SaveAs = nullptr;
    QAction* Act_file_Exit = nullptr;
    QAction* Act_help_About = nullptr;
    QAction* Act_frame_Add = nullptr;
    QAction* Act_frame_Delete = nullptr;
    QAction* Act_item_Add = nullptr;
    QAction* Act_item_Delete = nullptr;
    QAction* Act_item_Cut = nullptr;
    QAction* Act_item_Copy = nullptr;
    QAction* Act_item_Paste = nullptr;
    QAction* Act_item_MoveUp = nullptr;
    QAction* Act_item_MoveDown = nullptr;
    QAction* Act_frame_MoveUp = nullptr;
    QAction* Act_frame_MoveDown = nullptr;
    QAction* Act_frame_Rename = nullptr;
    QAction* Act_item_PosL = nullptr;
    QAction* Act_item_PosR = nullptr;
    QAction* Act_item_PosU = nullptr;
    QAction* Act_item_PosD = nullptr;
    QAction* Act_item_InputX = nullptr;
    QAction* Act_item_InputY = nullptr;
    QAction* Act_item_VisibleOn = nullptr;
    QAction* Act_item_VisibleOff = nullptr;
    QAction* Act_item_TransOn = nullptr;
    QAction* Act_item_TransOff = nullptr;
    QAction* Act_item_TransColor = nullptr;
    QAction* Act_item_InputMemo1 = nullptr;
    QAction* Act_item_InputMemo2 = nullptr;
    QAction* Act_item_InputMemo3 = nullptr;
    QAction* Act_find_FindItem = nullptr;
    QAction* Act_find_FindFile = nullptr;
    QAction* Act_tool_CommandUp = nullptr;
    QAction* Act_tool_ShortcutUp = nullptr;
    QAction* Act_tool_ImageView = nullptr;

    // ---- Side windows (created by CreateSideWindows)
    TFormFileBrowser* FormFileBrowser = nullptr;
    TFormFindDlg* FormFindDlg = nullptr;
    TFormImageView* FormImageView = nullptr;
    TFormMemo* FormMemo = nullptr;
    // Made when first asked for (VXVariantCommands.cpp).
    TVXSetsWindow* FormSets = nullptr;
    QObject* FCompareKeys = nullptr; // the application's filter for the compare key
    TVXVariantDialog* VariantDialog = nullptr;

    // Starts file searches and takes their results into the session's messages.
    std::unique_ptr<TVXFindFileSink> FindSink;

    // ---- Sizes of the parts the splitters divide
    int PanelFrameWidth() const;
    void SetPanelFrameWidth(int width);
    int ListItemsHeight() const;
    void SetListItemsHeight(int height);
    int PanelInfoHeight() const;
    void SetPanelInfoHeight(int height);

    // The path a settings file is written to (VXSettingDir.h).
    QString SettingPath(const QString& fileName) const;
    // Fills "コマンド" from the command file (VXCommandMenu.cpp); "コマンドメニュー更新" runs it.
    void BuildCommandMenu();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::unique_ptr<TVXRecoveryKeeper> Recovery; // the copy of unsaved work

    // The path a settings file is read from (VXSettingDir.h).
    QString SettingReadPath(const QString& fileName) const;
    void AppEventsVXException(const QString& message);

    // ---- Handlers of this window's own commands
    void Act_file_NewExecute();
    bool Act_file_NewUpdate() const;
    void Act_file_ExitExecute();
    void Act_help_AboutExecute();
    // Asks "初期化しますか？"; on OK the session empties the project.
    void ClearProject();

    // Panel switches and side windows (VXShowCommands.cpp)
    void Act_show_FrameListExecute();
    void Act_show_ItemListExecute();
    void Act_show_InfoListExecute();
    void Act_item_AddExecute(); // also Act_tool_FileBrowser
    void Act_tool_ImageViewExecute();
    // Both file-name lists of the item popup: the paths of all items, or of the selected ones.
    void pop_item_FileNameAllClick(const QAction* sender);

    // File commands (VXFileCommands.cpp)
    void Act_file_OpenExecute();
    void Act_file_SaveExecute();
    void Act_file_SaveAsExecute();
    // The file open or save dialog; true with the chosen path when the user confirms.
    bool RunFileDialog(TVXFileDialogKind kind, const QString& title, const QString& filter,
                       const QString& defaultExt, const QString& initialDir,
                       const QString& fileName, QString& path);

    // Settings-driven tools (VXWindowLayout.cpp, VXCommandMenu.cpp, VXShortcutCommands.cpp), the
    // export (VXExportCommand.cpp) and the message list commands (VXInfoCommands.cpp)
    void ReadLayout(const QString& path);
    // Only the picture memory setting of the layout file.
    void ReadPictureBudget(const QString& path);
    void WriteLayout(const QString& path);
    void LoadShortcuts();
    void YieldFixedShortcuts();
    void menu_tool_ShortcutSaveClick();
    void menu_file_ExportClick();
    // The variant export, the sets window and the compare view (VXVariantCommands.cpp).
    void menu_file_VariantsClick();
    void menu_show_SetsClick();
    TVXSetsWindow& SetsWindow();
    bool CanCompare() const;
    void SetCompareHeld(bool held);
    void ToggleCompareTint();
    void ReadComparedPictures();
    // The compare key let go ends the compare view that it started.
    bool CompareKeyReleased(QEvent* event);
    // The recent projects' submenu at the end of the menu; an entry opens its project as Open
    // does. NoteRecentProject puts the project just opened or saved first.
    void BuildRecentMenu(QMenu* menu);
    void FillRecentMenu();
    void NoteRecentProject();
    void OpenRecentProject(const QString& path);
    void menu_file_RecoverClick();
    // The recovery copies left by earlier work, newest first, and the message line telling them.
    std::vector<TVXRecoveryCopy> RecoveryCopies() const;
    void TellRecoveryCopies();
    void menu_tool_MsgClearClick();
    // The view entries of "表示" (VXPlaceCommands.cpp).
    void menu_show_StatusBarClick();
    void menu_show_SnapClick();
    void menu_show_GridClick();
    // The view settings applied to the status bar and the preview.
    void ApplyViewSettings();
    // The selected items moved by (dx, dy), merged with the nudges before.
    void NudgeSelected(int dx, int dy);
    // The rows of the plain entries for placing parts: the nudges by ten pixels, the view
    // entries and "整列".
    std::vector<TVXPlainEntryDef> PlaceEntryRows();
    // Relinks items whose files are missing: the one selected row through a file dialog, else
    // every such item below a folder the user picks (VXRelinkCommand.cpp).
    void menu_tool_RelinkClick();
    // Both find commands: the dialog on the page of the command that ran (VXInfoCommands.cpp).
    void Act_find_FindItemExecute(QAction* action);

    // Opens the project named on the command line before the window is built, so that its
    // pictures are read while it is; what went wrong is told once the window can tell it.
    void OpenProjectEarly(const QStringList& args);
    void FormCreate(const QStringList& args);
    void FormClose();
    // The command table: one row per command with its handler and enabling test (VXCommands.cpp).
    std::vector<TVXCommandDef> CommandTable();
    // Building the window (VXMainLayout.cpp)
    void CreateActions();
    void CreateControls();
    void CreateMenus();
    void CreateToolBars();
    // The plain entries' table, in the order they stand in their menus.
    std::vector<TVXPlainEntryDef> PlainEntryTable();
    // Builds the entry (or takes the preview's) at the end of the menu.
    void AddPlainEntry(QMenu* menu, TVXPlainEntryDef def);
    // Enabling and, for an entry that names a step, the caption.
    static void UpdatePlainEntry(const TVXPlainEntry& entry);
    // Every plain entry that is not tested when its menu opens.
    void UpdatePlainEntries();
    // The window title follows the project file.
    void ProjectFileChanged(const QString& path);

    std::unique_ptr<TVXPrompts> FDefaultPrompts;
    TVXExportOptions FExportChoice; // the export dialog's last answer
    std::unique_ptr<TVXRecentFiles> FRecent;
    std::vector<TVXPlainEntry> FPlainEntries;
    QMetaObject::Connection FIdleConnection;
    bool FOpenedEarly = false;
    bool FWindowUp = false; // shown, and idle once since: the pictures may take every processor
    std::exception_ptr FEarlyFailure; // of OpenProjectEarly, rethrown by FormCreate
    // The layout is written a moment after the user changes it, as well as at close.
    class QTimer* FLayoutSaveTimer = nullptr;
    void LayoutChanged();
};
