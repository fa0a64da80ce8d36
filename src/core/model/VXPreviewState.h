#pragma once
// What the preview shows, apart from any widget: the draw list with its two flags (the draw list
// is stale; the view must be painted again), the region the preview shows at natural size, and
// the first look at a project that is opening. It follows the document's Changed event and the
// picture loader; the window serves its flags at idle moments.
#include "VXCompose.h"
#include "VXDocument.h"
#include "VXFirstLook.h"

#include <QImage>
#include <QObject>
#include <QRect>

class TVXPicLoader;

class TVXPreviewState : public QObject {
    Q_OBJECT
public:
    TVXPreviewState(TVXDocument& document, TVXPicLoader& pictures, QObject* parent = nullptr);
    ~TVXPreviewState() override;

    // The visible items of the visible frames in drawing order, rebuilt here when stale.
    const TVXDrawList& DrawList();
    bool DrawListDirty() const { return FDrawListDirty; } // the preview's next paint recomposes
    bool ViewDirty() const { return FViewDirty; }         // the preview is repainted when idle
    // The draw list is built again before it is next used (and the preview repainted).
    void InvalidateDrawList();
    // The preview is painted again at the next idle moment; ViewPainted lowers the flag.
    void InvalidateView() { FViewDirty = true; }
    void ViewPainted() { FViewDirty = false; }
    // Rebuilds the draw list now, lowers DrawListDirty and asks for a repaint (Invalidated).
    void ComposeDrawList();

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
    const QImage& Look() const { return FLook; }
    const QRect& LookRegion() const { return FLookRegion; }
    TVXFirstLook& Looker() { return FLooker; }

signals:
    // The draw list was rebuilt, or a first look came in: the preview must be painted again.
    void Invalidated();

private:
    void OnChanged(const TVXChange& change);
    void DropLook();

    TVXDocument& FDocument;
    TVXPicLoader& FPictures;
    TVXDrawList FDrawList; // items of the document, not owned; empty or stale while dirty
    bool FDrawListDirty = false;
    bool FViewDirty = false;
    mutable bool FOpening = false; // the project opened last may still wait for its pictures
    TVXFirstLook FLooker;
    QRect FViewRegion;
    bool FViewExpected = false;
    QImage FLook;
    QRect FLookRegion;
};
