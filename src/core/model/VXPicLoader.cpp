#include "VXPicLoader.h"

#include "FileUtilsW.h"
#include "VXPicItems.h"

#include <QHash>

TVXPicLoader::TVXPicLoader(const TVXDocument& document, QObject* parent)
    : QObject(parent), FDocument(document) {
    FThrottle.setSingleShot(true);
    FThrottle.setInterval(250);
    connect(&FThrottle, &QTimer::timeout, this, [this] {
        if (!FChangedSince) return;
        FThrottle.start();
        Tell();
    });
    connect(&FStore, &TVXPictureStore::Ready, this, &TVXPicLoader::OnReady);
    connect(&FStore, &TVXPictureStore::Failed, this, &TVXPicLoader::OnFailed);
    // The row of a file that disappeared shows it missing; its picture stays.
    connect(&FStore, &TVXPictureStore::Vanished, this, [this] { Changed(); });
    connect(&FStore, &TVXPictureStore::Progress, this, [this](int done, int total) {
        emit ProgressChanged(done, total);
        if (FStore.PendingCount() == 0 && FChangedSince) {
            // The last picture is in: shown at once.
            FThrottle.start();
            Tell();
        }
    });
}

template <class F> void TVXPicLoader::ForItemsOf(const QString& path, F f) {
    for (const TVXList* frame : FDocument.Frames().List())
        for (TVXItem* item : frame->List())
            if (item->Path == path) f(item);
}

template <class F> void TVXPicLoader::ForWaitingOf(const QString& path, bool all, F f) {
    const std::vector<TVXItemId> ids = FWaiting.take(path);
    if (all) {
        ForItemsOf(path, f);
        return;
    }
    for (const TVXItemId id : ids) {
        TVXItem* item = FDocument.FindItem(id);
        if (item == nullptr) {
            // Gone, or not found where its owner thinks it is: the walk settles it (what f has
            // done already, it leaves as it is).
            ForItemsOf(path, f);
            return;
        }
        if (item->Path == path) f(item);
    }
}

void TVXPicLoader::Load(const std::vector<TVXItem*>& items, bool fresh) {
    QHash<QString, QList<TVXPicKey>> reads;
    QList<QString> order;
    bool changed = false, hidden = false;
    for (TVXItem* item : items) {
        if (!item->Visible || !FileExistsW(item->Path)) continue;
        if (!fresh) {
            if (TVXPicSourcePtr held = FStore.Held(item->Path)) {
                // Two items of one file share one picture.
                if (!item->ApplyPicture(std::move(held))) {
                    item->FailPicture();
                    hidden = true;
                    emit ErrorLine(TVXPicture::LoadError(item->Path, TVXPicFailure::NoMemory));
                }
                changed = true;
                continue;
            }
        }
        item->Pending = true;
        FWaiting[item->Path].push_back(item->Id);
        auto it = reads.find(item->Path);
        if (it == reads.end()) {
            it = reads.insert(item->Path, {});
            order << item->Path;
        }
        if (item->Loaded || item->KeepTrans) it->append({item->Trans, item->TrColor});
    }
    for (const QString& path : order)
        FStore.Request(path, reads.value(path));
    if (changed) Changed(hidden);
}

void TVXPicLoader::ReadNow(TVXItem& item) {
    item.Pending = false; // a read here ends any wait for the workers' one
    if (!FileExistsW(item.Path)) return;
    TVXPicFailure failure = TVXPicFailure::None;
    TVXPicSourcePtr picture = FStore.ReadNow(item.Path, &failure);
    if (!picture || !item.ApplyPicture(std::move(picture))) item.FailPicture();
}

bool TVXPicLoader::ShownPending() const {
    if (FStore.PendingCount() == 0) return false;
    for (auto it = FWaiting.cbegin(); it != FWaiting.cend(); ++it) {
        for (const TVXItemId id : *it) {
            int f = 0, i = 0;
            if (!FDocument.FindItemOwner(id, f, i)) continue;
            const TVXList* frame = FDocument.Frames().Frames(f);
            const TVXItem* item = frame->Items(i);
            if (frame->Visible && item->Visible && item->Pending) return true;
        }
    }
    return false;
}

void TVXPicLoader::LoadAll() {
    std::vector<TVXItem*> first, later;
    for (const TVXList* frame : FDocument.Frames().List())
        for (TVXItem* item : frame->List())
            if (item->Visible) (frame->Visible ? first : later).push_back(item);
    first.insert(first.end(), later.begin(), later.end());
    Load(first, false);
}

void TVXPicLoader::Cancel() {
    FStore.Cancel();
    FWaiting.clear();
    for (const TVXList* frame : FDocument.Frames().List())
        for (TVXItem* item : frame->List())
            item->Pending = false;
}

void TVXPicLoader::WaitForAll() {
    FStore.WaitForAll();
    if (FChangedSince) Tell();
}

void TVXPicLoader::Changed(bool hidden) {
    FChangedSince = true;
    FHiddenSince |= hidden;
    if (FThrottle.isActive()) return;
    FThrottle.start();
    Tell();
}

void TVXPicLoader::Tell() {
    const bool hidden = FHiddenSince;
    FChangedSince = FHiddenSince = false;
    emit ItemsChanged(hidden);
}

void TVXPicLoader::OnReady(const QString& path, const TVXPicSourcePtr& picture, bool again) {
    bool changed = false, noMemory = false;
    ForWaitingOf(path, again, [&](TVXItem* item) {
        // Items waiting for it, and items showing an older read of the file (the watcher read
        // it again): their transparency stays as the user left it.
        const bool older =
            item->Visible && !item->Picture.IsEmpty() && item->Picture.Source() != picture;
        if (!item->Pending && !older) return;
        if (!item->ApplyPicture(picture)) {
            item->FailPicture();
            noMemory = true;
        }
        changed = true;
    });
    if (noMemory) emit ErrorLine(TVXPicture::LoadError(path, TVXPicFailure::NoMemory));
    if (changed) Changed(noMemory);
}

void TVXPicLoader::OnFailed(const QString& path, TVXPicFailure failure) {
    // Only items waiting for a picture fail; those that show one keep it (a file read again
    // while it was still being written).
    bool changed = false, hidden = false;
    ForWaitingOf(path, false, [&](TVXItem* item) {
        if (!item->Pending) return;
        if (failure == TVXPicFailure::Unreadable && !FileExistsW(path)) {
            item->Pending = false; // gone meanwhile: visible without a picture, as when missing
        } else {
            item->FailPicture();
            hidden = true;
        }
        changed = true;
    });
    if (changed && (failure == TVXPicFailure::NoMemory || failure == TVXPicFailure::Undecoded))
        emit ErrorLine(TVXPicture::LoadError(path, failure));
    if (changed) Changed(hidden);
}
