/*
 * Runs a file browser window with a drive selector, recent folders, a folder tree, a file list and
 * a preview pane. SetDir and GoUp change the folder: they set CurDir, from which RefreshDirList
 * and RefreshFileList rebuild DirItems and FileItems and SyncDriveCombo picks the drive. The list
 * boxes know just row counts and draw by index from those item lists, so the items must be rebuilt
 * before the count is set. SetDir also records the folder as recent; a timer saves that list
 * shortly afterwards, and the destructor saves it once more.
 */
#include "VXFiler.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXFileDlgList.h"
#include "VXFileNames.h"
#include "VXFonts.h"
#include "VXHistoryFile.h"
#include "VXImageView.h"
#include "VXLayoutUtils.h"
#include "VXListBox.h"
#include "VXOwnerCombo.h"
#include "VXTextFile.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// Design geometry of the client area.
constexpr int DesignWidth = 665;
constexpr int DesignHeight = 327;
constexpr int StripTop = 8;
constexpr int ComboLeft = 3;
constexpr int ComboDrivesWidth = 153;
constexpr int PanelTop = 34;
constexpr int PanelMargin = 3;
constexpr int PanelLWidth = 153;
constexpr int SplitterDirWidth = 8;
constexpr int Splitter1Width = 3;
constexpr int PanelViewWidth = 99;
constexpr int HeaderHeight = 17;
// What the other panes leave: 665 - 6 - 153 - 8 - 3 - 99 = 396, which is also the sum of the
// header sections made in CreateControls (138 + 60 + 60 + 120 + 18).
constexpr int DesignFilesWidth = DesignWidth - 2 * PanelMargin - PanelLWidth - SplitterDirWidth -
                                 Splitter1Width - PanelViewWidth;
// The recent-folders selector starts right of the drive selector and, at design size, is as wide
// as the file list; its right edge keeps that distance from the window's.
constexpr int ComboDirPathLeft = ComboLeft + ComboDrivesWidth + 8;
// The selector starts at 3 + 153 + 8 = 164, so the gap is 665 - 164 - 396 = 105.
constexpr int ComboDirPathRightGap = DesignWidth - ComboDirPathLeft - DesignFilesWidth;
// A recent-folders file is a list of paths; anything this large is not ours to load.
constexpr qint64 MaxRecentFileBytes = qint64(64) << 20;

} // namespace

