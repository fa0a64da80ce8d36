#include "VXPicItems.h"

#include "FileUtilsW.h"
#include "VXError.h"
#include "VXFileNames.h"

#include <atomic>
#include <memory>

TVXItemId VXNextItemId() {
    // Shared by items and frames of every session, so an id names one object of the whole run.
    static std::atomic<TVXItemId> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------- TVXItem

void TVXItem::SetPath(const QString& path) {
    Path = path;
    FileName = ExtractFileNameW(path);
    Dir = ExtractFilePathW(path);
}

void TVXItem::SetVisible(bool value) {
    Visible = value;
    if (value)
        LoadPicture();
    else
        Picture.Release();
}

void TVXItem::LoadPicture() {
    Pending = false; // a read here ends any wait for the workers' one
    if (!FileExistsW(Path)) return;
    TVXPicSourcePtr source = TVXPicture::Decode(Path);
    if (!source || !ApplyPicture(std::move(source))) FailPicture();
}

bool TVXItem::ApplyPicture(TVXPicSourcePtr source) {
    const bool keepTrans = Loaded || KeepTrans;
    const bool keepColor = Loaded || KeepTrColor;
    Picture.Assign(std::move(source));
    PicKind = Picture.Kind();
    if (PicKind != pkNone) {
        OrgTrColor = Picture.TransparentColor();
        if (!keepTrans) Trans = Picture.Transparent();
        if (!keepColor) TrColor = Picture.TransparentColor();
        SetTrans(Trans);
        SetTrColor(TrColor);
    }
    Width = Picture.Width();
    Height = Picture.Height();
    Loaded = true;
    Pending = false;
    KeepTrans = KeepTrColor = false;
    // Built here, once, rather than at the first paint; null when memory ran out.
    return !Picture.Drawable().isNull();
}

void TVXItem::FailPicture() {
    PicKind = pkNone;
    Picture.Release();
    Loaded = false;
    Pending = false;
    if (!KeepTrans) Trans = false;
    if (!KeepTrColor) TrColor = 0;
    Visible = false;
    Width = 0;
    Height = 0;
}

void TVXItem::SetTrans(bool value) {
    Trans = value;
    KeepTrans |= Pending; // set while the first read is under way: the read keeps it
    if (PicKind >= pkBitmap && PicKind <= pkPng && !Picture.IsEmpty())
        Picture.SetTransparent(value);
}

void TVXItem::SetTrColor(TVXColor color) {
    TrColor = color;
    KeepTrColor |= Pending;
    if ((PicKind == pkBitmap || PicKind == pkGif || PicKind == pkPng) && !Picture.IsEmpty())
        Picture.SetTransparentColor(color);
}

void TVXItem::Assign(const TVXItem& source) {
    if (&source == this) return;
    FileName = source.FileName;
    Path = source.Path;
    Dir = source.Dir;
    NameAsRead = source.NameAsRead;
    Visible = source.Visible;
    Trans = source.Trans;
    TrColor = source.TrColor;
    OrgTrColor = source.OrgTrColor;
    PosX = source.PosX;
    PosY = source.PosY;
    Width = source.Width;
    Height = source.Height;
    Picture = source.Picture; // QImage copies detach on write, so the copy is independent
    PicKind = source.PicKind;
    Loaded = source.Loaded;
    Pending = source.Pending;
    KeepTrans = source.KeepTrans;
    KeepTrColor = source.KeepTrColor;
    Memo1 = source.Memo1;
    Memo2 = source.Memo2;
    Memo3 = source.Memo3;
}

void TVXItem::DrawTo(QPainter& canvas) const {
    if (!Picture.IsEmpty()) Picture.DrawTo(canvas, PosX, PosY);
}

// ---------------------------------------------------------------------------- TVXFrames

TVXList* TVXFrames::AddFrame(qsizetype index) {
    // The new frame's name is still empty while the name is worked out, so it can be worked out
    // first: a failure then leaves the set as it was.
    auto frame = std::make_unique<TVXList>();
    frame->Name = NewFrameName();
    frame->Visible = true;
    TVXList* const result = frame.get();
    if (index < 0 || index > Count() - 1)
        Add(std::move(frame));
    else
        Insert(index + 1, std::move(frame));
    return result;
}

QString TVXFrames::NewFrameName() const {
    for (qint64 n = 1;; ++n) {
        const QString name = QStringLiteral("Frame") + QString::number(n);
        if (IndexOfName(name) < 0) return name;
    }
}

qsizetype TVXFrames::IndexOfName(const QString& name) const {
    for (qsizetype i = 0; i < Count(); ++i)
        if (At(i)->Name == name) return i;
    return -1;
}

// ---------------------------------------------------------------------------- AddPictureItem

qsizetype AddPictureItem(TVXList* frame, const QString& path) {
    // Every failure, the file test included, is only the result -1.
    try {
        // A project stores its paths as text: a name with escaped bytes cannot be held.
        if (frame == nullptr || VXHasEscapedBytes(path) || !FileExistsW(path)) return -1;
        auto item = std::make_unique<TVXItem>();
        item->SetPath(path);
        item->Visible = false;
        return frame->Add(std::move(item));
    } catch (...) {
        return -1;
    }
}
