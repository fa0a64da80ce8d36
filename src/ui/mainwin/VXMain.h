#pragma once
// The main window: owner of the document, the message list, the item clipboard and the preview's
// draw list, and of the shared operations through which every panel and command works.
#include "VXActions.h"
#include "VXCompose.h"
#include "VXInfoList.h"
#include "VXPicItems.h"

#include <QImage>
#include <QMainWindow>
#include <QStringList>

#include <memory>

class QHeaderView;
class QPainter;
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
class TVXFindFileSink;
enum class TVXFileDialogKind;
class TFormFileBrowser;
class TFormFindDlg;
class TFormImageView;
class TFormMemo;

// Height of the header controls above the frame list and the item list.
inline constexpr int VXHeaderHeight = 17;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    // args: the command-line arguments without the program's own name. exeDir: the folder of the
    // program, ending in a separator; empty means the executable's folder.
    explicit TFormMain(const QStringList& args = {}, const QString& exeDir = {});
    ~TFormMain() override;

    // Program start, after the main window: the side windows, hidden, parented to this window.
    void CreateSideWindows();

    // ---- State
    QString ExeDir;
    QString ProjectFile;
    TVXFrames Frames;
    TVXInfoList Infos;
    TVXList* CurFrame = nullptr; // none or a member of Frames
    TVXList ItemClipboard;
    TVXDrawList DrawList; // items of Frames, not owned; stale while DrawListDirty
    bool DrawListDirty = false;
    bool ViewDirty = false;
    bool Dragging = false;
    qint32 DragX = 0;
    qint32 DragY = 0;
    QImage ViewBitmap;

    // ---- Shared operations
    bool HasCurFrame() const;
    bool NoItemSelected() const;
    void SelectFrame(TVXList* frame);
    void RefreshFrameList();
    void RefreshItemList();
    void RefreshInfoList();
    void AddItemFile(const QString& path);
    void SetProjectFile(const QString& path);
    void ShowInImageView(const QString& path);
    bool FindItemOwner(const TVXItem* item, int& frameIndex, int& itemIndex) const;

    // ---- Project
    void ClearProject();
    void OpenProject(const QString& path); // VXFileCommands.cpp
    void SaveProject(const QString& path); // VXFileCommands.cpp

    // ---- Application hooks
    void AppEventsVXException(const QString& message);
    void AppEventsVXIdle();

    // The prompt service; tests put their own in place. Not owned unless it is the default.
    TVXPrompts* Prompts = nullptr;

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
    QMenu* menu_show = nullptr;
    QMenu* menu_tool = nullptr;
    QMenu* menu_help = nullptr;
    QMenu* menu_tool_Command = nullptr; // filled from the command file
    QAction* menu_file_Export = nullptr; // a plain entry, not a command: no shortcut line
    QAction* menu_tool_ShortcutSave = nullptr;
    QAction* menu_tool_MsgClear = nullptr;
    QMenu* PopMenuFrames = nullptr;
    QMenu* PopMenuItems = nullptr;
    QMenu* pop_item_Item = nullptr;
    QMenu* pop_item_Setting = nullptr;
    QAction* pop_item_FileNameSel = nullptr;
    QAction* pop_item_FileNameAll = nullptr;

    // ---- Commands, in the order of the command list
    TVXActionList* ActionListMain = nullptr;
#define VX_DECLARE_ACTION(cat, name, caption, shortCut, image)                                     \
    QAction* Act_##cat##_##name = nullptr;
    VX_COMMANDS(VX_DECLARE_ACTION)
#undef VX_DECLARE_ACTION

    // ---- Side windows (created by CreateSideWindows)
    TFormFileBrowser* FormFileBrowser = nullptr;
    TFormFindDlg* FormFindDlg = nullptr;
    TFormImageView* FormImageView = nullptr;
    TFormMemo* FormMemo = nullptr;

    // ---- Panes that hold the handlers of the lists and their commands
    std::unique_ptr<TVXFramePane> FramePane;
    std::unique_ptr<TVXItemPane> ItemPane;
    std::unique_ptr<TVXInfoPanel> InfoPanel;
    std::unique_ptr<TVXPreview> Preview; // the preview's paint and mouse handlers
    // Starts file searches and takes their results into Infos (StartFileSearch).
    std::unique_ptr<TVXFindFileSink> FindSink;

    // Rebuilds DrawList from the visible items of the visible frames and repaints (VXPreview.cpp).
    void ComposeDrawList();

    // ---- Handlers of this window's own commands
    void Act_file_NewExecute();
    bool Act_file_NewUpdate() const;
    void Act_file_ExitExecute();
    void Act_help_AboutExecute();

    // File commands (VXFileCommands.cpp)
    void Act_file_OpenExecute();
    void Act_file_SaveExecute();
    void Act_file_SaveAsExecute();
    // The file open or save dialog; true with the chosen path when the user confirms.
    bool RunFileDialog(TVXFileDialogKind kind, const QString& title, const QString& filter,
                       const QString& defaultExt, const QString& initialDir,
                       const QString& fileName, QString& path);

    // Settings-driven tools and the message list commands (VXToolCommands.cpp)
    void ReadLayout(const QString& path);
    void WriteLayout(const QString& path);
    void BuildCommandMenu();
    void Act_tool_CommandUpExecute();
    void LoadShortcuts();
    void Act_tool_ShortcutUpExecute();
    void menu_file_ExportClick();
    void menu_tool_ShortcutSaveClick();
    void menu_tool_MsgClearClick();
    void Act_find_FindItemExecute(QAction* action);

    // ---- Sizes of the parts the splitters divide
    int PanelFrameWidth() const;
    void SetPanelFrameWidth(int width);
    int ListItemsHeight() const;
    void SetListItemsHeight(int height);
    int PanelInfoHeight() const;
    void SetPanelInfoHeight(int height);

    // The path of a file in the Setting folder.
    QString SettingPath(const QString& fileName) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate(const QStringList& args);
    void FormClose();
    // Building the window (VXMainLayout.cpp)
    void CreateActions();
    void CreateControls();
    void CreateMenus();
    void CreateToolBars();
    void ConnectCommands();

    std::unique_ptr<TVXPrompts> FDefaultPrompts;
    QMetaObject::Connection FIdleConnection;
};