TFormFileBrowser::TFormFileBrowser(TVXFileBrowserHost host, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      FHost(std::move(host)) {
    setObjectName(QStringLiteral("FormFileBrowser"));
    setWindowTitle(rsFileBrowserCaption);
    setFont(VXJapaneseFont(QStringLiteral("MS PGothic"), 12));
    resize(DesignWidth, DesignHeight);
    // Must come before FormCreate, which puts the preview into PanelView, sets the row heights of
    // both lists and enters the first folder.
    CreateControls();
    FormCreate();
}

TFormFileBrowser::~TFormFileBrowser() {
    // Done here because the child widgets still exist; the QWidget base deletes them later, and
    // saving reads the rows of ComboDirPath.
    FormDestroy();
}

void TFormFileBrowser::CreateControls() {
    FFolderIcon = FIconProvider.icon(QAbstractFileIconProvider::Folder);
    FOpenFolderIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);

    ComboDrives = new TVXOwnerCombo(this);
    ComboDrives->setObjectName(QStringLiteral("ComboDrives"));
    ComboDrives->SetItemHeight(16);
    ComboDrives->setGeometry(ComboLeft, StripTop, ComboDrivesWidth,
                             ComboDrives->sizeHint().height());
    ComboDrives->OnDrawItem = [this](QPainter& c, int i, const QRect& r, TVXComboDrawState s) {
        ComboDrivesDrawItem(c, i, r, s);
    };
    // activated comes from the user's choice and not from setCurrentIndex, so SyncDriveCombo can
    // move the selector without starting a folder change. ComboDirPath depends on the same in
    // PushRecentDir.
    connect(ComboDrives, &QComboBox::activated, this, [this] { ComboDrivesSelect(); });

    PanelDirBase = new QWidget(this);
    PanelDirBase->setObjectName(QStringLiteral("PanelDirBase"));
    auto* base = new QVBoxLayout(PanelDirBase);
    base->setContentsMargins(0, 0, 0, 0);
    SplitterDir =
        VXSplitter(QStringLiteral("SplitterDir"), Qt::Horizontal, SplitterDirWidth, PanelDirBase);
    base->addWidget(SplitterDir);

    PanelL = VXPanel(QStringLiteral("PanelL"), SplitterDir);
    ListBoxDir = new TVXListBox(false, PanelL);
    ListBoxDir->setObjectName(QStringLiteral("ListBoxDir"));
    ListBoxDir->setFrameShape(QFrame::StyledPanel);
    PanelL->layout()->addWidget(ListBoxDir);
    ListBoxDir->OnDrawItem() = [this](QPainter& c, int i, const QRect& r, TVXDrawItemState s) {
        ListBoxDirDrawItem(c, i, r, s);
    };
    ListBoxDir->OnDblClick = [this] { ListBoxDirDblClick(); };
    // TVXListBox has a hook for key presses only; key releases are picked up in eventFilter.
    ListBoxDir->installEventFilter(this);

    Splitter1 =
        VXSplitter(QStringLiteral("Splitter1"), Qt::Horizontal, Splitter1Width, SplitterDir);
    PanelFiles = VXPanel(QStringLiteral("PanelFiles"), Splitter1);
    HeaderFiles = VXMakeHeader(QStringLiteral("HeaderFiles"),
                               {{QStringLiteral("FileName"), 138, Qt::AlignLeft},
                                {QStringLiteral("Type"), 60, Qt::AlignLeft},
                                {QStringLiteral("Size"), 60, Qt::AlignLeft},
                                {QStringLiteral("Date"), 120, Qt::AlignLeft},
                                {QString(), 18, Qt::AlignLeft}},
                               HeaderHeight, PanelFiles);
    // The name column takes whatever width the others leave.
    HeaderFiles->setSectionResizeMode(0, QHeaderView::Stretch);
    ListBoxFiles = new TVXListBox(true, PanelFiles);
    ListBoxFiles->setObjectName(QStringLiteral("ListBoxFiles"));
    PanelFiles->layout()->addWidget(HeaderFiles);
    PanelFiles->layout()->addWidget(ListBoxFiles);
    ListBoxFiles->OnDrawItem() = [this](QPainter& c, int i, const QRect& r, TVXDrawItemState s) {
        ListBoxFilesDrawItem(c, i, r, s);
    };
    ListBoxFiles->OnClick = [this] { ListBoxFilesClick(); };
    ListBoxFiles->OnDblClick = [this] { ListBoxFilesDblClick(); };
    // Return and the keypad's Enter act like a double click. True keeps them from the view; other
    // keys go on to it and move the selection as usual.
    ListBoxFiles->OnKeyPress = [this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
        ListBoxFilesDblClick();
        return true;
    };
    connect(HeaderFiles, &QHeaderView::sectionClicked, this,
            [this](int i) { HeaderFilesSectionClick(i); });
    // The columns follow the header's sections.
    connect(HeaderFiles, &QHeaderView::sectionResized, ListBoxFiles, &TVXListBox::Invalidate);
    connect(HeaderFiles, &QHeaderView::geometriesChanged, ListBoxFiles, &TVXListBox::Invalidate);

    PanelView = VXPanel(QStringLiteral("PanelView"), Splitter1);
    LabelPicInfo = new QLabel(PanelView);
    LabelPicInfo->setObjectName(QStringLiteral("LabelPicInfo"));
    PanelView->layout()->addWidget(LabelPicInfo);

    // When the window is resized, the file list takes the difference: the folder pane and the
    // preview pane have stretch 0 in their splitters and keep their widths.
    SplitterDir->setStretchFactor(0, 0);
    SplitterDir->setStretchFactor(1, 1);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    // The second pane holds the nested splitter: 396 + 3 + 99 = 498. With 153 and the 8 pixel
    // handle that makes 659, the width of PanelDirBase at design size.
    SplitterDir->setSizes({PanelLWidth, DesignFilesWidth + Splitter1Width + PanelViewWidth});
    Splitter1->setSizes({DesignFilesWidth, PanelViewWidth});
    CreatePopupMenu();
}

