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
#include "VXSetsWindow.h"
#include "VXStatusBar.h"
#include "VXVariantDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

namespace {

// Titles two submenus, the one in the show menu and the one in the item popup, which hold the same
// actions.
const QString rsAlignMenu = QStringLiteral("整列");

// Client area below the menu bar at design size, and the parts the splitters divide.
constexpr int DesignClientWidth = 734;
// The splitters share out this height. CreateToolBars adds the menu bar and the status bar on top
// of it.
constexpr int DesignClientHeight = 543;
constexpr int DesignFrameWidth = 105;
// Counts the rows alone; CreateControls adds VXHeaderHeight for the header above them.
constexpr int DesignListItemsHeight = 116;
constexpr int DesignInfoHeight = 83;
constexpr int SplitterWidth = 6;

// The parent owns the new splitter. When the parent is itself a splitter, Qt also takes the child
// in as a pane at once, so the later addWidget calls settle the order of the panes.
QSplitter* Splitter(const QString& name, Qt::Orientation orientation, QWidget* parent) {
    auto* splitter = new QSplitter(orientation, parent);
    splitter->setObjectName(name);
    splitter->setHandleWidth(SplitterWidth);
    // The panes are laid out again while the handle is being dragged, not only when it is
    // released.
    splitter->setOpaqueResize(true);
    return splitter;
}

// A menu is a window of its own and does not inherit its parent's font, so each one is set by
// hand. The search covers nested submenus but only finds menus that exist already, so the call
// belongs after the last menu is built.
void SetAllFonts(QWidget* root, const QFont& font) {
    root->setFont(font);
    for (QMenu* menu : root->findChildren<QMenu*>())
        menu->setFont(font);
}

} // namespace

// Has to run before the other Create methods: the item pane takes the action list by reference,
// and the menus and tool bars place the Act_ members. Those members are used right after the list
// is constructed, so they have to be set by then.
void TFormMain::CreateActions() {
    ActionListMain = new TVXActionList(CommandTable(), this);
    for (QAction* action : ActionListMain->List()) {
        // A missing property would read as 0 and fetch glyph 0, so a command without a picture
        // needs a negative index.
        const int image = action->property("imageIndex").toInt();
        if (image >= 0) action->setIcon(VXGlyph(image));
    }
    // setChecked emits toggled but not triggered, so starting these ticked does not run a handler
    // that waits for triggered.
    for (QAction* action : {Act_show_FrameList, Act_show_ItemList, Act_show_InfoList}) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    // Shortcuts work wherever the command is placed, or when it is on no menu at all.
    addActions(ActionListMain->List());
}

