#pragma once
// The editing session: the document of the main window (the frames, the message list, the item
// clipboard, the preview's draw list and the project file) and every operation on it that needs
// no window. Windows read its state, change it through its operations and follow it through its
// signals, which name the lists that must be shown again.
#include "VXCompose.h"
#include "VXInfoList.h"
#include "VXPicItems.h"
#include "VXPicLoader.h"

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

// A number typed by the user: a signed 32-bit integer in decimal, or in hexadecimal after "$",
// "0x" or "0X" (the bit pattern, up to 8 digits), with blanks and a sign allowed before it and
// nothing after it. False when the text is not such a number or out of range.
bool VXReadTypedInt32(const QString& text, qint32& value);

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
    TVXPicLoader Pictures{Frames}; // reads the items' pictures on workers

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
    // Every picture asked for is in its items before this returns (tests, scripts).
    void WaitForPictures() { Pictures.WaitForAll(); }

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

    // ---- Items of the current frame (VXSessionItems.cpp). Each operation works on the items of
    // the rows, in row order, and does nothing when they name none.
    // Frees the items.
    void DeleteItems(const TVXRows& rows);
    // Copies of the items replace the clipboard's; the frame stays as it is.
    void CopyItems(const TVXRows& rows);
    // Copies of the items replace the clipboard's, then the items are freed.
    void CutItems(const TVXRows& rows);
    // Copies of the clipboard's items, in its order, after the current row (at the top without
    // one); the clipboard keeps its items. Nothing without a current frame.
    void PasteItems(int currentRow);
    // Every item one place towards the back (row 0) or the front (the last row), blocks of rows
    // together; nothing when row 0, or the last row, is one of them. Returns the rows the items
    // stand on afterwards: the selection moves with them.
    TVXRows MoveItemsBack(const TVXRows& rows);
    TVXRows MoveItemsFront(const TVXRows& rows);
    // Moves the items by (dx, dy); positions stop at the ends of the 32-bit range. Raises only
    // ViewDirty: the item list shows the new positions when told (see NudgeItems).
    void MoveItemsBy(const TVXRows& rows, qint64 dx, qint64 dy);
    // MoveItemsBy, then the item list shows the new positions.
    void NudgeItems(const TVXRows& rows, int dx, int dy);
    // The text a prompt for the field starts with: the field of the item on the row, or "0"
    // (positions) and "" (memos) without one.
    QString ItemFieldText(int row, TVXItemField field) const;
    // The answer of a prompt for the field (none for Cancel) goes to every item. A position takes
    // a 32-bit number as VXReadTypedInt32 reads it, except -99999; anything else changes nothing.
    // Positions raise ViewDirty, also on Cancel; the item list is shown again in every case.
    void InputItems(const TVXRows& rows, TVXItemField field, const std::optional<QString>& answer);
    void SetItemsVisible(const TVXRows& rows, bool visible); // true reloads from the file
    void SetItemsTrans(const TVXRows& rows, bool trans);
    // The transparent colour of the item on the row; black without one.
    TVXColor ItemTrColor(int row) const;
    void SetItemsTrColor(const TVXRows& rows, TVXColor color);

    // ---- Pictures that moved (VXSessionPictures.cpp)
    // Items for existing files, visible at (x, y) one above the other, added on top of the current
    // frame; nothing without one. Returns how many were added.
    int AddFilesAt(const QStringList& paths, qint32 x, qint32 y);
    // Gives the items new paths and reads their pictures again; their transparency, positions
    // and memos stay. Items that no frame holds are passed over.
    void RelinkItems(const std::vector<std::pair<TVXItem*, QString>>& links);
    // Every item whose file is missing is looked for below the folder (VXRelinkSearch) and
    // relinked in one RelinkItems; one message line tells how many were found and not found.
    // Returns how many were found.
    int RelinkMissing(const QString& folder);

    // ---- File-name lists
    // For every frame: its name, the paths of its items, an empty line. Hidden ones too.
    QStringList AllFileNames() const;
    // The paths of the items of the rows; none without a current frame.
    QStringList FileNames(const TVXRows& rows) const;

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
    // After a project was read: pictures missing at their paths are looked for from the project's
    // folder, then the missing ones are counted, each with one message line.
    void FindMovedPictures();
    // Message lines that point at these items (about to be freed) point at nothing from now on,
    // so that an item made later at the same address is never taken for them.
    void ForgetItems(const std::vector<const TVXItem*>& items);
    // The rows that name items of the current frame, ascending and distinct.
    TVXRows ValidRows(const TVXRows& rows) const;
    // The items of the current frame on these rows, in row order.
    std::vector<TVXItem*> RowItems(const TVXRows& rows) const;
    // Frees the items on the rows (valid ones) in one pass over the frame.
    void FreeRows(const TVXRows& rows);
    // MoveItemsBack (step -1) and MoveItemsFront (step +1).
    TVXRows ShiftItems(const TVXRows& rows, int step);
};