void TFormFileBrowser::CreatePopupMenu() {
    PopMenuFiles = new QMenu(this);
    PopMenuFiles->setObjectName(QStringLiteral("PopMenuFiles"));
    popFileTypes = PopMenuFiles->addMenu(QStringLiteral("FileType"));
    popFileTypes->setObjectName(QStringLiteral("popFileTypes"));
    const auto entry = [this](const char* name, const char* caption, const char* mask) {
        QAction* a = popFileTypes->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(QString::fromLatin1(mask)); // the hint: the mask it sets
        // The pointer a is captured by value because it is a local of this lambda, while the
        // action itself lives on in the menu.
        connect(a, &QAction::triggered, this, [this, a] { pop_ftype_AllClick(a); });
        return a;
    };
    bmp1 = entry("bmp1", "Bitmap(*.bmp)", "*.bmp");
    jpg1 = entry("jpg1", "JPEG(*.jpg)", "*.jpg");
    gif1 = entry("gif1", "GIF(*.gif)", "*.gif");
    png1 = entry("png1", "PNG(*.png)", "*.png");
    pop_ftype_All = entry("pop_ftype_All", "AllFiles(*.*)", "*.*");
    // The list only borrows the menu, which the window owns. ListBoxFiles must therefore exist
    // before this method is called.
    ListBoxFiles->PopupMenu = PopMenuFiles;
}

void TFormFileBrowser::FormCreate() {
    // Made before any folder is entered, since PushRecentDir starts it; FormDestroy stops it
    // without a null test.
    FRecentSaveTimer = new QTimer(this);
    FRecentSaveTimer->setSingleShot(true);
    FRecentSaveTimer->setInterval(1000);
    connect(FRecentSaveTimer, &QTimer::timeout, this, [this] { SaveRecentFile(); });
    ComboDirPath = new TVXOwnerCombo(this);
    ComboDirPath->setObjectName(QStringLiteral("ComboDirPath"));
    ComboDirPath->OnDrawItem = [this](QPainter& c, int i, const QRect& r, TVXComboDrawState s) {
        ComboDirPathDrawItem(c, i, r, s);
    };
    connect(ComboDirPath, &QComboBox::activated, this, [this] { ComboDirPathChange(); });
    // Read before SetDir below, so that the first folder is placed above the stored ones and a
    // stored entry for it is moved up instead of doubled.
    ReadRecentFile();

    ImagePreview = new TVXImagePic(PanelView);
    ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
    PanelView->layout()->addWidget(ImagePreview);
    // The cast holds only as long as VXPanel gives its panels a QVBoxLayout.
    static_cast<QVBoxLayout*>(PanelView->layout())->setStretchFactor(ImagePreview, 1);
    PlaceControls();

    try {
        // If this throws, the rest of the method is skipped: no row heights, no mask and no first
        // folder are set, but the window can still be shown.
        FillDrives();
    } catch (...) {
        // The window stays without a folder.
        return;
    }
    // With a font 12 pixels high, folder rows become 16 pixels high and file rows 20.
    ListBoxDir->SetItemHeight(VXFontHeight(ListBoxDir->font()) + 4);
    ListBoxFiles->SetItemHeight(ListBoxDir->ItemHeight() + 4);
    // Both selectors are fixed at the height ComboDrives took from its size hint, so they line up
    // in the strip.
    ComboDirPath->setFixedHeight(ComboDrives->height());
    ComboDrives->setFixedHeight(ComboDrives->height());
    // Set before SetDir, because RefreshFileList lists by this mask.
    FileMask = QStringLiteral("*.*");
    SetDir(FHost.ExeDir);
}

