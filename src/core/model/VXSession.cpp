#include "VXSession.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXFileNames.h"
#include "VXProject.h"
#include "VXSessionEdits.h"

#include <QFileInfo>
#include <QScopedValueRollback>

#include <exception>
#include <utility>
#include <memory>

TVXSession::TVXSession(const QString& newProjectFile, QObject* parent)
    : QObject(parent), NewProjectFile(newProjectFile) {
    FHistory.setUndoLimit(HistoryLimit);
    connect(&FHistory, &QUndoStack::indexChanged, this, [this] { emit HistoryChanged(); });
    connect(&FHistory, &QUndoStack::cleanChanged, this, [this](bool clean) {
        emit HistoryChanged();
        emit ModifiedChanged(!clean);
    });
    FRowsTimer.setSingleShot(true);
    FRowsTimer.setInterval(50);
    connect(&FRowsTimer, &QTimer::timeout, this, [this] { RefreshItemList(); });
    connect(&FPictures, &TVXPicLoader::ItemsChanged, this, [this](bool hidden) {
        // The composite is drawn again once the pictures it shows are in, not at every one
        // (each drawing takes the time of many decodings). The rows follow every 50 ms
        // meanwhile, and at once with the last: drawn at every picture, they took the window's
        // thread from the pictures still to come.
        FPicturesHidden |= hidden;
        if (!ShownPicturesPending()) {
            FLook = QImage(); // the pictures themselves are drawn from now on
            if (std::exchange(FPicturesHidden, false))
                InvalidateDrawList();
            else
                InvalidateView();
            FRowsTimer.stop();
            RefreshItemList();
        } else if (!FRowsTimer.isActive()) {
            FRowsTimer.start();
        }
    });
    connect(&FPictures, &TVXPicLoader::ErrorLine, this, &TVXSession::AddError);
    FPictures.SetFinder([this](TVXItemId id) { return FindItem(id); });
    connect(&FFirstLook, &TVXFirstLook::Finished, this,
            [this](const QImage& look, const QRect& region) {
                FPictures.Store().Hold(false);
                if (look.isNull() || !OpeningPicturesPending()) return;
                FLook = look;
                FLookRegion = region;
                emit PreviewInvalidated();
            });
}

TVXSession::~TVXSession() {
    // Nothing may point into the frames while they are freed; the steps free what they hold.
    FPictures.Cancel();
    FDrawList.clear();
    FCurFrame = nullptr;
    FHistory.blockSignals(true);
    FHistory.clear();
}

// ---------------------------------------------------------------------------- state and history

const TVXDrawList& TVXSession::DrawList() {
    if (FDrawListDirty) {
        FDrawList = ComposeItemList(FFrames);
        FDrawListDirty = false;
    }
    return FDrawList;
}

void TVXSession::InvalidateDrawList() {
    FDrawList.clear();
    FDrawListDirty = true;
}

void TVXSession::Undo() {
    if (InDrag()) EndDrag();
    if (!FHistory.canUndo()) return;
    const QScopedValueRollback<bool> replaying(FReplaying, true);
    FHistory.undo();
}

void TVXSession::Redo() {
    if (InDrag()) EndDrag();
    if (!FHistory.canRedo()) return;
    const QScopedValueRollback<bool> replaying(FReplaying, true);
    FHistory.redo();
}

void TVXSession::ClearHistory() {
    FDrag.reset();
    // Items that only the steps hold go with them; the draw list never points at such items,
    // since every step that takes items out clears it.
    FHistory.clear();
}

void TVXSession::Push(QUndoCommand* step) {
    if (!FRecording) {
        std::unique_ptr<QUndoCommand> once(step);
        once->redo();
        return;
    }
    FHistory.push(step);
    // Pictures of items that only steps hold: the oldest steps let go of theirs first.
    qint64 held = 0;
    const int count = FHistory.count();
    for (int i = 0; i < count; ++i)
        held += static_cast<const TVXEdit*>(FHistory.command(i))->HeldBytes();
    for (int i = 0; i < count && held > HistoryPictureBytes; ++i) {
        auto* edit = const_cast<TVXEdit*>(static_cast<const TVXEdit*>(FHistory.command(i)));
        held -= edit->HeldBytes();
        edit->DropPictures();
    }
}

void TVXSession::Touched(const TVXChange& change) {
    DropFirstLook(); // it shows the project as it was read
    if (change.Kind != TVXChangeKind::ItemFields) FWhereStale = true;
    if (change.Recompose) InvalidateDrawList();
    if (change.Repaint) FViewDirty = true;
    emit Changed(change);
    if (change.Kind == TVXChangeKind::Frames)
        RefreshFrameList();
    else
        RefreshItemList();
}

void TVXSession::SelectFrameById(TVXFrameId frame) {
    const int row = FrameRow(frame);
    TVXList* target = row < 0 ? nullptr : FFrames.Frames(row);
    if (target != FCurFrame) SelectFrame(target);
}

