#pragma once
// The picture formats the program decodes: the file types of VXFileTypes (their names and
// extensions), each with its decoder and header probe.
#include "VXFileTypes.h"
#include "VXPicTypes.h"

#include <QSize>

#include <vector>

class QFile;
struct TVXDecoded;

struct TVXPicFormat {
    const TVXFileType* Type;                      // its name, extensions and caption
    TVXPicKind Kind;                              // what the decoder reports
    bool (*Decode)(QFile& file, TVXDecoded& out); // null: never decoded here
    QSize (*Probe)(QFile& file); // the size the header gives, invalid when unknown; may be null
};

// One format for every file type, in the order of VXFileTypes.
const std::vector<TVXPicFormat>& VXPicFormats();
// The format of an extension, with or without its dot, in any case; null when none.
const TVXPicFormat* VXPicFormatOfExt(const QString& ext);
const TVXPicFormat* VXPicFormatOfPath(const QString& path);
// The width and height the file's header gives, its format chosen by the extension; invalid when
// unknown. Nothing is decoded.
QSize VXProbePictureSize(const QString& path);
