#include "VXMain.h"

#include "FileUtilsW.h"
#include "VXApp.h"
#include "VXConst.h"
#include "VXFiler.h"
#include "VXFind.h"
#include "VXFindSink.h"
#include "VXFramePane.h"
#include "VXHeader.h"
#include "VXImageView.h"
#include "VXInfoPanel.h"
#include "VXItemPane.h"
#include "VXListBox.h"
#include "VXMemo.h"
#include "VXPaintBox.h"
#include "VXPicFormats.h"
#include "VXPreview.h"
#include "VXProject.h"
#include "VXPrompt.h"
#include "VXRecovery.h"
#include "VXSetsWindow.h"
#include "VXSettingDir.h"
#include "VXVariantDialog.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QSplitter>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// The size of a part of a splitter. A hidden part, and any part before the window is first laid
// out, has the size the splitter keeps for it, which only its saved state tells.
int PartSize(const QSplitter* splitter, const QWidget* part, int index) {
    if (part->isVisible()) return splitter->sizes().value(index);
    QDataStream stream(splitter->saveState());
    stream.setVersion(QDataStream::Qt_5_0);
    qint32 marker = 0, version = 0;
    QList<int> sizes;
    stream >> marker >> version >> sizes;
    return sizes.value(index);
}

QString ProgramFolder(const QString& exeDir) {
    return IncludeTrailingPathDelimiterW(QDir::toNativeSeparators(
        exeDir.isEmpty() ? QCoreApplication::applicationDirPath() : exeDir));
}

} // namespace

TFormMain::TFormMain(const QStringList& args, const QString& exeDir)
    : ExeDir(ProgramFolder(exeDir)), StartDir(VXStartDir(ExeDir)),
      Session(StartDir + rsNewFileName) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(rsAppTitle);
    FDefaultPrompts = std::make_unique<TVXQtPrompts>(this);
    Prompts = FDefaultPrompts.get();

    if (TVXApplication* app = TVXApplication::Instance())
        app->SetExceptionHandler(this, [this](const QString& text) { AppEventsVXException(text); });

    // One processor stays the window's own until it is up.
    Session.Pictures().Store().SetWorkers(1);
    // The preview tells what it shows when first painted; a first look waits for that.
    PreviewState.ExpectViewRegion();
    OpenProjectEarly(args);
    CreateActions();
    CreateControls();
    CreateMenus();
    CreateToolBars();
    connect(&Session, &TVXSession::ProjectFileChanged, this,
            [this](const QString& path) { ProjectFileChanged(path); });
    FindSink =
        std::make_unique<TVXFindFileSink>(Session.Infos(), [this] { Session.RefreshInfoList(); });
    connect(FindSink.get(), &TVXFindFileSink::LinesAdding, InfoPanel,
            &TVXInfoPanel::InfoLinesAdding);
    connect(FindSink.get(), &TVXFindFileSink::LinesAdded, InfoPanel, &TVXInfoPanel::InfoLinesAdded);

    Recovery = std::make_unique<TVXRecoveryKeeper>(Session, SettingPath(QString()));
    FLayoutSaveTimer = new QTimer(this);
    FLayoutSaveTimer->setSingleShot(true);
    FLayoutSaveTimer->setInterval(2000);
    connect(FLayoutSaveTimer, &QTimer::timeout, this, [this] {
        // Quietly: a file that cannot be written is reported at close.
        if (!DirectoryExistsW(SettingPath(QString()))) return;
        try {
            WriteLayout(SettingPath(rsLayoutFile));
        } catch (...) {
        }
    });
    for (QSplitter* splitter : {SplitterL, SplitterR, SplitterB})
        connect(splitter, &QSplitter::splitterMoved, this, [this] { LayoutChanged(); });
    for (QAction* panel : {Act_show_FrameList, Act_show_ItemList, Act_show_InfoList})
        connect(panel, &QAction::triggered, this, [this] { LayoutChanged(); });

    FIdleConnection =
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { AppEventsVXIdle(); });
    FormCreate(args);
}

