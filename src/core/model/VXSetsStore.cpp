/*
 * Holds the sets of one project in memory and keeps the sidecar in step with them. A replaced
 * document only leaves flags behind; the project name that the session tells next uses them up in
 * OnProjectFile, which then reads, clears or carries over the sets, so the two signals have to
 * come in that order. Edits change FSets, then call Save, then emit Changed. Apply and DrawList
 * only read the sets and work on the session's frames.
 */
#include "VXSetsStore.h"

#include "FileUtilsW.h"
#include "VXSession.h"
#include "VXSetEdit.h"
#include "VXSetsTexts.h"

#include <QFileInfo>

TVXSetsStore::TVXSetsStore(TVXSession& session, QObject* parent)
    : QObject(parent), FSession(session), FPath(session.ProjectFile()) {
    connect(&session.Document(), &TVXDocument::Changed, this, [this](const TVXChange& change) {
        if (change.Kind != TVXChangeKind::Replaced) return;
        FReplaced = change.Read;
        FNew = !change.Read;
    });
    connect(&session, &TVXSession::ProjectFileChanged, this,
            [this](const QString& path) { OnProjectFile(path); });
    // A project saved over its own name for the first time: the sets that waited follow it.
    connect(&session.Document(), &TVXDocument::ModifiedChanged, this, [this](bool modified) {
        if (!modified && FUnsaved) Save();
    });
    // The session may have a project open already, whose name change was told before the
    // connections above were made.
    if (FileExistsW(FPath)) Load();
}

QString TVXSetsStore::FilePath() const {
    return VXSetsPath(FPath);
}

QString TVXSetsStore::ProjectDir() const {
    return QFileInfo(FPath).absolutePath();
}

void TVXSetsStore::OnProjectFile(const QString& path) {
    const bool replaced = FReplaced, cleared = FNew;
    // Reset before any return, so that one replaced document decides one name change only.
    FReplaced = FNew = false;
    if (replaced || cleared) {
        FPath = path;
        FSets.clear();
        FUnsaved = FDamaged = false;
        if (replaced) Load();
        FJustRead = replaced;
        emit Changed();
        return;
    }
    if (path == FPath) return;
    // FJustRead holds until the first Save, so an edit to the sets turns the next name change into
    // a plain save under another name.
    if (FJustRead && FSets.empty() && !FDamaged) {
        // A copy read in its project's place (a recovery copy): the project's own sets.
        FPath = path;
        Load();
        emit Changed();
        return;
    }
    // Saved under another name: the sets go with the project (the old sidecar stays).
    FPath = path;
    // The new name has a sidecar of its own; the mark of the unreadable one does not concern it.
    FDamaged = false;
    if (!FSets.empty()) {
        FUnsaved = true;
        Save();
    }
}

void TVXSetsStore::Load() {
    QString why;
    if (!VXReadSets(FilePath(), FSets, why)) {
        FDamaged = true;
        FSession.AddError(rsSetsReadError.arg(FilePath(), why));
    }
}

void TVXSetsStore::Save() {
    FJustRead = false;
    // Without a project file the sets stay in memory; the ModifiedChanged handler calls again.
    if (!FileExistsW(FPath)) {
        FUnsaved = true;
        return;
    }
    // The test for damage comes first, so the writer is not even called for a sidecar that could
    // not be read.
    if (FDamaged || !VXWriteSets(FilePath(), FSets)) {
        FUnsaved = true;
        FSession.AddError(rsSetsWriteError.arg(FilePath()));
        return;
    }
    FUnsaved = false;
}

TVXVisSet TVXSetsStore::Capture(const QString& name, const std::vector<TVXFrameId>& only) const {
    return VXCaptureSet(FSession.Frames(), ProjectDir(), name, only);
}

void TVXSetsStore::Add(TVXVisSet set) {
    FSets.push_back(std::move(set));
    Save();
    emit Changed();
}

void TVXSetsStore::Rename(int row, const QString& name) {
    if (row < 0 || row >= Count() || FSets[size_t(row)].Name == name) return;
    FSets[size_t(row)].Name = name;
    Save();
    emit Changed();
}

void TVXSetsStore::Remove(int row) {
    if (row < 0 || row >= Count()) return;
    FSets.erase(FSets.begin() + row);
    Save();
    emit Changed();
}

bool TVXSetsStore::Move(int row, int to) {
    if (row < 0 || row >= Count() || to < 0 || to >= Count() || row == to) return false;
    TVXVisSet set = std::move(FSets[size_t(row)]);
    FSets.erase(FSets.begin() + row);
    // `to` counts in the list without the moved set: row 0 of A, B, C moved to 2 gives B, C, A.
    FSets.insert(FSets.begin() + to, std::move(set));
    Save();
    emit Changed();
    return true;
}

void TVXSetsStore::Apply(int row) {
    if (row < 0 || row >= Count()) return;
    const TVXVisSet& set = FSets[size_t(row)];
    if (const int missing = VXApplySet(FSession.Document(), ProjectDir(), set); missing > 0)
        FSession.AddError(rsSetsMissing.arg(set.Name).arg(missing));
}

TVXDrawList TVXSetsStore::DrawList(int row) const {
    if (row < 0 || row >= Count()) return {};
    const TVXFrames& frames = FSession.Frames();
    return VXSetDrawList(frames, VXPlanSet(frames, ProjectDir(), FSets[size_t(row)]));
}