int TVXSession::FrameRow(TVXFrameId frame) const {
    if (frame == 0) return -1;
    const auto frames = FFrames.List();
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i]->Id == frame) return int(i);
    return -1;
}

void TVXSession::UpdateWhere() const {
    qsizetype items = 0;
    for (const TVXList* frame : FFrames.List())
        items += frame->Count();
    // Frames may also be filled from outside the steps (a project being read), which changes
    // the number of items.
    if (!FWhereStale && items == FWhereItems) return;
    FWhere.clear();
    FWhere.reserve(items);
    const auto frames = FFrames.List();
    for (size_t f = 0; f < frames.size(); ++f) {
        const auto list = frames[f]->List();
        for (size_t i = 0; i < list.size(); ++i)
            FWhere.insert(list[i]->Id, TVXWhere{int(f), int(i)});
    }
    FWhereItems = items;
    FWhereStale = false;
}

// ---------------------------------------------------------------------------- shared operations

void TVXSession::SelectFrame(TVXList* frame) {
    TVXList* previous = FCurFrame;
    FCurFrame = frame;
    emit CurFrameChanged(frame, previous);
    RefreshItemList();
}

void TVXSession::RefreshFrameList() {
    emit FrameListChanged();
}

void TVXSession::RefreshItemList() {
    emit ItemListChanged();
}

void TVXSession::RefreshInfoList() {
    emit InfoListChanged();
}

void TVXSession::AddItemFile(const QString& path) {
    AddItemFiles({path});
}

