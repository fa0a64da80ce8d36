#pragma once
// The editing session: the document of the main window (the frames, the message list, the item
// clipboard, the preview's draw list and the project file) and every operation on it that needs
// no window. Windows read its state, change it through its operations and follow it through its
// signals. Every change of the document is one step of its history (VXSessionEdits.cpp), which
// undoes and redoes it.
#include "VXCompose.h"
#include "VXFirstLook.h"
#include "VXInfoList.h"
#include "VXPicItems.h"
#include "VXPicLoader.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUndoStack>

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

// What a change of the document touched, as the session's Changed signal names it.
enum class TVXChangeKind : quint8 {
    Frames,     // frames added, removed, moved, renamed, shown or hidden
    Items,      // items inserted, removed or reordered in one frame
    ItemFields, // fields of items (positions, memos, visibility, transparency, paths)
};

struct TVXChange {
    TVXChangeKind Kind = TVXChangeKind::Items;
    TVXFrameId Frame = 0;         // the frame concerned; 0 for changes of the frame list
    std::vector<TVXItemId> Items; // the items inserted, removed, reordered or changed
    bool Recompose = false;       // the preview's draw list must be built again
    bool Repaint = false;         // the preview must be painted again (positions, colours)
};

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

    // The most steps the history keeps, and the bytes of pictures it keeps alive for items that
    // only a step holds; past the second, the oldest steps let go of their pictures first (they
    // are read from their files again when such a step is undone).
    static constexpr int HistoryLimit = 1000;
    static constexpr qint64 HistoryPictureBytes = qint64(512) << 20;

    // ---- State, read only: it changes through the operations below
    const QString NewProjectFile;
    const QString& ProjectFile() const { return FProjectFile; }
    const TVXFrames& Frames() const { return FFrames; }
    TVXInfoList& Infos() { return FInfos; }
    const TVXInfoList& Infos() const { return FInfos; }
    TVXList* CurFrame() const { return FCurFrame; } // none or a member of Frames
    // Copies of the items last cut or copied; not part of the document.
    TVXList& ItemClipboard() { return FItemClipboard; }
    const TVXList& ItemClipboard() const { return FItemClipboard; }
    // The visible items of the visible frames in drawing order, rebuilt here when stale.
    const TVXDrawList& DrawList();
    bool DrawListDirty() const { return FDrawListDirty; } // the preview's next paint recomposes
    bool ViewDirty() const { return FViewDirty; }         // the preview is repainted when idle
    // The draw list is built again before it is next used (and the preview repainted).
    void InvalidateDrawList();
    // The preview is painted again at the next idle moment; ViewPainted lowers the flag.
    void InvalidateView() { FViewDirty = true; }
    void ViewPainted() { FViewDirty = false; }

    // ---- History
    bool CanUndo() const { return FHistory.canUndo(); }
    bool CanRedo() const { return FHistory.canRedo(); }
    // What the step that Undo or Redo would take back or do again is called; empty without one.
    QString UndoText() const { return FHistory.undoText(); }
    QString RedoText() const { return FHistory.redoText(); }
    // Takes back the last step (or does the last step taken back again), makes its frame
    // current and asks the item list to select the rows it touched. A drag in progress ends first.
    void Undo();
    void Redo();
    // True when the document differs from the one last opened, saved or cleared: the history
    // stands elsewhere than at its clean index.
    bool IsModified() const { return !FHistory.isClean(); }
    // The history, to read (count, index, clean index).
    const QUndoStack& History() const { return FHistory; }
    // Forgets every step: the document as it stands is the unmodified one.
    void ClearHistory();
    // The document counts as modified until it is saved, whatever the history does (a project
    // put back from a recovery copy, paths found again at open).
    void MarkModified() { FHistory.resetClean(); }
    // Off: every edit is carried out and forgotten at once, freeing what it removed (the
    // benchmarks' measure of what the history costs). On by default.
    void SetRecording(bool on) { FRecording = on; }
    // Reads the items' pictures on workers.
    TVXPicLoader& Pictures() { return FPictures; }

    // ---- Shared operations
    bool HasCurFrame() const { return FCurFrame != nullptr; }
    // Makes the frame (a member of Frames) or none current, then RefreshItemList.
    void SelectFrame(TVXList* frame);
    // Tell the lists to show the frames, the current frame's items or the message lines again.
    void RefreshFrameList();
    void RefreshItemList();
    void RefreshInfoList();
    // Appends a hidden, unloaded item for each existing file to the current frame, as one step;
    // nothing without a current frame. The item list is shown again. A path whose name the
    // system's encoding cannot represent adds nothing and gives one error line naming it.
    void AddItemFile(const QString& path);
    void AddItemFiles(const QStringList& paths);
    void SetProjectFile(const QString& path);
    // Where the item with this id stands now; false when no frame holds it (it was removed,
    // perhaps by a step that an undo brings back). A look-up, not a walk over the items.
    bool FindItemOwner(TVXItemId item, int& frameIndex, int& itemIndex) const;
    TVXItem* FindItem(TVXItemId item) const;
    // The row of the frame with this id in Frames, -1 when none.
    int FrameRow(TVXFrameId frame) const;
    // Rebuilds DrawList from the visible items of the visible frames, lowers DrawListDirty and
    // asks for a repaint of the preview.
    void ComposeDrawList();
    // An error line at the end of the message list, shown at once.
    void AddError(const QString& text);
    // Every picture asked for is in its items before this returns (tests, scripts).
    void WaitForPictures() { FPictures.WaitForAll(); }
    // A visible item of a visible frame still waits for its picture.
    bool ShownPicturesPending() const;
    // A project just opened still waits for pictures it shows: the composite is not drawn in
    // part meanwhile, since it would be drawn again at once.
    bool OpeningPicturesPending() const;
    // The part of the picture plane that the preview shows at natural size (empty at any other
    // zoom); a project opened next is first looked at there, before its pictures are kept.
    void SetViewRegion(const QRect& region);
    // A preview will tell its region once it is laid out: a project opened before waits for it.
    void ExpectViewRegion() { FViewExpected = true; }
    const QRect& ViewRegion() const { return FViewRegion; }
    // While a project opens, its composite over the region it was looked at, drawn straight from
    // the files (TVXFirstLook); null before it is made, once the pictures are in, and after any
    // edit. The store reads no picture to keep while the look is made.
    const QImage& FirstLook() const { return FLook; }
    const QRect& FirstLookRegion() const { return FLookRegion; }
    TVXFirstLook& FirstLooks() { return FFirstLook; }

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
    // Tells every listener the whole state again (project file, lists, current frame, preview,
    // history): for views made after the project was opened.
    void AnnounceAll();
    // Writes the project to a ".kvt" path (any other path does nothing) and names it so.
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
    // step (raising only ViewDirty), EndDrag makes the whole drag one step and shows the new
    // positions. Outside a drag MoveItemsBy is a step of its own. Positions stop at the ends of
    // the 32-bit range.
    void BeginDrag(const TVXRows& rows);
    void MoveItemsBy(const TVXRows& rows, qint64 dx, qint64 dy);
    void EndDrag();
    bool InDrag() const { return FDrag.has_value(); }
    // Moves the items and shows the new positions; repeated nudges of the same items are one step.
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
    // The item's picture, read now (from the picture another item shows, when one does); a first
    // read takes the picture's own transparency.
    void ReadPictureNow(TVXItem& item);

    // ---- File-name lists
    // For every frame: its name, the paths of its items, an empty line. Hidden ones too.
    QStringList AllFileNames() const;
    // The paths of the items of the rows; none without a current frame.
    QStringList FileNames(const TVXRows& rows) const;

