#include "VXSession.h"

#include "FileUtilsW.h"
#include "VXProject.h"

#include <QSet>

#include <exception>

TVXSession::TVXSession(const QString& newProjectFile, QObject* parent)
    : QObject(parent), NewProjectFile(newProjectFile) {
    connect(&Pictures, &TVXPicLoader::ItemsChanged, this, [this](bool hidden) {
        (hidden ? DrawListDirty : ViewDirty) = true;
        RefreshItemList();
    });
    connect(&Pictures, &TVXPicLoader::ErrorLine, this, &TVXSession::AddError);
}

TVXSession::~TVXSession() {
    // Nothing may point into the frames while they are freed.
    DrawList.clear();
    CurFrame = nullptr;
}

// ---------------------------------------------------------------------------- shared operations

void TVXSession::SelectFrame(TVXList* frame) {
    TVXList* previous = CurFrame;
    CurFrame = frame;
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
    if (CurFrame) AddPictureItem(CurFrame, path);
}

void TVXSession::SetProjectFile(const QString& path) {
    ProjectFile = path;
    emit ProjectFileChanged(path);
}

bool TVXSession::FindItemOwner(const TVXItem* item, int& frameIndex, int& itemIndex) const {
    if (item == nullptr) return false;
    for (qsizetype f = 0; f < Frames.Count(); ++f) {
        const qsizetype i = Frames.Frames(f)->IndexOf(item);
        if (i >= 0) {
            frameIndex = int(f);
            itemIndex = int(i);
            return true;
        }
    }
    return false;
}

void TVXSession::ComposeDrawList() {
    DrawList = ComposeItemList(Frames);
    DrawListDirty = false;
    emit PreviewInvalidated();
}

void TVXSession::AddError(const QString& text) {
    Infos.AddError(text);
    RefreshInfoList();
}

void TVXSession::ForgetItems(const std::vector<const TVXItem*>& items) {
    if (items.empty() || Infos.Count() == 0) return;
    const QSet<const TVXItem*> gone(items.begin(), items.end());
    for (qsizetype i = 0; i < Infos.Count(); ++i) {
        TVXInfoItem* entry = Infos.Items(i);
        if (entry->Kind != ikFindParent) continue;
        for (auto& child : static_cast<TVXInfoFindParent*>(entry)->Children) {
            if (child->Kind != ikFindItemSub) continue;
            auto* hit = static_cast<TVXInfoFindItemSub*>(&*child);
            if (gone.contains(hit->Item)) hit->Item = nullptr;
        }
    }
}

// ---------------------------------------------------------------------------- project

void TVXSession::ClearProject() {
    // The current frame and the draw list let go of the frames before they are freed.
    Pictures.Cancel();
    DrawList.clear();
    SelectFrame(nullptr);
    Frames.Clear();
    Infos.Clear();
    ViewDirty = true;
    SetProjectFile(NewProjectFile);
    RefreshFrameList();
    RefreshItemList();
    RefreshInfoList();
}

void TVXSession::OpenProject(const QString& path) {
    if (!IsProjectPath(path)) return;
    // A file that exists but cannot be read is an error line; the current project and its name
    // stay, so that the window never names a file it did not read.
    CheckProjectReadable(path);
    Pictures.Cancel();
    DrawList.clear();
    SelectFrame(nullptr);
    Frames.Clear();
    Infos.Clear();

    QStringList errors;
    std::exception_ptr failure;
    std::vector<TVXDeferredLoad> deferred; // the pictures come from the workers
    try {
        errors = ReadProjectFile(Frames, path, {&deferred});
    } catch (...) {
        failure = std::current_exception();
    }
    for (const QString& text : errors)
        Infos.AddError(text);

    // The lists, the current frame and the draw list follow what was actually read.
    SetProjectFile(path);
    FindMovedPictures();
    Pictures.LoadAll();
    RefreshFrameList();
    RefreshInfoList();
    SelectFrame(Frames.Count() >= 1 ? Frames.Frames(0) : nullptr);
    ComposeDrawList();
    if (failure) std::rethrow_exception(failure);
}

void TVXSession::SaveProject(const QString& path) {
    if (!IsProjectPath(path)) return;
    WriteProjectFile(Frames, path);
    if (ProjectFile != path) SetProjectFile(path);
}

// ---------------------------------------------------------------------------- frames

TVXList* TVXSession::AddFrame(int row) {
    TVXList* frame = Frames.AddFrame(row);
    RefreshFrameList();
    SelectFrame(frame);
    return frame;
}

void TVXSession::DeleteFrame(int row) {
    if (row < 0 || row >= Frames.Count()) return;
    TVXList* frame = Frames.Frames(row);
    // Nothing may reach the frame once it is freed: the current frame lets go of it first.
    if (CurFrame == frame) CurFrame = nullptr;
    ForgetItems({frame->List().begin(), frame->List().end()});
    Frames.DeleteFrame(row);
    DrawListDirty = true;
    RefreshFrameList();

    // The frame that moved up into the row, else the new last one.
    const qsizetype count = Frames.Count();
    SelectFrame(count == 0 ? nullptr : Frames.Frames(row < count ? row : count - 1));
}

bool TVXSession::MoveFrame(int row, int to) {
    if (row < 0 || row >= Frames.Count() || to < 0 || to >= Frames.Count()) return false;
    Frames.Move(row, to);
    DrawListDirty = true;
    RefreshFrameList();
    return true;
}

void TVXSession::RenameFrame(int row, const QString& name) {
    if (row < 0 || row >= Frames.Count()) return;
    Frames.Frames(row)->Name = name;
    RefreshFrameList();
}

void TVXSession::SetFrameVisible(int row, bool visible) {
    if (row < 0 || row >= Frames.Count()) return;
    Frames.Frames(row)->Visible = visible;
    DrawListDirty = true;
}
