// Building the main window: commands, controls, menus and tool bars.
#include "VXMain.h"

#include "VXConst.h"
#include "VXFonts.h"
#include "VXFramePane.h"
#include "VXGlyphs.h"
#include "VXHeader.h"
#include "VXInfoPanel.h"
#include "VXItemPane.h"
#include "VXListBox.h"
#include "VXPreview.h"

#include <QAction>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

namespace {

// Client area below the menu bar at design size, and the parts the splitters divide.
constexpr int DesignClientWidth = 734;
constexpr int DesignClientHeight = 543;
constexpr int DesignFrameWidth = 105;
constexpr int DesignListItemsHeight = 116;
constexpr int DesignInfoHeight = 83;
constexpr int SplitterWidth = 6;

QSplitter* Splitter(const QString& name, Qt::Orientation orientation, QWidget* parent) {
    auto* splitter = new QSplitter(orientation, parent);
    splitter->setObjectName(name);
    splitter->setHandleWidth(SplitterWidth);
    splitter->setOpaqueResize(true);
    return splitter;
}

void SetAllFonts(QWidget* root, const QFont& font) {
    root->setFont(font);
    for (QMenu* menu : root->findChildren<QMenu*>())
        menu->setFont(font);
}

} // namespace

void TFormMain::CreateActions() {
    ActionListMain = new TVXActionList(CommandTable(), this);
    for (QAction* action : ActionListMain->List()) {
        const int image = action->property("imageIndex").toInt();
        if (image >= 0) action->setIcon(VXGlyph(image));
    }
    for (QAction* action : {Act_show_FrameList, Act_show_ItemList, Act_show_InfoList}) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    // Shortcuts work wherever the command is placed, or when it is on no menu at all.
    addActions(ActionListMain->List());
}

void TFormMain::CreateEditMenu() {
    menu_edit = menuBar()->addMenu(rsMenuEdit);
    menu_edit->setObjectName(QStringLiteral("menu_edit"));
    menu_edit_Undo = menu_edit->addAction(rsUndo);
    menu_edit_Undo->setObjectName(QStringLiteral("menu_edit_Undo"));
    menu_edit_Undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    menu_edit_Redo = menu_edit->addAction(rsRedo);
    menu_edit_Redo->setObjectName(QStringLiteral("menu_edit_Redo"));
    menu_edit_Redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // The keys work wherever the focus is in the window.
    addActions({menu_edit_Undo, menu_edit_Redo});
    connect(menu_edit_Undo, &QAction::triggered, this, [this] { Session.Undo(); });
    connect(menu_edit_Redo, &QAction::triggered, this, [this] { Session.Redo(); });
    connect(&Session.Document(), &TVXDocument::HistoryChanged, this, [this] { UpdateEditMenu(); });
    UpdateEditMenu();
}

void TFormMain::UpdateEditMenu() {
    const auto show = [](QAction* entry, const QString& caption, const QString& step) {
        entry->setEnabled(!step.isEmpty());
        entry->setText(step.isEmpty() ? caption : caption + rsStepSeparator + step);
        entry->setToolTip(entry->text());
        entry->setStatusTip(entry->text());
    };
    show(menu_edit_Undo, rsUndo, Session.CanUndo() ? Session.UndoText() : QString());
    show(menu_edit_Redo, rsRedo, Session.CanRedo() ? Session.RedoText() : QString());
}

void TFormMain::CreateControls() {
    setWindowIcon(VXProgramIcon());

    SplitterB = Splitter(QStringLiteral("SplitterB"), Qt::Vertical, this);
    SplitterL = Splitter(QStringLiteral("SplitterL"), Qt::Horizontal, SplitterB);

    // Left: the frame list under its header.
    FramePane = new TVXFramePane(Session, *this, SplitterL);
    PanelFrame = FramePane;
    HeaderFrames = FramePane->HeaderFrames;
    ListBoxFrames = FramePane->ListBoxFrames;

    // Right: the item list under its header, then the preview.
    PanelR = new QWidget(SplitterL);
    PanelR->setObjectName(QStringLiteral("PanelR"));
    VXStackLayout(PanelR);
    SplitterR = Splitter(QStringLiteral("SplitterR"), Qt::Vertical, PanelR);
    ItemPane = new TVXItemPane(Session, *this, *ActionListMain, SplitterR);
    PanelItems = ItemPane;
    HeaderItems = ItemPane->HeaderItems;
    ListBoxItems = ItemPane->ListBoxItems;
    Preview = new TVXPreview(Session, PreviewState, *ItemPane, SplitterR);
    PaintBoxView = Preview;
    // The outlines follow the selection of the item list, however it changes. Only the view is
    // invalidated (Qt folds any number of these into one paint); the dirty flags stay the
    // commands' own.
    connect(ItemPane, &TVXItemPane::SelectionChanged, Preview, [this] { Preview->update(); });
    SplitterR->addWidget(PanelItems);
    SplitterR->addWidget(PaintBoxView);
    SplitterR->setStretchFactor(0, 0);
    SplitterR->setStretchFactor(1, 1);
    PanelR->layout()->addWidget(SplitterR);
    SplitterL->addWidget(PanelFrame);
    SplitterL->addWidget(PanelR);
    SplitterL->setStretchFactor(0, 0);
    SplitterL->setStretchFactor(1, 1);

    // Bottom: the message list.
    InfoPanel = new TVXInfoPanel(Session, *this, *ItemPane, SplitterB);
    PanelInfo = InfoPanel;
    ListBoxInfos = InfoPanel->ListBoxInfos;
    SplitterB->addWidget(SplitterL);
    SplitterB->addWidget(PanelInfo);
    SplitterB->setStretchFactor(0, 1);
    SplitterB->setStretchFactor(1, 0);
    setCentralWidget(SplitterB);

    const int rightWidth = DesignClientWidth - DesignFrameWidth - SplitterWidth;
    SplitterL->setSizes({DesignFrameWidth, rightWidth});
    SplitterR->setSizes({VXHeaderHeight + DesignListItemsHeight, 200});
    SplitterB->setSizes({DesignClientHeight - DesignInfoHeight - SplitterWidth, DesignInfoHeight});
}

