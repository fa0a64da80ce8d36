#include "VXSession.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXDocumentEdits.h"
#include "VXError.h"
#include "VXFileNames.h"
#include "VXProject.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <memory>
#include <utility>

TVXSession::TVXSession(const QString& newProjectFile, QObject* parent)
    : QObject(parent), NewProjectFile(newProjectFile) {
    FDocument.SetPictureRoad(&FPictures);
    FRowsTimer.setSingleShot(true);
    FRowsTimer.setInterval(50);
    connect(&FRowsTimer, &QTimer::timeout, this,
            [this] { FDocument.PicturesChanged(false, false); });
    connect(&FPictures, &TVXPicLoader::ItemsChanged, this, &TVXSession::OnPicturesChanged);
    connect(&FPictures, &TVXPicLoader::ErrorLine, this, &TVXSession::AddError);
    connect(&FProjectWatch, &TVXProjectWatch::ChangedOnDisk, this, [this](const QString& path) {
        FInfos.AddMessage(rsProjectChangedOnDisk.arg(QDir::toNativeSeparators(path)));
        RefreshInfoList();
    });
}

TVXSession::~TVXSession() {
    // Nothing may point into the frames while they are freed; the steps free what they hold.
    FPictures.Cancel();
    FDocument.SetPictureRoad(nullptr);
}

void TVXSession::OnPicturesChanged(bool hidden) {
    // The composite is drawn again once the pictures it shows are in, not at every one (each
    // drawing takes the time of many decodings). The rows follow every 50 ms meanwhile, and at
    // once with the last: drawn at every picture, they took the window's thread from the
    // pictures still to come.
    FPicturesHidden |= hidden;
    if (!FPictures.ShownPending()) {
        FRowsTimer.stop();
        FDocument.PicturesChanged(std::exchange(FPicturesHidden, false), true);
    } else if (!FRowsTimer.isActive()) {
        FRowsTimer.start();
    }
}

// ---------------------------------------------------------------------------- history

void TVXSession::Undo() {
    if (InDrag()) EndDrag();
    FDocument.Undo();
}

void TVXSession::Redo() {
    if (InDrag()) EndDrag();
    FDocument.Redo();
}

void TVXSession::ClearHistory() {
    FDrag.reset();
    FDocument.ClearHistory();
}

// ---------------------------------------------------------------------------- shared operations

void TVXSession::SelectFrame(TVXList* frame) {
    FDocument.SetCurFrame(frame ? frame->Id : 0);
}

void TVXSession::RefreshFrameList() {
    FDocument.Show(0);
}

void TVXSession::RefreshItemList() {
    FDocument.Show(FDocument.CurFrameId());
}

void TVXSession::RefreshInfoList() {
    emit InfoListChanged();
}

void TVXSession::AddItemFile(const QString& path) {
    AddItemFiles({path});
}