void TVXSession::AddItemFiles(const QStringList& paths) {
    if (FCurFrame == nullptr) return;
    // Every failure, the file test included, only leaves the file out.
    TVXList staging;
    for (const QString& path : paths)
        if (NameIsText(path)) AddPictureItem(&staging, path);
    if (staging.Count() == 0) {
        RefreshItemList();
        return;
    }
    TVXOwnedItems items = staging.Clear();
    TVXRows rows(items.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(FCurFrame->Count() + qsizetype(i));
    Push(new TVXRowsEdit(*this, rsStepAddItem, *FCurFrame, std::move(rows), std::move(items),
                         true));
}

void TVXSession::SetProjectFile(const QString& path) {
    FProjectFile = path;
    emit ProjectFileChanged(path);
}

bool TVXSession::FindItemOwner(TVXItemId item, int& frameIndex, int& itemIndex) const {
    if (item == 0) return false;
    for (int pass = 0; pass < 2; ++pass) {
        UpdateWhere();
        const auto it = FWhere.constFind(item);
        if (it == FWhere.cend()) return false;
        // The place is checked: frames changed in place past the steps make the index stale.
        if (it->Frame < FFrames.Count()) {
            const TVXList* frame = FFrames.Frames(it->Frame);
            if (it->Row < frame->Count() && frame->Items(it->Row)->Id == item) {
                frameIndex = it->Frame;
                itemIndex = it->Row;
                return true;
            }
        }
        FWhereStale = true;
    }
    return false;
}

bool TVXSession::ShownPicturesPending() const {
    for (const TVXList* frame : FFrames.List())
        if (frame->Visible)
            for (const TVXItem* item : frame->List())
                if (item->Visible && item->Pending) return true;
    return false;
}

bool TVXSession::OpeningPicturesPending() const {
    // Once all are in, never again for this project: later reads draw what they can at once.
    if (FOpening && !ShownPicturesPending()) FOpening = false;
    return FOpening;
}

TVXItem* TVXSession::FindItem(TVXItemId item) const {
    int f = 0, i = 0;
    if (!FindItemOwner(item, f, i)) return nullptr;
    return FFrames.Frames(f)->Items(i);
}

void TVXSession::ComposeDrawList() {
    FDrawList = ComposeItemList(FFrames);
    FDrawListDirty = false;
    emit PreviewInvalidated();
}

bool TVXSession::NameIsText(const QString& path) {
    if (!VXHasEscapedBytes(path)) return true;
    AddError(VXNameNotTextError(path));
    return false;
}

void TVXSession::AddError(const QString& text) {
    FInfos.AddError(text);
    RefreshInfoList();
}

// ---------------------------------------------------------------------------- project

void TVXSession::SetViewRegion(const QRect& region) {
    FViewRegion = region;
    FFirstLook.SetRegion(region);
}

void TVXSession::DropFirstLook() {
    if (!FFirstLook.Running() && FLook.isNull()) return;
    FFirstLook.Cancel();
    FPictures.Store().Hold(false);
    FLook = QImage();
    FViewDirty = true;
}

void TVXSession::ResetDocument() {
    emit AboutToReplace();
    DropFirstLook();
    // The current frame, the draw list and the steps let go of the frames before they are freed.
    FPictures.Cancel();
    FOpening = false;
    FDrag.reset();
    InvalidateDrawList();
    FDrawListDirty = false;
    SelectFrame(nullptr);
    FHistory.clear();
    FFrames.Clear();
    FInfos.Clear();
    FWhereStale = true;
}

void TVXSession::ClearProject() {
    ResetDocument();
    FViewDirty = true;
    SetProjectFile(NewProjectFile);
    RefreshFrameList();
    RefreshItemList();
    RefreshInfoList();
}

void TVXSession::OpenProject(const QString& path, const QString& home) {
    if (!IsProjectPath(path)) return;
    // A file that exists but cannot be read is an error line; the current project and its name
    // stay, so that the window never names a file it did not read.
    CheckProjectReadable(path);
    ResetDocument();

    QStringList errors;
    std::exception_ptr failure;
    std::vector<TVXDeferredLoad> deferred; // the pictures come from the workers
    try {
        errors = ReadProjectFile(FFrames, path,
                                 {&deferred, home.isEmpty() ? QString()
                                                            : QFileInfo(home).absolutePath()});
    } catch (...) {
        failure = std::current_exception();
    }
    for (const QString& text : errors)
        FInfos.AddError(text);
    FWhereStale = true;

    // The lists, the current frame and the draw list follow what was actually read.
    SetProjectFile(path);
    FindMovedPictures(home.isEmpty() ? path : home);
    // Where a first look is worth making, the pictures are kept only once it is made: both
    // want the processors, and it is on screen much sooner.
    FPictures.Store().Hold(true);
    FPictures.LoadAll();
    FOpening = true;
    RefreshFrameList();
    RefreshInfoList();
    SelectFrame(FFrames.Count() >= 1 ? FFrames.Frames(0) : nullptr);
    ComposeDrawList();
    FFirstLook.Start(FDrawList, FViewRegion, FViewExpected,
                     [&store = FPictures.Store()] { store.Hold(false); });
    if (failure) std::rethrow_exception(failure);
}

void TVXSession::AnnounceAll() {
    emit ProjectFileChanged(FProjectFile);
    emit ModifiedChanged(IsModified());
    emit HistoryChanged();
    RefreshFrameList();
    RefreshInfoList();
    emit CurFrameChanged(FCurFrame, nullptr);
    RefreshItemList();
    emit PreviewInvalidated();
}

void TVXSession::OpenRecoveryCopy(const QString& copyPath, const QString& projectFile) {
    // Pictures that moved are looked for from the project's own folder.
    OpenProject(copyPath, projectFile);
    SetProjectFile(projectFile);
    MarkModified();
}

void TVXSession::SaveProject(const QString& path) {
    if (!IsProjectPath(path)) return;
    WriteProjectFile(FFrames, path);
    FHistory.setClean();
    if (FProjectFile != path) SetProjectFile(path);
}

void TVXSession::SaveProjectFile() {
    WriteProjectFile(FFrames, FProjectFile);
    FHistory.setClean();
}

// ---------------------------------------------------------------------------- frames

TVXList* TVXSession::AddFrame(int row) {
    // The name is worked out before the frame joins the set, as TVXFrames::AddFrame does.
    auto frame = std::make_unique<TVXList>();
    frame->Name = FFrames.NewFrameName();
    frame->Visible = true;
    TVXList* const result = frame.get();
    const int at = row < 0 || row > FFrames.Count() - 1 ? int(FFrames.Count()) : row + 1;
    Push(new TVXFrameEdit(*this, rsStepAddFrame, at, std::move(frame)));
    return result;
}

void TVXSession::DeleteFrame(int row) {
    if (row < 0 || row >= FFrames.Count()) return;
    Push(new TVXFrameEdit(*this, rsStepDeleteFrame, row, nullptr));
}

bool TVXSession::MoveFrame(int row, int to) {
    if (row < 0 || row >= FFrames.Count() || to < 0 || to >= FFrames.Count()) return false;
    if (row != to)
        Push(new TVXFrameFieldEdit(*this, rsStepMoveFrame, TVXFrameFieldEdit::Move, row, to, {},
                                   false));
    return true;
}

void TVXSession::RenameFrame(int row, const QString& name) {
    if (row < 0 || row >= FFrames.Count()) return;
    if (FFrames.Frames(row)->Name == name) {
        RefreshFrameList();
        return;
    }
    Push(new TVXFrameFieldEdit(*this, rsStepRenameFrame, TVXFrameFieldEdit::Rename, row, row, name,
                               false));
}

void TVXSession::SetFrameVisible(int row, bool visible) {
    if (row < 0 || row >= FFrames.Count()) return;
    if (FFrames.Frames(row)->Visible == visible) return;
    Push(new TVXFrameFieldEdit(*this, rsStepFrameVisible, TVXFrameFieldEdit::Show, row, row, {},
                               visible));
}