TFormMain::~TFormMain() {
    disconnect(FIdleConnection);
    // The application's filter would reach this window while its children go.
    delete FCompareKeys;
    FCompareKeys = nullptr;
    if (TVXApplication* app = TVXApplication::Instance()) app->ResetExceptionHandler(this);
    // The side windows go first, in reverse order of creation, then the panes, while the session
    // they show still exists.
    delete VariantDialog; // stops and waits for an export under way
    VariantDialog = nullptr;
    delete FormSets;
    FormSets = nullptr;
    delete FormMemo;
    FormMemo = nullptr;
    delete FormImageView;
    FormImageView = nullptr;
    delete FormFindDlg;
    FormFindDlg = nullptr;
    delete FormFileBrowser;
    FormFileBrowser = nullptr;
    delete takeCentralWidget();
}

void TFormMain::CreateSideWindows() {
    const auto addFiles = [this](const QStringList& paths) { Session.AddItemFiles(paths); };
    FormFileBrowser =
        new TFormFileBrowser({StartDir, SettingPath(rsDirRecentFile), addFiles,
                              [this](const QString& message) { AppEventsVXException(message); },
                              SettingReadPath(rsDirRecentFile)},
                             this);
    FormFindDlg = new TFormFindDlg(
        this, ExeDir, [this]() -> TVXPrompts& { return *Prompts; }, StartDir);
    FormImageView =
        new TFormImageView(this, SettingPath(rsImageViewFile), SettingReadPath(rsImageViewFile));
    FormMemo = new TFormMemo(this);
}

void TFormMain::OpenProjectEarly(const QStringList& args) {
    if (args.isEmpty()) return;
    const QString& arg = args.constFirst();
    if (!FileExistsW(arg) || !IsProjectPath(arg)) return;
    // The pictures count against the budget the user set, from the first.
    try {
        ReadPictureBudget(SettingReadPath(rsLayoutFile));
    } catch (...) {
        // Told when the whole layout is read.
    }
    FOpenedEarly = true;
    try {
        Session.OpenProject(arg);
    } catch (...) {
        FEarlyFailure = std::current_exception();
    }
}

void TFormMain::FormCreate(const QStringList& args) {
    // Drops arrive as Qt drag and drop events; the row heights follow the list font.
    setAcceptDrops(true);
    const int rowHeight = VXFontHeight(ListBoxFrames->font()) + 6;
    ListBoxFrames->SetItemHeight(rowHeight);
    ListBoxItems->SetItemHeight(rowHeight);
    ListBoxInfos->SetItemHeight(16);

    // A failure in the settings files is reported like any other error and ends the creation
    // steps, not the program.
    try {
        ReadLayout(SettingReadPath(rsLayoutFile));
        BuildCommandMenu();
        LoadShortcuts();
        if (FOpenedEarly) {
            // The views made since learn what was read.
            Session.AnnounceAll();
            if (FEarlyFailure) std::rethrow_exception(std::exchange(FEarlyFailure, nullptr));
            NoteRecentProject();
        } else if (args.isEmpty()) {
            Session.SetProjectFile(Session.NewProjectFile);
        }
        TellRecoveryCopies();
    } catch (...) {
        TVXApplication::HandleCurrentException();
    }
}

void TFormMain::FormClose() {
    FLayoutSaveTimer->stop();
    // Closing never asks: unsaved work goes to its recovery copy instead.
    Recovery->Flush();
    // A layout that cannot be written is reported, and the window closes all the same.
    try {
        WriteLayout(SettingPath(rsLayoutFile));
    } catch (...) {
        TVXApplication::HandleCurrentException();
    }
}

void TFormMain::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TFormMain::LayoutChanged() {
    // Only what the user does once the window is up; the set-up itself is no change.
    if (isVisible()) FLayoutSaveTimer->start();
}

void TFormMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    LayoutChanged();
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayoutChanged();
}

void TFormMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) LayoutChanged();
    if (event->type() != QEvent::WindowStateChange) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Restored from the minimized state: an open file browser comes back in front.
    if (change->oldState().testFlag(Qt::WindowMinimized) && !isMinimized() && FormFileBrowser &&
        FormFileBrowser->isVisible()) {
        FormFileBrowser->show();
        FormFileBrowser->raise();
    }
}

// ---------------------------------------------------------------------------- shared operations

bool TFormMain::NoItemSelected() const {
    return ItemPane->NoItemSelected();
}

void TFormMain::ShowInImageView(const QString& path) {
    if (FormImageView && IsPictureExt(ExtractFileExtW(path).toLower()))
        FormImageView->ShowPicture(path);
}

void TFormMain::ProjectFileChanged(const QString& path) {
    setWindowTitle(rsAppTitle + rsTitleSeparator + ExtractFileNameW(path));
}

