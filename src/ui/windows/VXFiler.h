#pragma once
// The file browser window: folders, picture files and a preview; adds pictures to the current
// frame. A tool window of the main window, created hidden at program start and kept until the
// end; it remembers the folders it visited in a UTF-16 text file.
#include "VXFileDlgItems.h"

#include <QFileIconProvider>
#include <QHash>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QHeaderView;
class QLabel;
class QMenu;
class QSplitter;
class TVXImagePic;
class TVXListBox;
class TVXOwnerCombo;
struct TVXDrawItemState;
struct TVXComboDrawState;

// What the window needs from the program.
struct TVXFileBrowserHost {
    QString ExeDir; // the first folder shown, ending in a separator (the program's, if writable)
    QString RecentFile; // the recent-folders file, as written; empty for none
    // Adds the files to the current frame, in this order, then refreshes the item list once.
    std::function<void(const QStringList& paths)> AddFiles;
    // One error line in the message list.
    std::function<void(const QString& message)> AddError;
    // The recent-folders file as read, when it is another than RecentFile.
    QString RecentReadFile;
};

class TFormFileBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TFormFileBrowser(TVXFileBrowserHost host, QWidget* parent = nullptr);
    ~TFormFileBrowser() override;

    // Shows the window in front, as it was left.
    void ShowBrowser();

    // ---- Operations
    void SetDir(const QString& path);
    void GoUp();
    void OpenDirRow(int i);
    void RefreshDirList();
    void RefreshFileList();
    void SortFiles(int code);
    void SyncDriveCombo();
    void FillDrives();
    void PushRecentDir(const QString& path);
    // The rows of the recent-folders selector, most recent first.
    QStringList RecentDirs() const;

    // ---- State
    QString CurDir;
    QString ParentDir;
    QString FileMask;
    QString PreviewPath;
    TFDDirItems DirItems;
    TFDDirItems ChildItems;
    TFDFileItems FileItems;
    int SortCode = 0;
    std::vector<TFDDriveItem> Drives; // one per row of ComboDrives

    // ---- Controls
    TVXOwnerCombo* ComboDrives = nullptr;
    TVXOwnerCombo* ComboDirPath = nullptr;
    QWidget* PanelDirBase = nullptr;
    QWidget* PanelL = nullptr;
    TVXListBox* ListBoxDir = nullptr;
    QSplitter* SplitterDir = nullptr; // PanelL | Splitter1
    QWidget* PanelFiles = nullptr;
    QHeaderView* HeaderFiles = nullptr;
    TVXListBox* ListBoxFiles = nullptr;
    QSplitter* Splitter1 = nullptr; // PanelFiles | PanelView
    QWidget* PanelView = nullptr;
    QLabel* LabelPicInfo = nullptr;
    TVXImagePic* ImagePreview = nullptr;
    QMenu* PopMenuFiles = nullptr;
    QMenu* popFileTypes = nullptr;
    QAction* bmp1 = nullptr;
    QAction* jpg1 = nullptr;
    QAction* gif1 = nullptr;
    QAction* png1 = nullptr;
    QAction* pop_ftype_All = nullptr;

    // ---- Handlers (VXFilerDraw.cpp)
    void ComboDrivesDrawItem(QPainter& canvas, int index, const QRect& rect,
                             TVXComboDrawState state);
    void ComboDrivesSelect();
    void ComboDirPathChange();
    void ComboDirPathDrawItem(QPainter& canvas, int index, const QRect& rect,
                              TVXComboDrawState state);
    void ListBoxDirDrawItem(QPainter& canvas, int index, const QRect& rect, TVXDrawItemState state);
    void ListBoxDirDblClick();
    void ListBoxDirKeyUp(int key);
    void ListBoxFilesDrawItem(QPainter& canvas, int index, const QRect& rect,
                              TVXDrawItemState state);
    void ListBoxFilesClick();
    void ListBoxFilesDblClick();
    void HeaderFilesSectionClick(int section);
    void pop_ftype_AllClick(QAction* entry);

    // How many times a file icon was asked of the icon provider (one per file type).
    int FileIconLookups() const { return FFileIconLookups; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    // Writes the recent folders; quietly gives up on a file that cannot be written.
    void SaveRecentFile();
    void CreateControls();
    void CreatePopupMenu();
    void PlaceControls(); // the top strip and the panel below it, which have no layout
    void ReadRecentFile();
    const QIcon& FileIcon(const TFDFileItem& item);

    TVXFileBrowserHost FHost;
    QFileIconProvider FIconProvider;
    QHash<QString, QIcon> FFileIcons; // by extension
    QIcon FFolderIcon;
    QIcon FOpenFolderIcon;
    int FFileIconLookups = 0;
    bool FRecentUnread = false;         // a file too large to read is not overwritten either
    QTimer* FRecentSaveTimer = nullptr; // the list is written soon after it changes
    bool FShownOnce = false;
};