// The order of creation follows the references passed along: the preview and the message list take
// the item pane, and the status bar takes both the preview and the item pane. The widgets nest as
// SplitterB over SplitterL over the frame pane and PanelR, with SplitterR inside PanelR.
void TFormMain::CreateControls() {
    setWindowIcon(VXProgramIcon());

    SplitterB = Splitter(QStringLiteral("SplitterB"), Qt::Vertical, this);
    SplitterL = Splitter(QStringLiteral("SplitterL"), Qt::Horizontal, SplitterB);

    // Left: the frame list under its header.
    FramePane = new TVXFramePane(Session, *this, SplitterL);
    // This pointer and the two below are second names for widgets that already have an owner;
    // nothing is created or handed over here.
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
    // The item pane is passed as the preview's selection, so clicks in the picture and rows in the
    // list work on one and the same selection.
    Preview = new TVXPreview(Session, PreviewState, *ItemPane, SplitterR);
    PaintBoxView = Preview;
    // The outlines follow the selection of the item list, however it changes. Only the view is
    // invalidated (Qt folds any number of these into one paint); the dirty flags stay the
    // commands' own.
    connect(ItemPane, &TVXItemPane::SelectionChanged, Preview, [this] { Preview->update(); });
    // Makes the item list pane 0 and the preview pane 1. The stretch factors and setSizes address
    // the panes by these positions.
    SplitterR->addWidget(PanelItems);
    SplitterR->addWidget(PaintBoxView);
    // With factors 0 and 1 the item list keeps its height when the window grows and the preview
    // takes the gain.
    SplitterR->setStretchFactor(0, 0);
    SplitterR->setStretchFactor(1, 1);
    // Relies on VXStackLayout having given PanelR a layout; layout() would be null otherwise.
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
    // The other way round from the splitters above: here the first pane grows, and the message
    // list below keeps its height.
    SplitterB->setStretchFactor(0, 1);
    SplitterB->setStretchFactor(1, 0);
    setCentralWidget(SplitterB);

    // 734 - 105 - 6 = 623 pixels are left for the right column once the frame list and the handle
    // are taken off.
    const int rightWidth = DesignClientWidth - DesignFrameWidth - SplitterWidth;
    // QSplitter spreads any surplus or shortage over the panes in proportion to these numbers, so
    // they act as shares until the window has its real size.
    SplitterL->setSizes({DesignFrameWidth, rightWidth});
    SplitterR->setSizes({VXHeaderHeight + DesignListItemsHeight, 200});
    // The upper part gets 543 - 83 - 6 = 454 pixels, the message list 83.
    SplitterB->setSizes({DesignClientHeight - DesignInfoHeight - SplitterWidth, DesignInfoHeight});

    StatusBar = new TVXStatusBar(Session, PreviewState, *Preview, *ItemPane, this);
    setStatusBar(StatusBar);
    // The status bar is the context object, so the connection ends with it and the lambda cannot
    // run on a deleted bar.
    connect(ItemPane, &TVXItemPane::SelectionChanged, StatusBar,
            [this] { StatusBar->SelectionChanged(); });
}