void TFormFileBrowser::ReadRecentFile() {
    // The list may be read from a different file than the one it is saved to: SaveRecentFile
    // writes to RecentFile in either case.
    const QString& path = FHost.RecentReadFile.isEmpty() ? FHost.RecentFile : FHost.RecentReadFile;
    if (path.isEmpty() || !FileExistsW(path)) return;
    QStringList lines;
    if (!ReadHistoryFile(path, lines, MaxRecentFileBytes)) {
        // The file exists but could not be loaded. The flag makes SaveRecentFile leave it alone,
        // as the few folders of this session would otherwise replace the stored list.
        FRecentUnread = true;
        return;
    }
    ComboDirPath->addItems(lines);
}

void TFormFileBrowser::FormDestroy() {
    // A save that is still waiting is not lost: it is made by the direct call that follows.
    FRecentSaveTimer->stop();
    SaveRecentFile();
}

void TFormFileBrowser::SaveRecentFile() {
    // A file that cannot be written (no Setting folder) is given up.
    if (!FHost.RecentFile.isEmpty() && !FRecentUnread)
        WriteUtf16Lines(FHost.RecentFile, RecentDirs());
}

void TFormFileBrowser::ShowBrowser() {
    show();
    raise();
    activateWindow();
}

void TFormFileBrowser::showEvent(QShowEvent* event) {
    // The first time it appears, the window sits centred on its screen.
    if (!FShownOnce) {
        FShownOnce = true;
        if (const QScreen* s = screen()) {
            // Centres the window with its frame, in the part of the screen that task bars and the
            // like leave free.
            QRect r = frameGeometry();
            r.moveCenter(s->availableGeometry().center());
            VXMoveOnScreens(this, r.topLeft());
        }
    }
    QWidget::showEvent(event);
}

void TFormFileBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceControls();
}

void TFormFileBrowser::PlaceControls() {
    // Lets this run before FormCreate has made the selector. In a window 800 wide the selector
    // gets 800 - 164 - 105 = 531 pixels; in a very narrow one it stops at 1.
    if (ComboDirPath)
        ComboDirPath->setGeometry(ComboDirPathLeft, StripTop,
                                  std::max(width() - ComboDirPathLeft - ComboDirPathRightGap, 1),
                                  ComboDrives->height());
    // At design size this gives 659 by 290 pixels: 665 - 6 and 327 - 34 - 3.
    PanelDirBase->setGeometry(PanelMargin, PanelTop, std::max(width() - 2 * PanelMargin, 1),
                              std::max(height() - PanelTop - PanelMargin, 1));
}

bool TFormFileBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBoxDir && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key held down also sends releases while it repeats; these are skipped, so holding a
        // key acts once, when it is let go.
        if (!key->isAutoRepeat()) ListBoxDirKeyUp(key->key());
    }
    // The release is passed on and not consumed, so the list box still receives it.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------- operations

void TFormFileBrowser::SetDir(const QString& path) {
    // Compares exact text, and CurDir ends in a delimiter: the same folder written without one is
    // entered again and its lists are reread. A missing folder leaves the window as it was.
    if (path == CurDir || !DirectoryExistsW(path)) return;
    // A relative path or one with "." or ".." steps (from an edited recent-folders file) would
    // make no tree: the folder is entered by its full, clean path.
    CurDir = IncludeTrailingPathDelimiterW(ExpandFileNameW(path));
    // This and the three calls after it work from CurDir, so it has to be set first.
    PushRecentDir(CurDir);
    RefreshDirList();
    RefreshFileList();
    SyncDriveCombo();
}