void TFormMain::ClearProject() {
    if (!Prompts->Confirm(rsClearCaption, rsClearText)) return;
    Session.ClearProject();
}

// ---------------------------------------------------------------------------- application hooks

void TFormMain::AppEventsVXException(const QString& message) {
    Session.AddError(message);
}

void TFormMain::AppEventsVXIdle() {
    // Called outside any event delivery, so errors are routed to the handler here.
    try {
        if (!FWindowUp && isVisible()) {
            FWindowUp = true;
            Session.Pictures().Store().SetWorkers(0);
        }
        ActionListMain->UpdateActions();
        UpdatePlainEntries();
        if (PreviewState.ViewDirty() || PreviewState.DrawListDirty()) {
            Preview->update();
            PreviewState.ViewPainted();
        }
    } catch (...) {
        TVXApplication::HandleCurrentException();
    }
}

// ---------------------------------------------------------------------------- own commands

void TFormMain::Act_file_NewExecute() {
    if (Session.Frames().Count() >= 1) ClearProject();
}

bool TFormMain::Act_file_NewUpdate() const {
    return Session.Frames().Count() >= 1;
}

void TFormMain::Act_file_ExitExecute() {
    close();
}

void TFormMain::Act_help_AboutExecute() {
    Prompts->ShowMessage(rsAboutCaption, rsAppTitle + u'\r' + rsVersionLine);
}

// ---------------------------------------------------------------------------- drops

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormMain::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Names in delivery order; an error ends the loop and becomes an error line.
    // Pictures dropped together are added as one step.
    QStringList pictures;
    try {
        for (const QUrl& url : urls) {
            if (!url.isLocalFile()) continue;
            const QString name = QDir::toNativeSeparators(url.toLocalFile());
            if (name.isEmpty()) continue;
            if (IsProjectPath(name)) {
                Session.AddItemFiles(std::exchange(pictures, {}));
                Session.OpenProject(name);
                NoteRecentProject();
            } else {
                pictures << name;
            }
        }
        Session.AddItemFiles(pictures);
    } catch (...) {
        TVXApplication::HandleCurrentException();
    }
    event->acceptProposedAction();
}

// ---------------------------------------------------------------------------- sizes

int TFormMain::PanelFrameWidth() const {
    return PartSize(SplitterL, PanelFrame, 0);
}

void TFormMain::SetPanelFrameWidth(int width) {
    QList<int> sizes = SplitterL->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    SplitterL->setSizes({width, std::max(total - width, 1)});
}

int TFormMain::ListItemsHeight() const {
    return std::max(PartSize(SplitterR, PanelItems, 0) - VXHeaderHeight, 0);
}

void TFormMain::SetListItemsHeight(int height) {
    QList<int> sizes = SplitterR->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int upper = height + VXHeaderHeight;
    SplitterR->setSizes({upper, std::max(total - upper, 1)});
}

int TFormMain::PanelInfoHeight() const {
    return PartSize(SplitterB, PanelInfo, 1);
}

void TFormMain::SetPanelInfoHeight(int height) {
    QList<int> sizes = SplitterB->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    SplitterB->setSizes({std::max(total - height, 1), height});
}

QString TFormMain::SettingPath(const QString& fileName) const {
    return VXSettingDir(ExeDir) + fileName;
}

QString TFormMain::SettingReadPath(const QString& fileName) const {
    return VXSettingReadPath(ExeDir, fileName);
}

// ---------------------------------------------------------------------------- recovery copies

std::vector<TVXRecoveryCopy> TFormMain::RecoveryCopies() const {
    std::vector<TVXRecoveryCopy> copies = VXFindRecoveries(SettingPath(QString()));
    // The copy this window keeps of its own document is no earlier work.
    std::erase_if(copies,
                  [this](const TVXRecoveryCopy& c) { return c.Path == Recovery->CopyPath(); });
    return copies;
}

void TFormMain::TellRecoveryCopies() {
    const auto copies = RecoveryCopies();
    if (copies.empty()) return;
    Session.Infos().AddMessage(rsRecoveryFound.arg(copies.size())
                                   .arg(QDir::toNativeSeparators(copies.front().ProjectFile)));
    Session.RefreshInfoList();
}

void TFormMain::menu_file_RecoverClick() {
    const auto copies = RecoveryCopies();
    if (copies.empty()) return;
    Recovery->Restore(copies.front());
}