// Each row describes one menu entry that is not in the action list. Rows of the same place appear
// in their menu in table order, and the rows of PlaceEntryRows are appended, so its Edit entries
// follow Undo and Redo. The handlers read members through this when clicked, so an entry may name
// an action that does not exist yet while the table is built.
std::vector<TVXPlainEntryDef> TFormMain::PlainEntryTable() {
    using enum TVXEntryPlace;
    const auto key = [](QKeyCombination combination) { return QKeySequence(combination); };
    // Leaves caption, keys and handler empty because the action already exists in the preview. The
    // name is the only link: it has to equal the object name of one of the preview's zoom actions.
    const auto previewEntry = [](const char* name) {
        return TVXPlainEntryDef{nullptr, name, {}, {}, {}, {}, ShowZoom, {}, false, true};
    };

    // clang-format off
    std::vector<TVXPlainEntryDef> table = {
        // entry, caption, fixed keys, handler, enabling test, place; then the step it names, whether
        // it is tested when its menu opens and whether the preview owns it
        {&menu_file_Export, "menu_file_Export", rsExportMenu, {},
         [this] { menu_file_ExportClick(); }, {}, File},
        {&menu_file_Variants, "menu_file_Variants", rsVariantMenu, {},
         [this] { menu_file_VariantsClick(); }, {}, File},
        {&menu_file_Recover, "menu_file_Recover", rsRecoverMenu, {},
         [this] { menu_file_RecoverClick(); }, [this] { return !RecoveryCopies().empty(); }, File,
         {}, true},
        {&menu_edit_Undo, "menu_edit_Undo", rsUndo, {key(Qt::CTRL | Qt::Key_Z)},
         [this] { Session.Undo(); }, [this] { return Session.CanUndo(); }, Edit,
         [this] { return Session.CanUndo() ? Session.UndoText() : QString(); }},
        {&menu_edit_Redo, "menu_edit_Redo", rsRedo,
         {key(Qt::CTRL | Qt::Key_Y), key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
         [this] { Session.Redo(); }, [this] { return Session.CanRedo(); }, Edit,
         [this] { return Session.CanRedo() ? Session.RedoText() : QString(); }},
        previewEntry("menu_show_ZoomIn"),
        previewEntry("menu_show_ZoomOut"),
        previewEntry("menu_show_ZoomNatural"),
        previewEntry("menu_show_ZoomFit"),
        {&menu_show_Sets, "menu_show_Sets", rsSetsWindowCaption + QStringLiteral("..."), {},
         [this] { menu_show_SetsClick(); }, {}, ShowZoom},
        {&menu_show_Compare, "menu_show_Compare", rsCompareMenu, {key(Qt::Key_F6)},
         [this] { SetCompareHeld(!Preview->CompareShown()); }, [this] { return CanCompare(); },
         ShowZoom},
        {&menu_show_CompareTint, "menu_show_CompareTint", rsCompareTintMenu,
         {key(Qt::SHIFT | Qt::Key_F6)}, [this] { ToggleCompareTint(); },
         [this] { return CanCompare(); }, ShowZoom},
        {&menu_tool_Relink, "menu_tool_Relink", rsRelinkCaption, {},
         [this] { menu_tool_RelinkClick(); }, {}, Tool},
        {&menu_tool_ShortcutSave, "menu_tool_ShortcutSave", rsMenuShortcutSave, {},
         [this] { menu_tool_ShortcutSaveClick(); }, {}, ToolSettings},
        {&menu_tool_MsgClear, "menu_tool_MsgClear", rsMenuMsgClear, {},
         [this] { menu_tool_MsgClearClick(); }, {}, ToolSettings},
        {&pop_item_FileNameSel, "pop_item_FileNameSel", rsPopFileNameSel, {},
         [this] { pop_item_FileNameAllClick(pop_item_FileNameSel); }, {}, ItemPopup},
        {&pop_item_FileNameAll, "pop_item_FileNameAll", rsPopFileNameAll, {},
         [this] { pop_item_FileNameAllClick(pop_item_FileNameAll); }, {}, ItemPopup},
    };
    // clang-format on
    for (TVXPlainEntryDef& row : PlaceEntryRows())
        table.push_back(std::move(row));
    return table;
}

// Takes the row by value because it is moved into FPlainEntries at the end, where the later
// updates read it. Entries are either borrowed from the preview or created here, and both kinds
// are recorded alike.
void TFormMain::AddPlainEntry(QMenu* menu, TVXPlainEntryDef def) {
    QAction* entry = nullptr;
    if (def.PreviewOwns) {
        for (QAction* zoom : Preview->ZoomActions())
            if (zoom->objectName() == QLatin1String(def.Name)) entry = zoom;
        // Without a matching zoom action the row is dropped: nothing is added to the menu and
        // nothing is recorded.
        if (!entry) return;
        // The menu only shows the action; caption, shortcuts and ownership stay with the preview.
        menu->addAction(entry);
    } else {
        entry = menu->addAction(def.Caption);
        entry->setObjectName(QString::fromLatin1(def.Name));
        entry->setToolTip(def.Caption);
        entry->setStatusTip(def.Caption);
        entry->setCheckable(def.Checkable);
        if (!def.Keys.isEmpty()) {
            // The first key is the primary one, which the menu displays: Redo shows Ctrl+Y and
            // also answers to Ctrl+Shift+Z.
            entry->setShortcuts(def.Keys);
            // The keys work wherever the focus is in the window.
            addAction(entry);
        }
        // The handler is copied into the lambda because def is moved away below. The checked flag
        // of triggered is dropped, so a handler of a checkable entry asks the action itself.
        connect(entry, &QAction::triggered, this, [handler = def.Execute] { handler(); });
    }
    // Rows that no other code needs to reach, such as the align entries, leave Bind null.
    if (def.Bind) *def.Bind = entry;
    if (def.TestOnShow) {
        // This is the position the push_back below will fill. An index is captured, not a pointer,
        // since the vector may move its elements as it grows. It stays right only while entries
        // are never removed or reordered.
        const size_t index = FPlainEntries.size();
        connect(menu, &QMenu::aboutToShow, this,
                [this, index] { UpdatePlainEntry(FPlainEntries[index]); });
    }
    FPlainEntries.push_back({std::move(def), entry, menu});
}

// Brings one entry up to date: its enabled state from Update, its text from Step.
void TFormMain::UpdatePlainEntry(const TVXPlainEntry& entry) {
    const TVXPlainEntryDef& def = entry.Def;
    // An entry without a test is enabled on every pass, the preview's zoom actions included, so
    // disabling one elsewhere lasts only until the next update.
    entry.Action->setEnabled(!def.Update || def.Update());
    if (!def.Step) return;
    const QString step = def.Step();
    // An empty step brings back the bare caption, as for Undo when there is nothing to undo.
    const QString text = step.isEmpty() ? def.Caption : def.Caption + rsStepSeparator + step;
    // Comparing the text alone is enough, since text, tool tip and status tip are always set
    // together for these entries.
    if (entry.Action->text() == text) return;
    entry.Action->setText(text);
    entry.Action->setToolTip(text);
    entry.Action->setStatusTip(text);
}

// Entries with TestOnShow are left out; they are tested when their menu is about to open.
void TFormMain::UpdatePlainEntries() {
    for (const TVXPlainEntry& entry : FPlainEntries)
        if (!entry.Def.TestOnShow) UpdatePlainEntry(entry);
}

// Needs the actions and the controls to exist: it places the Act_ members, hands the popups to the
// list boxes and ends by applying the view settings to the preview.
void TFormMain::CreateMenus() {
    const std::vector<TVXPlainEntryDef> plain = PlainEntryTable();
    // Walks the whole table for each place. A row whose place is never passed here would appear in
    // no menu, so a new place needs a call of its own below.
    const auto placePlain = [&](QMenu* menu, TVXEntryPlace place) {
        for (const TVXPlainEntryDef& def : plain)
            if (def.Place == place) AddPlainEntry(menu, def);
    };
    // A null parent puts the menu on the menu bar; otherwise it becomes a submenu of the parent.
    const auto addMenu = [this](QMenu* parent, const QString& title, const char* name) {
        QMenu* menu = parent ? parent->addMenu(title) : menuBar()->addMenu(title);
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));

    menu_file = addMenu(nullptr, rsMenuFile, "menu_file");
    menu_file->addActions({Act_file_New, Act_file_Open, Act_file_Save, Act_file_SaveAs});
    placePlain(menu_file, TVXEntryPlace::File);
    BuildRecentMenu(menu_file);
    menu_file->addSeparator();
    menu_file->addAction(Act_file_Exit);

    menu_edit = addMenu(nullptr, rsMenuEdit, "menu_edit");
    placePlain(menu_edit, TVXEntryPlace::Edit);

    menu_show = addMenu(nullptr, rsMenuShow, "menu_show");
    menu_show->addActions({Act_show_FrameList, Act_show_ItemList, Act_show_InfoList});
    menu_show->addSeparator();
    placePlain(menu_show, TVXEntryPlace::ShowZoom);
    menu_show->addSeparator();
    placePlain(menu_show, TVXEntryPlace::ShowView);
    menu_show_Align = addMenu(menu_show, rsAlignMenu, "menu_show_Align");
    placePlain(menu_show_Align, TVXEntryPlace::Align);
    menu_show->addSeparator();
    menu_show->addActions({Act_find_FindItem, Act_find_FindFile}); // the find entries stay last

    menu_tool = addMenu(nullptr, rsMenuTool, "menu_tool");
    menu_tool->addActions({Act_tool_ImageView, Act_tool_FileBrowser});
    placePlain(menu_tool, TVXEntryPlace::Tool);
    menu_tool_Command = addMenu(menu_tool, rsMenuCommand, "menu_tool_Command");
    menu_tool->addSeparator();
    menu_tool->addActions({Act_tool_CommandUp, Act_tool_ShortcutUp});
    placePlain(menu_tool, TVXEntryPlace::ToolSettings);

    menu_help = addMenu(nullptr, rsMenuHelp, "menu_help");
    menu_help->addAction(Act_help_About);

    PopMenuFrames = new QMenu(this);
    PopMenuFrames->setObjectName(QStringLiteral("PopMenuFrames"));
    PopMenuFrames->addActions(
        {Act_frame_Add, Act_frame_Delete, Act_frame_MoveUp, Act_frame_MoveDown});
    // The list box is only given the pointer; the window owns the menu.
    ListBoxFrames->PopupMenu = PopMenuFrames;

    PopMenuItems = new QMenu(this);
    PopMenuItems->setObjectName(QStringLiteral("PopMenuItems"));
    pop_item_Item = addMenu(PopMenuItems, rsPopItemSub, "pop_item_Item");
    pop_item_Item->addActions({Act_item_Add, Act_item_Delete, Act_item_Cut, Act_item_Copy,
                               Act_item_Paste, Act_item_MoveUp, Act_item_MoveDown});
    pop_item_Setting = addMenu(PopMenuItems, rsPopSettingSub, "pop_item_Setting");
    pop_item_Setting->addActions({Act_item_VisibleOn, Act_item_VisibleOff, Act_item_InputX,
                                  Act_item_InputY, Act_item_TransOn, Act_item_TransOff,
                                  Act_item_TransColor, Act_item_PosL, Act_item_PosR, Act_item_PosU,
                                  Act_item_PosD});
    // The same entries as "表示"'s.
    pop_item_Align = addMenu(PopMenuItems, rsAlignMenu, "pop_item_Align");
    // Copies the list of actions as it stands now, so the align submenu has to be filled before
    // this. The actions themselves are shared, and enabling one shows in both menus.
    pop_item_Align->addActions(menu_show_Align->actions());
    PopMenuItems->addSeparator();
    placePlain(PopMenuItems, TVXEntryPlace::ItemPopup);
    ListBoxItems->PopupMenu = PopMenuItems;

    // The step names change with the history, between idle moments too.
    connect(&Session.Document(), &TVXDocument::HistoryChanged, this,
            [this] { UpdatePlainEntries(); });
    // Sets the first state, as no history signal has arrived yet. It reaches only entries already
    // placed.
    UpdatePlainEntries();
    // Comes after the placing because it ticks the status bar and snap entries, whose members
    // AddPlainEntry has bound by now.
    ApplyViewSettings();

    // "MS UI Gothic" where it exists, else a Japanese UI font; 12 pixels high.
    SetAllFonts(this, VXJapaneseFont(QStringLiteral("MS UI Gothic"), 12));
}

