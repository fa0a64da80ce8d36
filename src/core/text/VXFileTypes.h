#pragma once
// The picture file types the program knows: one row per type, read by every place that needs to
// know extensions, from the file search up to the picture layer, which adds the decoders.
#include <QString>
#include <QStringList>

#include <vector>

struct TVXFileType {
    QString Name;     // "PNG"
    QStringList Exts; // lower case, without the dot; the first is the usual one
    QString Caption;  // for file dialogs: "PNG"
    bool Listed;      // a picture file of the lists, searches and drops (icons are not)
};

// Every type, in the order of the lists (bmp, jpeg, gif, png, then the others).
const std::vector<TVXFileType>& VXFileTypes();
// The type of an extension, with or without its dot, in any case; null when none.
const TVXFileType* VXFileTypeOfExt(QString ext);
// The type of a path's extension; null when the last part of the path has none or it is unknown.
const TVXFileType* VXFileTypeOfPath(const QString& path);
// The extensions of the listed types in table order, without the dot: "bmp", "jpg", "jpeg",
// "gif", "png" (the find dialog's types 1 to 5).
const QStringList& VXListedPictureExts();
// True exactly for the listed extensions: ".bmp", ".jpg", ".jpeg", ".gif" and ".png" (callers
// lower-case first).
bool IsPictureExt(const QString& ext);
// A file dialog filter for the listed types: "画像ファイル|*.bmp;*.jpg;…".
QString VXPictureDialogFilter();