void TFormFileBrowser::GoUp() {
    const QString old = CurDir;
    const QString parent = ParentDirOf(old);
    // Climbing ends where ParentDirOf returns the path it was given. A parent that no longer
    // exists also leaves the view alone.
    if (parent == old || !DirectoryExistsW(parent)) return;
    ListBoxDir->setUpdatesEnabled(false);
    // Measured before the rows are rebuilt. If the current row is 7 and the top row 4, the offset
    // is 3; when the folder just left turns up at row 5, the list is scrolled to row 2.
    const int offset = ListBoxDir->ItemIndex() - ListBoxDir->TopIndex();
    // Unlike SetDir, going up adds nothing to the recent folders.
    CurDir = IncludeTrailingPathDelimiterW(parent);
    SyncDriveCombo();
    RefreshDirList();
    RefreshFileList();
    // The folder just left stays highlighted at the height it had.
    const int row = DirItems.IndexOfPath(old);
    ListBoxDir->SetItemIndex(row);
    ListBoxDir->SetTopIndex(row - offset);
    ListBoxDir->setUpdatesEnabled(true);
}

void TFormFileBrowser::OpenDirRow(int i) {
    if (i < 0 || i >= DirItems.Count()) return;
    // Taken as a copy, because both branches rebuild DirItems, the list this item belongs to.
    const QString path = DirItems.Items(i)->Path;
    // Activating the open folder's own row goes to its parent. The match is by exact text, so an
    // item's Path must be written as CurDir is.
    if (path != CurDir)
        SetDir(path);
    else
        GoUp();
}

void TFormFileBrowser::RefreshDirList() {
    // If the folder has vanished, the old rows stay instead of giving way to an empty tree.
    if (!DirectoryExistsW(CurDir)) return;
    const int selected = ListBoxDir->ItemIndex();
    // Keeps the highlight at its height in the list. Without a current row the offset is 0 and the
    // open folder moves to the top, as far as the rows below it allow.
    const int offset = selected >= 0 ? selected - ListBoxDir->TopIndex() : 0;
    ListBoxDir->setUpdatesEnabled(false);
    ParentDir = BuildDirList(CurDir, DirItems, ChildItems);
    ListBoxDir->SetCount(DirItems.Count());
    const int row = DirItems.IndexOfPath(CurDir);
    // Must come before SetTopIndex: making a row current scrolls it into view and would undo a
    // position set earlier.
    ListBoxDir->SetItemIndex(row);
    ListBoxDir->SetTopIndex(row - offset);
    ListBoxDir->setUpdatesEnabled(true);
}

void TFormFileBrowser::RefreshFileList() {
    ListBoxFiles->setUpdatesEnabled(false);
    const bool listed = ListFiles(CurDir, FileMask, FileItems);
    // New rows start unselected: a selection must never carry over to other files.
    ListBoxFiles->SetCount(0);
    // SetCount only adds or removes rows at the end, so going straight from 10 files to 12 would
    // keep the selection on rows 0 to 9. Passing through 0 drops it.
    ListBoxFiles->SetCount(FileItems.Count());
    // The order last chosen carries over to the new files.
    if (FileItems.Count() >= 1) SortFiles(SortCode);
    ListBoxFiles->setUpdatesEnabled(true);
    // Reported last, when the list box and FileItems agree again. Without an AddError hook the
    // failure passes silently.
    if (!listed && FHost.AddError) FHost.AddError(VXFolderReadError(CurDir));
}

