#include "VXPreviewState.h"

#include "VXPicLoader.h"

TVXPreviewState::TVXPreviewState(TVXDocument& document, TVXPicLoader& pictures, QObject* parent)
    : QObject(parent), FDocument(document), FPictures(pictures) {
    connect(&FDocument, &TVXDocument::Changed, this, &TVXPreviewState::OnChanged);
    // The draw list never points at items of a document that is going.
    connect(&FDocument, &TVXDocument::AboutToReplace, this, [this] {
        DropLook();
        FOpening = false;
        FDrawList.clear();
        FDrawListDirty = false;
    });
    connect(&FLooker, &TVXFirstLook::Finished, this,
            [this](const QImage& look, const QRect& region) {
                FPictures.Store().Hold(false);
                if (look.isNull() || !OpeningPicturesPending()) return;
                FLook = look;
                FLookRegion = region;
                emit Invalidated();
            });
}

TVXPreviewState::~TVXPreviewState() {
    FLooker.Cancel();
    if (FPictures.Store().Holding()) FPictures.Store().Hold(false);
}

const TVXDrawList& TVXPreviewState::DrawList() {
    if (FDrawListDirty) {
        FDrawList = ComposeItemList(FDocument.Frames());
        FDrawListDirty = false;
    }
    return FDrawList;
}

void TVXPreviewState::InvalidateDrawList() {
    FDrawList.clear();
    FDrawListDirty = true;
}

void TVXPreviewState::ComposeDrawList() {
    FDrawList = ComposeItemList(FDocument.Frames());
    FDrawListDirty = false;
    emit Invalidated();
}

void TVXPreviewState::OnChanged(const TVXChange& change) {
    switch (change.Kind) {
    case TVXChangeKind::Replaced:
        FViewDirty = true;
        ComposeDrawList();
        if (!change.Read) return;
        FOpening = true;
        // Where a first look is worth making, the pictures are kept only once it is made: both
        // want the processors, and it is on screen much sooner. The loader asks for them next.
        FPictures.Store().Hold(true);
        FLooker.Start(FDrawList, FViewRegion, FViewExpected,
                      [&store = FPictures.Store()] { store.Hold(false); });
        return;
    case TVXChangeKind::Pictures:
        if (!ShownPicturesPending()) FLook = QImage(); // the pictures themselves are drawn now
        break;
    case TVXChangeKind::Current:
    case TVXChangeKind::Shown:
        break;
    default:
        DropLook(); // it shows the project as it was read
        break;
    }
    if (change.Recompose) InvalidateDrawList();
    if (change.Repaint) FViewDirty = true;
}

void TVXPreviewState::DropLook() {
    if (!FLooker.Running() && FLook.isNull()) return;
    FLooker.Cancel();
    FPictures.Store().Hold(false);
    FLook = QImage();
    FViewDirty = true;
}

bool TVXPreviewState::ShownPicturesPending() const {
    return FPictures.ShownPending();
}

bool TVXPreviewState::OpeningPicturesPending() const {
    // Once all are in, never again for this project: later reads draw what they can at once.
    if (FOpening && !ShownPicturesPending()) FOpening = false;
    return FOpening;
}

void TVXPreviewState::SetViewRegion(const QRect& region) {
    FViewRegion = region;
    FLooker.SetRegion(region);
}
