#pragma once
// The picture formats the program knows: one row per format, read by every place that needs to
// know extensions, decoders or header sizes.
#include "VXPicTypes.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class QFile;
struct TVXDecoded;

struct TVXPicFormat {
    QString Name;      // "PNG"
    QStringList Exts;  // lower case, without the dot; the first is the usual one
    TVXPicKind Kind;   // what the decoder reports
    bool (*Decode)(QFile& file, TVXDecoded& out); // null: never decoded here
    QSize (*Probe)(QFile& file); // the size the header gives, invalid when unknown; may be null
    QString Caption;   // for file dialogs: "PNG"
    bool Listed;       // a picture file of the lists, searches and drops (icons are not)
};

// Every format, in the order of the lists (bmp, jpeg, gif, png, then the others).
const std::vector<TVXPicFormat>& VXPicFormats();
// The format of an extension, with or without its dot, in any case; null when none.
const TVXPicFormat* VXPicFormatOfExt(QString ext);
const TVXPicFormat* VXPicFormatOfPath(const QString& path);
// True exactly for the listed extensions: ".bmp", ".jpg", ".jpeg", ".gif" and ".png" (callers
// lower-case first).
bool IsPictureExt(const QString& ext);
// The width and height the file's header gives, its format chosen by the extension; invalid when
// unknown. Nothing is decoded.
QSize VXProbePictureSize(const QString& path);
// A file dialog filter for the listed formats: "画像ファイル|*.bmp;*.jpg;…".
QString VXPictureDialogFilter();
