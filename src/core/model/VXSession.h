#pragma once
// The editing session: a document (VXDocument.h: the frames, the current frame, the history)
// with the message list, the item clipboard, the pictures' loader and the project file, and
// every operation on them that needs no window. Each operation makes one step of the
// document's history (VXDocumentEdits.h); windows follow the document's Changed event.
#include "VXAlign.h"
#include "VXDocument.h"
#include "VXInfoList.h"
#include "VXPicItems.h"
#include "VXPicLoader.h"
#include "VXProjectWatch.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <vector>
// The item fields that a text prompt edits.
enum class TVXItemField { PosX, PosY, Memo1, Memo2, Memo3 };

// A number typed by the user: a signed 32-bit integer in decimal, or in hexadecimal after "$",
// "0x" or "0X" (the bit pattern, up to 8 digits), with blanks and a sign allowed before it and
// nothing after it. False when the text is not such a number or out of range.
bool VXReadTypedInt32(const QString& text, qint32& value);

// A new file for an item, which may stand in any frame.
struct TVXPathChange {
    TVXItemId Item = 0;
    QString Path;
};

class TVXSession : public QObject {
    Q_OBJECT
public:
    // newProjectFile: the name a cleared project takes (the program folder's "newfile.kvt").
    explicit TVXSession(const QString& newProjectFile, QObject* parent = nullptr);
    ~TVXSession() override;

    // ---- State, read only: it changes through the operations below
    const QString NewProjectFile;
    TVXDocument& Document() { return FDocument; }
    const TVXDocument& Document() const { return FDocument; }
    const QString& ProjectFile() const { return FProjectFile; }
    const TVXFrames& Frames() const { return FDocument.Frames(); }
    TVXInfoList& Infos() { return FInfos; }
    const TVXInfoList& Infos() const { return FInfos; }
    TVXList* CurFrame() const { return FDocument.CurFrame(); } // none or a member of Frames
    bool HasCurFrame() const { return CurFrame() != nullptr; }
    // Copies of the items last cut or copied; not part of the document.
    TVXList& ItemClipboard() { return FItemClipboard; }
    const TVXList& ItemClipboard() const { return FItemClipboard; }
    // Reads the items' pictures through the picture store.
    TVXPicLoader& Pictures() { return FPictures; }
    // The project file on disk, watched for another program's writes (one message line).
    TVXProjectWatch& ProjectWatch() { return FProjectWatch; }
    // Where the item with this id stands now; false when no frame holds it.
    bool FindItemOwner(TVXItemId item, int& frameIndex, int& itemIndex) const {
        return FDocument.FindItemOwner(item, frameIndex, itemIndex);
    }
    TVXItem* FindItem(TVXItemId item) const { return FDocument.FindItem(item); }
    // The row of the frame with this id in Frames, -1 when none.
    int FrameRow(TVXFrameId frame) const { return FDocument.FrameRow(frame); }

    // ---- History
    bool CanUndo() const { return FDocument.CanUndo(); }
    bool CanRedo() const { return FDocument.CanRedo(); }
    QString UndoText() const { return FDocument.UndoText(); }
    QString RedoText() const { return FDocument.RedoText(); }
    // Takes back the last step (or does it again), makes its frame current and selects the rows
    // it touched. A drag in progress ends first.
    void Undo();
    void Redo();
    bool IsModified() const { return FDocument.IsModified(); }
    const QUndoStack& History() const { return FDocument.History(); }
    // Forgets every step: the document as it stands is the unmodified one.
    void ClearHistory();
    void MarkModified() { FDocument.MarkModified(); }

    // ---- Shared operations
    // Makes the frame (a member of Frames) or none current; the item list shows its items.
    void SelectFrame(TVXList* frame);
    // The lists show the frames, the current frame's items or the message lines again.
    void RefreshFrameList();
    void RefreshItemList();
    void RefreshInfoList();
    // Appends a hidden, unloaded item for each existing file to the current frame, as one step;
    // nothing without a current frame. A path whose name the system's encoding cannot represent
    // adds nothing and gives one error line naming it.
    void AddItemFile(const QString& path);
    void AddItemFiles(const QStringList& paths);
    void SetProjectFile(const QString& path);
    // An error line at the end of the message list, shown at once.
    void AddError(const QString& text);
    // Every picture asked for is in its items before this returns (tests, scripts).
    void WaitForPictures() { FPictures.WaitForAll(); }