void TVXSession::AddItemFiles(const QStringList& paths) {
    TVXList* frame = CurFrame();
    if (frame == nullptr) return;
    // Every failure, the file test included, only leaves the file out.
    TVXList staging;
    for (const QString& path : paths)
        if (NameIsText(path)) AddPictureItem(&staging, path);
    if (staging.Count() == 0) {
        RefreshItemList();
        return;
    }
    TVXOwnedItems items = staging.TakeAll();
    TVXRows rows(items.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(frame->Count() + qsizetype(i));
    FDocument.Push(
        new TVXRowsEdit(FDocument, rsStepAddItem, *frame, std::move(rows), std::move(items), true));
}

void TVXSession::SetProjectFile(const QString& path) {
    FProjectFile = path;
    emit ProjectFileChanged(path);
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

void TVXSession::ResetDocument(std::vector<std::unique_ptr<TVXList>> frames, bool read) {
    // Reads under way belong to the old document; the drag too.
    FPictures.Cancel();
    FRowsTimer.stop();
    FPicturesHidden = false;
    FDrag.reset();
    FDocument.Replace(std::move(frames), read);
}

void TVXSession::ClearProject() {
    FInfos.Clear();
    ResetDocument({}, false);
    SetProjectFile(NewProjectFile);
    FProjectWatch.Take(QString());
    RefreshInfoList();
}

void TVXSession::OpenProject(const QString& path, const QString& home) {
    if (!IsProjectPath(path)) return;
    // A file that exists but cannot be read is an error line; the current project and its name
    // stay, so that the window never names a file it did not read.
    CheckProjectReadable(path);

    TVXFrames read;
    QStringList errors;
    std::exception_ptr failure;
    std::vector<TVXDeferredLoad> deferred; // the pictures come from the workers
    try {
        errors = ReadProjectFile(
            read, path, {&deferred, home.isEmpty() ? QString() : QFileInfo(home).absolutePath()});
    } catch (...) {
        failure = std::current_exception();
    }
    // The message lines of the old project go; the new one's follow.
    FInfos.Clear();
    for (const QString& text : errors)
        FInfos.AddError(text);
    const bool found = FindMovedPictures(read, home.isEmpty() ? path : home);
    // The old document is still there for its recovery copy, under its own name, until this.
    ResetDocument(read.TakeAll(), true);
    SetProjectFile(path);
    FProjectWatch.Take(path);
    // Those found are written with their new paths at the next save.
    if (found) FDocument.MarkModified();
    FPictures.LoadAll();
    RefreshInfoList();
    if (failure) std::rethrow_exception(failure);
}

void TVXSession::AnnounceAll() {
    emit ProjectFileChanged(FProjectFile);
    emit FDocument.ModifiedChanged(IsModified());
    emit FDocument.HistoryChanged();
    RefreshInfoList();
    RefreshFrameList();
    FDocument.SetCurFrame(FDocument.CurFrameId());
}

void TVXSession::OpenRecoveryCopy(const QString& copyPath, const QString& projectFile) {
    // Pictures that moved are looked for from the project's own folder.
    OpenProject(copyPath, projectFile);
    SetProjectFile(projectFile);
    FProjectWatch.Take(projectFile);
    MarkModified();
}

bool TVXSession::ColourKeysPending() const {
    for (const TVXList* frame : Frames().List())
        for (const TVXItem* item : frame->List())
            if (item->Pending && !item->Loaded && !item->KeepTrColor) return true;
    return false;
}

void TVXSession::SaveProject(const QString& path) {
    if (!IsProjectPath(path)) return;
    // An item's colour key comes from its picture at the first load: it is known only then.
    if (ColourKeysPending()) FPictures.WaitForAll();
    WriteProjectFile(Frames(), path);
    FDocument.MarkSaved();
    if (FProjectFile != path) SetProjectFile(path);
    FProjectWatch.Take(path);
}

void TVXSession::SaveProjectFile() {
    if (ColourKeysPending()) FPictures.WaitForAll();
    WriteProjectFile(Frames(), FProjectFile);
    FDocument.MarkSaved();
    FProjectWatch.Take(FProjectFile);
}

// ---------------------------------------------------------------------------- frames

TVXList* TVXSession::AddFrame(int row) {
    // The name is worked out before the frame joins the set, as TVXFrames::AddFrame does.
    auto frame = std::make_unique<TVXList>();
    frame->Name = Frames().NewFrameName();
    frame->Visible = true;
    TVXList* const result = frame.get();
    const int at = row < 0 || row > Frames().Count() - 1 ? int(Frames().Count()) : row + 1;
    FDocument.Push(new TVXFrameEdit(FDocument, rsStepAddFrame, at, std::move(frame)));
    return result;
}

void TVXSession::DeleteFrame(int row) {
    if (row < 0 || row >= Frames().Count()) return;
    FDocument.Push(new TVXFrameEdit(FDocument, rsStepDeleteFrame, row, nullptr));
}

bool TVXSession::MoveFrame(int row, int to) {
    if (row < 0 || row >= Frames().Count() || to < 0 || to >= Frames().Count()) return false;
    if (row != to)
        FDocument.Push(new TVXFrameFieldEdit(FDocument, rsStepMoveFrame, TVXFrameFieldEdit::Move,
                                             row, to, {}, false));
    return true;
}

void TVXSession::RenameFrame(int row, const QString& name) {
    if (row < 0 || row >= Frames().Count()) return;
    if (Frames().Frames(row)->Name == name) {
        RefreshFrameList();
        return;
    }
    FDocument.Push(new TVXFrameFieldEdit(FDocument, rsStepRenameFrame, TVXFrameFieldEdit::Rename,
                                         row, row, name, false));
}

void TVXSession::SetFrameVisible(int row, bool visible) {
    if (row < 0 || row >= Frames().Count()) return;
    if (Frames().Frames(row)->Visible == visible) return;
    FDocument.Push(new TVXFrameFieldEdit(FDocument, rsStepFrameVisible, TVXFrameFieldEdit::Show,
                                         row, row, {}, visible));
}
