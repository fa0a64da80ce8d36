#pragma once
// The editing session: the document of the main window (the frames, the message list, the item
// clipboard, the preview's draw list and the project file) and every operation on it that needs
// no window. Windows read its state, change it through its operations and follow it through its
// signals, which name the lists that must be shown again.
#include "VXCompose.h"
#include "VXInfoList.h"
#include "VXPicItems.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Rows of the current frame's item list, ascending and distinct; rows that name no item of the
// current frame are passed over.
using TVXRows = std::vector<int>;

// The item fields that a text prompt edits.
enum class TVXItemField { PosX, PosY, Memo1, Memo2, Memo3 };

class TVXSession : public QObject {
    Q_OBJECT
public:
    // newProjectFile: the name a cleared project takes (the program folder's "newfile.kvt").
    explicit TVXSession(const QString& newProjectFile, QObject* parent = nullptr);
    ~TVXSession() override;

    // ---- State
    const QString NewProjectFile;
    QString ProjectFile; // changed only by SetProjectFile
    TVXFrames Frames;
    TVXInfoList Infos;
    TVXList* CurFrame = nullptr; // none or a member of Frames; changed only by SelectFrame
    TVXList ItemClipboard;       // copies of the items last cut or copied
    TVXDrawList DrawList;        // items of Frames, not owned; stale while DrawListDirty
    bool DrawListDirty = false;  // the preview's next paint rebuilds DrawList
    bool ViewDirty = false;      // the preview is repainted at the next idle moment

    // ---- Shared operations
    bool HasCurFrame() const { return CurFrame != nullptr; }
    // Makes the frame (a member of Frames) or none current, then RefreshItemList.
    void SelectFrame(TVXList* frame);
    // Tell the lists to show the frames, the current frame's items or the message lines again.
    void RefreshFrameList();
    void RefreshItemList();
    void RefreshInfoList();
    // Appends a hidden, unloaded item for an existing file to the current frame; nothing without
    // one. Refreshes nothing: callers call RefreshItemList.
    void AddItemFile(const QString& path);
    void SetProjectFile(const QString& path);
    // The frame and item index of this very item object; false when no frame holds it.
    bool FindItemOwner(const TVXItem* item, int& frameIndex, int& itemIndex) const;
    // Rebuilds DrawList from the visible items of the visible frames, lowers DrawListDirty and
    // asks for a repaint of the preview.
    void ComposeDrawList();
    // An error line at the end of the message list, shown at once.
    void AddError(const QString& text);

    // ---- Project
    // Empties the project (the item clipboard stays) and names it NewProjectFile; the caller has
    // asked for confirmation.
    void ClearProject();
    // Replaces the project by the ".kvt" file at path (any other path does nothing). A file that
    // does not exist gives an empty project under that name. Errors of the reading are added to
    // the message list or rethrown after the lists agree with what was read.
    void OpenProject(const QString& path);
    // Writes the project to a ".kvt" path (any other path does nothing) and names it so.
    void SaveProject(const QString& path);

    // ---- Frames; a row is an index of Frames, rows out of range do nothing
    // A new frame after the row (appended for -1), made current.
    TVXList* AddFrame(int row);
    // Frees the frame with its items; the frame that moved into the row, else the new last one,
    // becomes current.
    void DeleteFrame(int row);
    // Moves the frame at row to the row `to`; false when either is out of range.
    bool MoveFrame(int row, int to);
    void RenameFrame(int row, const QString& name);
    void SetFrameVisible(int row, bool visible);

    // ---- Items of the current frame (VXSessionItems.cpp)
    void SetItemsVisible(const TVXRows& rows, bool visible); // true reloads from the file
    void SetItemsTrans(const TVXRows& rows, bool trans);
    // Moves the items by (dx, dy); positions stop at the ends of the 32-bit range.
    void MoveItemsBy(const TVXRows& rows, qint64 dx, qint64 dy);

signals:
    void ProjectFileChanged(const QString& path);
    void FrameListChanged();
    void ItemListChanged();
    void InfoListChanged();
    // From SelectFrame: the frame now current (or none) and the one before, which may be the same.
    void CurFrameChanged(TVXList* frame, TVXList* previous);
    // The draw list was rebuilt: the preview must be painted again.
    void PreviewInvalidated();

private:
    // Message lines that point at these items (about to be freed) point at nothing from now on,
    // so that an item made later at the same address is never taken for them.
    void ForgetItems(const std::vector<const TVXItem*>& items);
    // The items of the current frame on these rows, in row order.
    std::vector<TVXItem*> RowItems(const TVXRows& rows) const;
};