    // ---- Project; each of these starts an empty history (SaveProject marks it clean)
    // Empties the project (the item clipboard stays) and names it NewProjectFile; the caller has
    // asked for confirmation.
    void ClearProject();
    // Replaces the project by the ".kvt" file at path (any other path does nothing). A file that
    // does not exist gives an empty project under that name. Errors of the reading are added to
    // the message list or rethrown after the lists agree with what was read.
    // `home`: the project file whose folder pictures that moved are looked for from, when `path`
    // is a copy kept elsewhere.
    void OpenProject(const QString& path, const QString& home = QString());
    // Tells every listener the whole state again: for views made after the project was opened.
    void AnnounceAll();
    // Writes the project to a ".kvt" path (any other path does nothing) and names it so.
    // Pictures still being read whose colour key the file does not give yet are waited for.
    void SaveProject(const QString& path);
    // Opens a recovery copy as the project it came from, modified: Save writes it there.
    void OpenRecoveryCopy(const QString& copyPath, const QString& projectFile);
    // Writes the project over its own file, whatever its name (the overwrite of "Save").
    void SaveProjectFile();

    // ---- Frames; a row is an index of Frames, rows out of range do nothing
    // A new frame after the row (appended for -1), made current.
    TVXList* AddFrame(int row);
    // Removes the frame with its items (the step keeps them); the frame that moved into the
    // row, else the new last one, becomes current.
    void DeleteFrame(int row);
    // Moves the frame at row to the row `to`; false when either is out of range.
    bool MoveFrame(int row, int to);
    void RenameFrame(int row, const QString& name);
    void SetFrameVisible(int row, bool visible);

    // ---- Items of the current frame (VXSessionItems.cpp). Each operation works on the items of
    // the rows, in row order, and does nothing when they name none.
    // Removes the items (the step keeps them).
    void DeleteItems(const TVXRows& rows);
    // Copies of the items replace the clipboard's; the frame stays as it is.
    void CopyItems(const TVXRows& rows);
    // Copies of the items replace the clipboard's, then the items are removed.
    void CutItems(const TVXRows& rows);
    // Copies of the clipboard's items, in its order, after the current row (at the top without
    // one); the clipboard keeps its items. Nothing without a current frame.
    void PasteItems(int currentRow);
    // Every item one place towards the back (row 0) or the front (the last row), blocks of rows
    // together; nothing when row 0, or the last row, is one of them. Returns the rows the items
    // stand on afterwards: the selection moves with them.
    TVXRows MoveItemsBack(const TVXRows& rows);
    TVXRows MoveItemsFront(const TVXRows& rows);
    // A drag: BeginDrag notes where the items of the rows stand, MoveItemsBy moves them on every
    // step (the preview alone follows), EndDrag makes the whole drag one step and shows the new
    // positions. Outside a drag MoveItemsBy is a step of its own. Positions stop at the ends of
    // the 32-bit range.
    void BeginDrag(const TVXRows& rows);
    void MoveItemsBy(const TVXRows& rows, qint64 dx, qint64 dy);
    void EndDrag();
    bool InDrag() const { return FDrag.has_value(); }
    // Moves the items and shows the new positions; repeated nudges of the same items are one step.
    void NudgeItems(const TVXRows& rows, int dx, int dy);
    // The items lined up on the selection's bounds (a single item on the picture's origin), or
    // spread with equal gaps (three or more items); each one step named by what it did.
    void AlignItems(const TVXRows& rows, TVXAlign how);
    void DistributeItems(const TVXRows& rows, bool horizontal);
    // The text a prompt for the field starts with: the field of the item on the row, or "0"
    // (positions) and "" (memos) without one.
    QString ItemFieldText(int row, TVXItemField field) const;
    // The answer of a prompt for the field (none for Cancel) goes to every item. A position takes
    // a 32-bit number as VXReadTypedInt32 reads it, except -99999; anything else changes nothing.
    // Positions repaint the preview, also on Cancel; the item list is shown again in every case.
    void InputItems(const TVXRows& rows, TVXItemField field, const std::optional<QString>& answer);
    void SetItemsVisible(const TVXRows& rows, bool visible); // true reloads from the file
    void SetItemsTrans(const TVXRows& rows, bool trans);
    // The transparent colour of the item on the row; black without one.
    TVXColor ItemTrColor(int row) const;
    void SetItemsTrColor(const TVXRows& rows, TVXColor color);
    // New files for items of any frame, by id, as one step named `stepName`; visible items read
    // their new pictures. Ids of no item are passed over.
    void SetItemPaths(const std::vector<TVXPathChange>& changes, const QString& stepName);