signals:
    // Every change of the document, by an edit, an undo or a redo.
    void Changed(const TVXChange& change);
    // The history moved: what Undo and Redo offer may have changed.
    void HistoryChanged();
    // IsModified changed.
    void ModifiedChanged(bool modified);
    // New or Open is about to replace the document (the old one is still there to read).
    void AboutToReplace();
    // After an undo or a redo: the rows of the current frame that the step touched.
    void RowsRestored(const TVXRows& rows);
    void ProjectFileChanged(const QString& path);
    void FrameListChanged();
    void ItemListChanged();
    void InfoListChanged();
    // From SelectFrame: the frame now current (or none) and the one before, which may be the same.
    void CurFrameChanged(TVXList* frame, TVXList* previous);
    // The draw list was rebuilt: the preview must be painted again.
    void PreviewInvalidated();

private:
    friend class TVXEdit;
    struct TVXDragStart {
        TVXFrameId Frame = 0;
        TVXRows Rows;
        std::vector<std::pair<qint32, qint32>> Positions;
    };

    // True for a path a project can store; otherwise one error line names it (shown with
    // replacement characters for the bytes that are no text).
    bool NameIsText(const QString& path);
    // After a project was read: pictures missing at their paths are looked for from the folder of
    // `projectFile`, then the missing ones are counted, each with one message line.
    void FindMovedPictures(const QString& projectFile);
    // The rows that name items of the current frame, ascending and distinct.
    TVXRows ValidRows(const TVXRows& rows) const;
    // The items of the current frame on these rows, in row order.
    std::vector<TVXItem*> RowItems(const TVXRows& rows) const;
    // MoveItemsBack (step -1) and MoveItemsFront (step +1).
    TVXRows ShiftItems(const TVXRows& rows, int step);
    // Moves the items of valid rows without recording a step; false when none moved.
    bool ShiftPositions(const TVXRows& valid, qint64 dx, qint64 dy);
    // Pushes a step that the session has (or has not yet) carried out, then holds the pictures
    // that only steps keep within their budget.
    void Push(class QUndoCommand* step);
    // What every step calls after it changed the document: the flags, the index and the signals.
    void Touched(const TVXChange& change);
    // A frame made current by a step; the same frame changes nothing.
    void SelectFrameById(TVXFrameId frame);
    void ResetDocument();
    void DropFirstLook();

    QString FProjectFile;
    TVXFrames FFrames;
    TVXInfoList FInfos;
    TVXList* FCurFrame = nullptr;
    TVXList FItemClipboard;
    TVXDrawList FDrawList; // items of FFrames, not owned; empty or stale while FDrawListDirty
    bool FDrawListDirty = false;
    bool FViewDirty = false;
    TVXPicLoader FPictures{FFrames};
    bool FPicturesHidden = false; // items hid while pictures came in: the draw list is stale
    mutable bool FOpening = false; // the project opened last may still wait for its pictures
    QTimer FRowsTimer; // the rows' refresh while pictures come in
    TVXFirstLook FFirstLook;
    QRect FViewRegion;
    bool FViewExpected = false;
    QImage FLook;
    QRect FLookRegion;
    QUndoStack FHistory;
    bool FReplaying = false; // inside Undo or Redo
    bool FRecording = true;
    std::optional<TVXDragStart> FDrag;

    // Where each item stands, built again after the frames' structure changed.
    struct TVXWhere {
        int Frame;
        int Row;
    };
    mutable QHash<TVXItemId, TVXWhere> FWhere;
    mutable bool FWhereStale = true;
    mutable qsizetype FWhereItems = -1;
    void UpdateWhere() const;
};
