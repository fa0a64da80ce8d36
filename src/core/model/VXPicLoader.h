#pragma once
// Brings the pictures of items in from the picture store: items wait (Pending) while their files
// are read on workers, take the pictures when they come in, keep their transparency when a file
// is read again, and keep their last picture when the file disappears.
#include "VXDocument.h"
#include "VXPicItems.h"
#include "VXPictureStore.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <vector>

// Every read of a document's pictures goes through here, and so through the store: pictures are
// shared by path, watched and counted against one budget however they were asked for.
class TVXPicLoader : public QObject, public TVXPictureRoad {
    Q_OBJECT
public:
    explicit TVXPicLoader(const TVXDocument& document, QObject* parent = nullptr);

    TVXPictureStore& Store() { return FStore; }
    // The item's picture before this returns: the one the store holds for its file, else read
    // now on this thread. A first load takes the picture's own transparency; a file that does
    // not exist leaves the item without a picture, one that cannot be read hides it.
    void ReadNow(TVXItem& item) override;
    void ReadLater(const std::vector<TVXItem*>& items) override { Load(items, true); }
    // The visible items among these get their pictures: at once when the store holds the file's
    // picture (unless `fresh` asks for the file to be read again), else from a worker. A file
    // that does not exist leaves its item visible without a picture.
    void Load(const std::vector<TVXItem*>& items, bool fresh);
    // Every visible item of the visible frames first, then the hidden frames' visible items.
    void LoadAll();
    // A visible item of a visible frame still waits for its picture: a look at the items that
    // wait, never a walk over the whole project.
    bool ShownPending() const;
    // Reads under way are forgotten (another project opens).
    void Cancel();
    // Hands every picture asked for to its items before it returns.
    void WaitForAll();
    // Pictures read and asked for while reading; 0 and 0 when idle.
    int Done() const { return FStore.BatchDone(); }
    int Total() const { return FStore.BatchTotal(); }

signals:
    // Items took pictures (hidden: some were hidden, failing): the preview and the item list must
    // follow, and the draw list too when items were hidden. Told at most every few hundred
    // milliseconds while pictures come in, and at once at the end.
    void ItemsChanged(bool hidden);
    // An error line for the message list.
    void ErrorLine(const QString& text);
    void ProgressChanged(int done, int total);

private:
    void OnReady(const QString& path, const TVXPicSourcePtr& picture, bool again);
    void OnFailed(const QString& path, TVXPicFailure failure);
    void Changed(bool hidden = false);
    void Tell();
    template <class F> void ForItemsOf(const QString& path, F f);
    // The items that wait for the file's picture, or every item of the file where `all` asks
    // for them or one that waited cannot be found.
    template <class F> void ForWaitingOf(const QString& path, bool all, F f);

    const TVXDocument& FDocument;
    TVXPictureStore FStore;
    QHash<QString, std::vector<TVXItemId>> FWaiting; // path: the items Load left waiting for it
    QTimer FThrottle;
    bool FChangedSince = false;
    bool FHiddenSince = false;
};