    // ---- Pictures that moved (VXSessionPictures.cpp)
    // Items for existing files, visible at (x, y) one above the other, added on top of the current
    // frame as one step; nothing without one. Returns how many were added.
    int AddFilesAt(const QStringList& paths, qint32 x, qint32 y);
    // Every item whose file is missing is looked for below the folder (VXRelinkSearch) and given
    // its new path in one step (SetItemPaths); one message line tells how many were found and
    // not found. Returns how many were found.
    int RelinkMissing(const QString& folder);

    // ---- File-name lists
    // For every frame: its name, the paths of its items, an empty line. Hidden ones too.
    QStringList AllFileNames() const;
    // The paths of the items of the rows; none without a current frame.
    QStringList FileNames(const TVXRows& rows) const;

signals:
    void ProjectFileChanged(const QString& path);
    // The message list has new lines.
    void InfoListChanged();

private:
    struct TVXDragStart {
        TVXFrameId Frame = 0;
        TVXRows Rows;
        std::vector<std::pair<qint32, qint32>> Positions;
    };

    // True for a path a project can store; otherwise one error line names it (shown with
    // replacement characters for the bytes that are no text).
    bool NameIsText(const QString& path);
    // After a project was read: pictures missing at their paths are looked for from the folder of
    // `projectFile`, then the missing ones are counted, each with one message line. True when
    // some were found (the project is modified then).
    bool FindMovedPictures(const TVXFrames& frames, const QString& projectFile);
    TVXRows ValidRows(const TVXRows& rows) const { return FDocument.ValidRows(CurFrame(), rows); }
    // The items of the current frame on these rows, in row order.
    std::vector<TVXItem*> RowItems(const TVXRows& rows) const;
    // The items of the rows to these positions (in row order) as one step.
    void PlaceItems(const TVXRows& rows, const QString& stepName,
                    const std::vector<std::pair<qint64, qint64>>& positions);
    // MoveItemsBack (step -1) and MoveItemsFront (step +1).
    TVXRows ShiftItems(const TVXRows& rows, int step);
    // The positions of the items of valid rows moved by (dx, dy), stopping at the 32-bit ends.
    std::vector<std::pair<qint32, qint32>> Shifted(const TVXRows& valid, qint64 dx,
                                                   qint64 dy) const;
    // Items whose first load is still to come and whose colour key the project left to it.
    bool ColourKeysPending() const;
    void OnPicturesChanged(bool hidden);
    void ResetDocument(std::vector<std::unique_ptr<TVXList>> frames, bool read);

    TVXDocument FDocument;
    QString FProjectFile;
    TVXInfoList FInfos;
    TVXList FItemClipboard;
    TVXPicLoader FPictures{FDocument};
    bool FPicturesHidden = false; // items hid while pictures came in: the draw list is stale
    QTimer FRowsTimer;            // the rows' refresh while pictures come in
    TVXProjectWatch FProjectWatch;
    std::optional<TVXDragStart> FDrag;
};