void TFormFileBrowser::SortFiles(int code) {
    // The selection and the current row follow their files, not the row numbers.
    std::vector<const TFDFileItem*> selected;
    // Files are remembered by the address of their item, as row numbers lose their meaning once
    // the order changes.
    for (int row : ListBoxFiles->SelectedRows())
        if (row < FileItems.Count()) selected.push_back(FileItems.Items(row));
    const int cur = ListBoxFiles->ItemIndex();
    const TFDFileItem* current =
        cur >= 0 && cur < FileItems.Count() ? FileItems.Items(cur) : nullptr;
    // SortBy must reorder the same item objects and not make new ones: the addresses collected
    // above are looked up with at(), which throws for an unknown one.
    FileItems.SortBy(code);
    if (current || !selected.empty()) {
        // Built once, so that each selected file is found without searching the list again.
        std::unordered_map<const TFDFileItem*, int> rowOf;
        for (int i = 0; i < FileItems.Count(); ++i)
            rowOf.emplace(FileItems.Items(i), i);
        std::vector<int> rows;
        for (const TFDFileItem* item : selected)
            rows.push_back(rowOf.at(item));
        // SetSelectedRows wants ascending rows. If files a and c of a, b, c are selected and the
        // order is reversed, the lookup gives 2 and 0, sorted here to 0 and 2.
        std::sort(rows.begin(), rows.end());
        // In this multi-selection list only the current row is set, and it is scrolled into view;
        // the selection is restored by the next call.
        if (current) ListBoxFiles->SetItemIndex(rowOf.at(current));
        ListBoxFiles->SetSelectedRows(rows);
    }
    HeaderFiles->viewport()->update();
    // Sorting leaves the count as it was, so the model signals nothing and the repaint has to be
    // asked for.
    ListBoxFiles->Invalidate();
}

void TFormFileBrowser::SyncDriveCombo() {
    QStringList roots;
    // DriveOfPath gets the roots as the selector shows them, so its answer can be compared with
    // those rows.
    for (int i = 0; i < ComboDrives->count(); ++i)
        roots << ComboDrives->itemText(i);
    const QString drive = DriveOfPath(CurDir, roots);
    if (ComboDrives->currentIndex() >= 0 && ComboDrives->currentText() == drive) return;
    int found = -1;
    for (int i = 0; i < roots.size() && found < 0; ++i)
        if (roots[i].compare(drive, Qt::CaseInsensitive) == 0) found = i;
    // Stays -1 when no listed drive matches, which leaves the selector without a choice instead of
    // showing a wrong drive.
    ComboDrives->setCurrentIndex(found);
}

void TFormFileBrowser::FillDrives() {
    ComboDrives->setUpdatesEnabled(false);
    ComboDrives->clear();
    Drives.clear();
    for (TFDDriveRow& row : ListDrives(&FIconProvider)) {
        // Drives and the selector's rows are cleared and filled in step, so one index serves for
        // both.
        Drives.push_back(std::move(row.Item));
        ComboDrives->addItem(row.Root);
    }
    ComboDrives->setUpdatesEnabled(true);
}

void TFormFileBrowser::PushRecentDir(const QString& path) {
    if (path.isEmpty()) return;
    // The list is written as text: a folder whose name is no text is not kept, and the selector
    // shows no row rather than the folder left.
    if (VXHasEscapedBytes(path)) {
        ComboDirPath->setCurrentIndex(-1);
        return;
    }
    int found = -1;
    for (int i = 0; i < ComboDirPath->count() && found < 0; ++i)
        if (IsSameFolder(ComboDirPath->itemText(i), path)) found = i;
    // A known folder moves to the top and keeps its stored spelling: with A, B, C listed, entering
    // C gives C, A, B. The text is copied first, as removing the row discards it.
    if (found >= 0) {
        const QString text = ComboDirPath->itemText(found);
        ComboDirPath->removeItem(found);
        ComboDirPath->insertItem(0, text);
    } else {
        ComboDirPath->insertItem(0, path);
    }
    // Drops the oldest entries from the end. A loop is needed because ReadRecentFile adds all the
    // lines it gets, which may be well over the limit.
    while (ComboDirPath->count() > VXMaxHistoryEntries)
        ComboDirPath->removeItem(ComboDirPath->count() - 1);
    ComboDirPath->setCurrentIndex(0);
    // Written soon rather than only at exit, so a crash keeps it; quick steps through folders
    // write it once.
    FRecentSaveTimer->start();
}

QStringList TFormFileBrowser::RecentDirs() const {
    QStringList rows;
    // Newest first, the order in which ReadRecentFile puts the lines back into the selector.
    for (int i = 0; i < ComboDirPath->count(); ++i)
        rows << ComboDirPath->itemText(i);
    return rows;
}
