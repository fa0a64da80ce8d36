// The session's operations on pictures that moved: found again when a project opens, relinked by
// the user, and dropped files placed where they fell.
#include "VXSession.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXRelocate.h"

#include <QFileInfo>

void TVXSession::FindMovedPictures() {
    // Those found are written with their new paths at the next save.
    TVXMoveReport report = VXFindMovedItems(Frames, ProjectFile);
    if (report.Found > 0) Infos.AddMessage(rsFoundAgain.arg(report.Found));
    if (report.Missing > 0) {
        const bool more = report.Names.size() > TVXMoveReport::NamesShown;
        if (more) report.Names.removeLast();
        Infos.AddError(rsMissingFiles.arg(QString::number(report.Missing),
                                          report.Names.join(QStringLiteral(", ")) +
                                              (more ? rsMissingMore : QString())));
    }
}

int TVXSession::AddFilesAt(const QStringList& paths, qint32 x, qint32 y) {
    if (!CurFrame) return 0;
    std::vector<TVXItem*> added;
    for (const QString& path : paths) {
        const qsizetype row = AddPictureItem(CurFrame, path);
        if (row < 0) continue;
        TVXItem* item = CurFrame->Items(row);
        item->PosX = x;
        item->PosY = y;
        item->Visible = true;
        added.push_back(item);
    }
    if (added.empty()) return 0;
    Pictures.Load(added, false);
    DrawListDirty = true;
    RefreshItemList();
    return int(added.size());
}

void TVXSession::RelinkItems(const std::vector<std::pair<TVXItem*, QString>>& links) {
    std::vector<TVXItem*> items;
    for (const auto& [item, path] : links) {
        int f = 0, i = 0;
        if (!FindItemOwner(item, f, i)) continue;
        item->SetPath(path);
        items.push_back(item);
    }
    if (items.empty()) return;
    Pictures.Load(items, true); // Trans and TrColor stay: only a first load takes the file's
    DrawListDirty = true;
    RefreshItemList();
}

int TVXSession::RelinkMissing(const QString& folder) {
    std::vector<TVXItem*> missing;
    QStringList old;
    for (const TVXList* frame : Frames.List())
        for (TVXItem* item : frame->List())
            if (!item->Path.isEmpty() && !FileExistsW(item->Path)) {
                missing.push_back(item);
                old << item->Path;
            }
    if (missing.empty()) {
        Infos.AddMessage(rsRelinkNothing);
        RefreshInfoList();
        return 0;
    }
    const QStringList found = VXRelinkSearch(old, folder);
    std::vector<std::pair<TVXItem*, QString>> links;
    for (size_t i = 0; i < missing.size(); ++i)
        if (!found[qsizetype(i)].isEmpty()) links.emplace_back(missing[i], found[qsizetype(i)]);
    RelinkItems(links);
    Infos.AddMessage(rsRelinkResult.arg(links.size()).arg(missing.size() - links.size()));
    RefreshInfoList();
    return int(links.size());
}