// Runs after CreateControls, since the window's height is worked out from the status bar.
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
        // QMainWindow identifies tool bars by object name when it saves and restores their state,
        // so the names have to be unique and stay the same.
        bar->setObjectName(QString::fromLatin1(def.Name));
        bar->setIconSize(QSize(16, 16));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        for (const auto& [action, button] : def.Buttons) {
            bar->addAction(action);
            // The bar makes the button for an action itself, so it can only be named afterwards.
            if (QWidget* w = bar->widgetForAction(action))
                w->setObjectName(QString::fromLatin1(button));
        }
        *def.Bar = bar;
    }
    // Replaces the internal name that addToolBar took as title; users see the title in the
    // window's tool bar menu.
    ToolBarFile->setWindowTitle(rsToolBarFile);
    ToolBarFrame->setWindowTitle(rsToolBarFrame);
    ToolBarItem->setWindowTitle(rsToolBarItem);
    ToolBarPic->setWindowTitle(rsToolBarPic);
    // The window starts with the design client area below the menu bar and above the status bar,
    // at the screen's top-left corner: placed by the program, so that a window manager keeps it
    // there.
    // The status bar takes its height from its labels in the window's font once it lays out.
    QEvent relayout(QEvent::LayoutRequest);
    // sendEvent delivers at once, so the size hint read below already reflects the laid-out
    // labels. A posted event would come too late.
    QCoreApplication::sendEvent(StatusBar, &relayout);
    // With hints of, say, 20 and 22 pixels the height becomes 543 + 20 + 22 = 585.
    resize(DesignClientWidth,
           DesignClientHeight + menuBar()->sizeHint().height() + StatusBar->sizeHint().height());
    move(0, 0);
}
