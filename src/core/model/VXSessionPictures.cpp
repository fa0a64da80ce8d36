// The session's operations on pictures that moved: found again when a project opens, relinked by
// the user, and dropped files placed where they fell.
#include "VXSession.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXDocumentEdits.h"
#include "VXRelocate.h"

// Reports the outcome of the search in the info list only: the result is true when at least one
// picture was found again, so a project with nothing but missing files still gives false. When the
// report holds more than NamesShown names, the last one is taken off and rsMissingMore stands in
// its place after the joined names.
bool TVXSession::FindMovedPictures(const TVXFrames& frames, const QString& projectFile) {
    TVXMoveReport report = VXFindMovedItems(frames, projectFile);
    if (report.Found > 0) FInfos.AddMessage(rsFoundAgain.arg(report.Found).arg(report.FoundList()));
    if (report.Missing > 0) {
        const bool more = report.Names.size() > TVXMoveReport::NamesShown;
        if (more) report.Names.removeLast();
        FInfos.AddError(rsMissingFiles.arg(QString::number(report.Missing),
                                           report.Names.join(QStringLiteral(", ")) +
                                               (more ? rsMissingMore : QString())));
    }
    return report.Found > 0;
}

// Builds the new items in a staging list outside the document, so the frame is touched only by the
// one step pushed at the end. All of them get the same x and y. Paths that are not text, or that
// give no row, are left out and not counted in the result.
int TVXSession::AddFilesAt(const QStringList& paths, qint32 x, qint32 y) {
    TVXList* frame = CurFrame();
    if (frame == nullptr) return 0;
    TVXList staging;
    for (const QString& path : paths) {
        if (!NameIsText(path)) continue;
        const qsizetype row = AddPictureItem(&staging, path);
        if (row < 0) continue;
        TVXItem* item = staging.Items(row);
        item->PosX = x;
        item->PosY = y;
        // Read before the step is made, so that it holds the picture's own transparency.
        item->Visible = true;
        FPictures.ReadNow(*item);
    }
    const int added = int(staging.Count());
    if (added == 0) return 0;
    // Ownership passes from the staging list to the step. The rows follow the frame's last one:
    // with 5 items in the frame and 2 added, they are 5 and 6.
    TVXOwnedItems items = staging.TakeAll();
    TVXRows rows(items.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(frame->Count() + qsizetype(i));
    FDocument.Push(
        new TVXRowsEdit(FDocument, rsStepDrop, *frame, std::move(rows), std::move(items), true));
    return added;
}

// Looks through all frames, not just the current one. The two lists grow together, so missing[i]
// is the item whose lost path is old[i]; two items with the same path make two entries. Items with
// an empty path are passed over.
int TVXSession::RelinkMissing(const QString& folder) {
    std::vector<TVXItemId> missing;
    QStringList old;
    for (const TVXList* frame : Frames().List())
        for (const TVXItem* item : frame->List())
            if (!item->Path.isEmpty() && !FileExistsW(item->Path)) {
                missing.push_back(item->Id);
                old << item->Path;
            }
    if (missing.empty()) {
        FInfos.AddMessage(rsRelinkNothing);
        RefreshInfoList();
        return 0;
    }
    const QStringList found = VXRelinkSearch(old, folder);
    std::vector<TVXPathChange> changes;
    // The search result is read by the same index as the lists above, and an empty string there
    // means that no file was found for that item.
    for (size_t i = 0; i < missing.size(); ++i)
        if (!found[qsizetype(i)].isEmpty()) changes.push_back({missing[i], found[qsizetype(i)]});
    SetItemPaths(changes, rsStepRelink);
    // With 5 missing items and 3 found, the message gets 3 and 2.
    FInfos.AddMessage(rsRelinkResult.arg(changes.size()).arg(missing.size() - changes.size()));
    RefreshInfoList();
    return int(changes.size());
}
