/*
 * Maps picture extensions and paths to rows of one static table, from whose Listed rows the
 * picture extension test and the dialog filter are also built, so returned pointers and references
 * stay valid while the program runs normally.
 */
#include "VXFileTypes.h"

#include <algorithm>

const std::vector<TVXFileType>& VXFileTypes() {
    // Metafiles (.wmf, .emf) are known by name, so that a project's item shows what it is,
    // though nothing here decodes them.
    static const std::vector<TVXFileType> types = {
        {"BMP", {"bmp"}, "Bitmap", true},
        {"JPEG", {"jpg", "jpeg"}, "JPEG", true},
        {"GIF", {"gif"}, "GIF", true},
        {"PNG", {"png"}, "PNG", true},
        {"ICO", {"ico"}, "Icon", false},
        {"WMF", {"wmf"}, "Windows Metafile", false},
        {"EMF", {"emf"}, "Enhanced Metafile", false},
    };
    return types;
}

const TVXFileType* VXFileTypeOfExt(QString ext) {
    if (ext.startsWith(u'.')) ext.remove(0, 1);
    ext = ext.toLower();
    for (const TVXFileType& t : VXFileTypes())
        if (t.Exts.contains(ext)) return &t;
    return nullptr;
}

const TVXFileType* VXFileTypeOfPath(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype sep = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    // A dot before the last separator belongs to a folder: in "a.b/c" dot is 1 and sep is 3, so
    // the path has no type.
    if (dot < 0 || dot < sep) return nullptr;
    return VXFileTypeOfExt(path.mid(dot + 1));
}

const QStringList& VXListedPictureExts() {
    static const QStringList exts = [] {
        QStringList list;
        for (const TVXFileType& t : VXFileTypes())
            if (t.Listed) list << t.Exts;
        return list;
    }();
    return exts;
}

bool IsPictureExt(const QString& ext) {
    // The dot test comes first because it also rejects an empty text, on which sliced(1) would be
    // out of range. The comparison is case-sensitive, so ".BMP" gives false.
    return ext.startsWith(u'.') && VXListedPictureExts().contains(QStringView(ext).sliced(1));
}

QString VXPictureDialogFilter() {
    QStringList masks;
    for (const QString& e : VXListedPictureExts())
        masks << QStringLiteral("*.") + e;
    return QStringLiteral("画像ファイル|") + masks.join(u';');
}
