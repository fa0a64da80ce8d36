#include "VXPicItems.h"

#include "FileUtilsW.h"
#include "VXError.h"

#include <algorithm>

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
    if (!FileExistsW(Path))
        return;
    if (!Picture.LoadFromFile(Path)) {
        PicKind = pkNone;
        Picture.Release();
        Loaded = false;
        Trans = false;
        TrColor = 0;
        Visible = false;
        Width = 0;
        Height = 0;
        return;
    }
    PicKind = Picture.Kind();
    if (PicKind != pkNone) {
        Trans = Picture.Transparent();
        TrColor = Picture.TransparentColor();
        OrgTrColor = TrColor;
    }
    Width = Picture.Width();
    Height = Picture.Height();
    Loaded = true;
}

void TVXItem::SetTrans(bool value) {
    Trans = value;
    if (PicKind >= pkBitmap && PicKind <= pkPng && !Picture.IsEmpty())
        Picture.SetTransparent(value);
}

void TVXItem::SetTrColor(TVXColor color) {
    TrColor = color;
    if ((PicKind == pkBitmap || PicKind == pkGif || PicKind == pkPng) && !Picture.IsEmpty())
        Picture.SetTransparentColor(color);
}

void TVXItem::Assign(const TVXItem& source) {
    if (&source == this)
        return;
    FileName = source.FileName;
    Path = source.Path;
    Dir = source.Dir;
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
    Memo1 = source.Memo1;
    Memo2 = source.Memo2;
    Memo3 = source.Memo3;
}

void TVXItem::DrawTo(QPainter& canvas) const {
    if (!Picture.IsEmpty())
        Picture.DrawTo(canvas, PosX, PosY);
}

// ---------------------------------------------------------------------------- TVXList

TVXList::~TVXList() { ClearItems(); }

TVXItem* TVXList::Items(qsizetype index) const {
    if (index < 0 || index >= Count())
        RaiseListIndexError(index);
    return FItems[size_t(index)];
}

qsizetype TVXList::IndexOf(const TVXItem* item) const {
    const auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : qsizetype(it - FItems.begin());
}

qsizetype TVXList::Add(TVXItem* item) {
    FItems.push_back(item);
    return Count() - 1;
}

void TVXList::Insert(qsizetype index, TVXItem* item) {
    if (index < 0 || index > Count())
        RaiseListIndexError(index);
    FItems.insert(FItems.begin() + index, item);
}

TVXItem* TVXList::Extract(qsizetype index) {
    TVXItem* item = Items(index);
    FItems.erase(FItems.begin() + index);
    return item;
}

void TVXList::Move(qsizetype from, qsizetype to) {
    Items(from);
    Items(to); // both checked before anything moves
    TVXItem* item = FItems[size_t(from)];
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, item);
}

void TVXList::ClearItems() {
    while (!FItems.empty()) {
        delete FItems.back();
        FItems.pop_back();
    }
}

void TVXList::DeleteItem(qsizetype index) {
    if (index < 0 || index >= Count())
        return;
    delete FItems[size_t(index)];
    FItems.erase(FItems.begin() + index);
}

// ---------------------------------------------------------------------------- TVXFrames

TVXFrames::~TVXFrames() { Clear(); }

TVXList* TVXFrames::Frames(qsizetype index) const {
    if (index < 0 || index >= Count())
        RaiseListIndexError(index);
    return FFrames[size_t(index)];
}

qsizetype TVXFrames::IndexOf(const TVXList* frame) const {
    const auto it = std::find(FFrames.begin(), FFrames.end(), frame);
    return it == FFrames.end() ? -1 : qsizetype(it - FFrames.begin());
}

TVXList* TVXFrames::AddFrame(qsizetype index) {
    auto* frame = new TVXList;
    if (index < 0 || index > Count() - 1)
        FFrames.push_back(frame);
    else
        FFrames.insert(FFrames.begin() + index + 1, frame);
    frame->Name = NewFrameName();
    frame->Visible = true;
    return frame;
}

QString TVXFrames::NewFrameName() const {
    for (qint64 n = 1;; ++n) {
        const QString name = QStringLiteral("Frame") + QString::number(n);
        if (IndexOfName(name) < 0)
            return name;
    }
}

qsizetype TVXFrames::IndexOfName(const QString& name) const {
    for (size_t i = 0; i < FFrames.size(); ++i)
        if (FFrames[i]->Name == name)
            return qsizetype(i);
    return -1;
}

void TVXFrames::DeleteFrame(qsizetype index) {
    if (index < 0 || index >= Count())
        return;
    delete FFrames[size_t(index)];
    FFrames.erase(FFrames.begin() + index);
}

void TVXFrames::Clear() {
    while (!FFrames.empty()) {
        delete FFrames.back();
        FFrames.pop_back();
    }
}

qsizetype TVXFrames::Add(TVXList* frame) {
    FFrames.push_back(frame);
    return Count() - 1;
}

TVXList* TVXFrames::Extract(qsizetype index) {
    TVXList* frame = Frames(index);
    FFrames.erase(FFrames.begin() + index);
    return frame;
}

void TVXFrames::Move(qsizetype from, qsizetype to) {
    Frames(from);
    Frames(to); // both checked before anything moves
    TVXList* frame = FFrames[size_t(from)];
    FFrames.erase(FFrames.begin() + from);
    FFrames.insert(FFrames.begin() + to, frame);
}

// ---------------------------------------------------------------------------- AddPictureItem

qsizetype AddPictureItem(TVXList* frame, const QString& path) {
    if (frame == nullptr || !FileExistsW(path))
        return -1;
    try {
        auto* item = new TVXItem;
        item->SetPath(path);
        item->Visible = false;
        return frame->Add(item);
    } catch (...) {
        return -1;
    }
}