void TFormMain::CreateMenus() {
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));

    menu_file = menuBar()->addMenu(rsMenuFile);
    menu_file->setObjectName(QStringLiteral("menu_file"));
    menu_file->addActions({Act_file_New, Act_file_Open, Act_file_Save, Act_file_SaveAs});
    menu_file_Export = menu_file->addAction(rsExportMenu);
    menu_file_Export->setObjectName(QStringLiteral("menu_file_Export"));
    connect(menu_file_Export, &QAction::triggered, this, [this] { menu_file_ExportClick(); });
    menu_file_Recover = menu_file->addAction(rsRecoverMenu);
    menu_file_Recover->setObjectName(QStringLiteral("menu_file_Recover"));
    connect(menu_file_Recover, &QAction::triggered, this, [this] { menu_file_RecoverClick(); });
    // Offered only while there is a copy to open.
    connect(menu_file, &QMenu::aboutToShow, this,
            [this] { menu_file_Recover->setEnabled(!RecoveryCopies().empty()); });
    menu_file->addSeparator();
    menu_file->addAction(Act_file_Exit);

    CreateEditMenu();

    menu_show = menuBar()->addMenu(rsMenuShow);
    menu_show->setObjectName(QStringLiteral("menu_show"));
    menu_show->addActions({Act_show_FrameList, Act_show_ItemList, Act_show_InfoList});
    menu_show->addSeparator();
    menu_show->addActions(Preview->ZoomActions()); // plain entries: no shortcut file lines
    menu_show->addSeparator();
    menu_show->addActions({Act_find_FindItem, Act_find_FindFile}); // the find entries stay last

    menu_tool = menuBar()->addMenu(rsMenuTool);
    menu_tool->setObjectName(QStringLiteral("menu_tool"));
    menu_tool->addActions({Act_tool_ImageView, Act_tool_FileBrowser});
    // A plain entry, not a command of the command list: no shortcut file line.
    menu_tool_Relink = menu_tool->addAction(rsRelinkCaption);
    menu_tool_Relink->setObjectName(QStringLiteral("menu_tool_Relink"));
    connect(menu_tool_Relink, &QAction::triggered, this, [this] { menu_tool_RelinkClick(); });
    menu_tool_Command = menu_tool->addMenu(rsMenuCommand);
    menu_tool_Command->setObjectName(QStringLiteral("menu_tool_Command"));
    menu_tool->addSeparator();
    menu_tool->addActions({Act_tool_CommandUp, Act_tool_ShortcutUp});
    menu_tool_ShortcutSave = menu_tool->addAction(rsMenuShortcutSave);
    menu_tool_ShortcutSave->setObjectName(QStringLiteral("menu_tool_ShortcutSave"));
    menu_tool_MsgClear = menu_tool->addAction(rsMenuMsgClear);
    menu_tool_MsgClear->setObjectName(QStringLiteral("menu_tool_MsgClear"));
    for (QAction* entry : {menu_tool_ShortcutSave, menu_tool_MsgClear}) {
        entry->setToolTip(entry->text());
        entry->setStatusTip(entry->text());
    }
    connect(menu_tool_ShortcutSave, &QAction::triggered, this,
            [this] { menu_tool_ShortcutSaveClick(); });
    connect(menu_tool_MsgClear, &QAction::triggered, this, [this] { menu_tool_MsgClearClick(); });

    menu_help = menuBar()->addMenu(rsMenuHelp);
    menu_help->setObjectName(QStringLiteral("menu_help"));
    menu_help->addAction(Act_help_About);

    PopMenuFrames = new QMenu(this);
    PopMenuFrames->setObjectName(QStringLiteral("PopMenuFrames"));
    PopMenuFrames->addActions(
        {Act_frame_Add, Act_frame_Delete, Act_frame_MoveUp, Act_frame_MoveDown});
    ListBoxFrames->PopupMenu = PopMenuFrames;

    PopMenuItems = new QMenu(this);
    PopMenuItems->setObjectName(QStringLiteral("PopMenuItems"));
    pop_item_Item = PopMenuItems->addMenu(rsPopItemSub);
    pop_item_Item->setObjectName(QStringLiteral("pop_item_Item"));
    pop_item_Item->addActions({Act_item_Add, Act_item_Delete, Act_item_Cut, Act_item_Copy,
                               Act_item_Paste, Act_item_MoveUp, Act_item_MoveDown});
    pop_item_Setting = PopMenuItems->addMenu(rsPopSettingSub);
    pop_item_Setting->setObjectName(QStringLiteral("pop_item_Setting"));
    pop_item_Setting->addActions({Act_item_VisibleOn, Act_item_VisibleOff, Act_item_InputX,
                                  Act_item_InputY, Act_item_TransOn, Act_item_TransOff,
                                  Act_item_TransColor, Act_item_PosL, Act_item_PosR, Act_item_PosU,
                                  Act_item_PosD});
    PopMenuItems->addSeparator();
    pop_item_FileNameSel = PopMenuItems->addAction(rsPopFileNameSel);
    pop_item_FileNameSel->setObjectName(QStringLiteral("pop_item_FileNameSel"));
    pop_item_FileNameAll = PopMenuItems->addAction(rsPopFileNameAll);
    pop_item_FileNameAll->setObjectName(QStringLiteral("pop_item_FileNameAll"));
    for (QAction* entry : {pop_item_FileNameSel, pop_item_FileNameAll})
        connect(entry, &QAction::triggered, this,
                [this, entry] { pop_item_FileNameAllClick(entry); });
    ListBoxItems->PopupMenu = PopMenuItems;

    // "MS UI Gothic" where it exists, else a Japanese UI font; 12 pixels high.
    SetAllFonts(this, VXJapaneseFont(QStringLiteral("MS UI Gothic"), 12));
}

void TFormMain::CreateToolBars() {
    struct TBarDef {
        QToolBar** Bar;
        const char* Name;
        QList<QPair<QAction*, const char*>> Buttons;
    };
    const TBarDef bars[] = {
        {&ToolBarFile,
         "ToolBarFile",
         {{Act_file_New, "BtnFileNew"},
          {Act_file_Open, "BtnFileOpen"},
          {Act_file_Save, "BtnFileSave"},
          {Act_file_SaveAs, "BtnFileSaveAs"}}},
        {&ToolBarFrame,
         "ToolBarFrame",
         {{Act_frame_Add, "BtnFrameAdd"},
          {Act_frame_Delete, "BtnFrameDel"},
          {Act_frame_MoveUp, "BtnFrameMoveU"},
          {Act_frame_MoveDown, "BtnFrameMoveD"}}},
        {&ToolBarItem,
         "ToolBarItem",
         {{Act_item_Add, "BtnItemAdd"},
          {Act_item_Delete, "BtnItemDel"},
          {Act_item_Cut, "btnItemCut"},
          {Act_item_Copy, "BtnItemCopy"},
          {Act_item_Paste, "BtnItemPaste"},
          {Act_item_MoveUp, "BtnItemMoveU"},
          {Act_item_MoveDown, "BtnItemMoveD"}}},
        {&ToolBarPic,
         "ToolBarPic",
         {{Act_item_InputX, "BtnPicX"},
          {Act_item_InputY, "BtnPicY"},
          {Act_item_PosL, "BtnPicL"},
          {Act_item_PosR, "BtnPicR"},
          {Act_item_PosU, "BtnPicU"},
          {Act_item_PosD, "BtnPicD"}}},
    };
    for (const TBarDef& def : bars) {
        auto* bar = addToolBar(QString::fromLatin1(def.Name));
        bar->setObjectName(QString::fromLatin1(def.Name));
        bar->setIconSize(QSize(16, 16));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        for (const auto& [action, button] : def.Buttons) {
            bar->addAction(action);
            if (QWidget* w = bar->widgetForAction(action))
                w->setObjectName(QString::fromLatin1(button));
        }
        *def.Bar = bar;
    }
    ToolBarFile->setWindowTitle(rsToolBarFile);
    ToolBarFrame->setWindowTitle(rsToolBarFrame);
    ToolBarItem->setWindowTitle(rsToolBarItem);
    ToolBarPic->setWindowTitle(rsToolBarPic);
    // The window starts with the design client area below the menu bar, at the screen's top-left
    // corner: placed by the program, so that a window manager keeps it there.
    resize(DesignClientWidth, DesignClientHeight + menuBar()->sizeHint().height());
    move(0, 0);
}
