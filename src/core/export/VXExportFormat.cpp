/*
 * Maps a path to its format by the last suffix alone: "a.png.JPG" gives "jpg", so Jpeg.
 */
#include "VXExportFormat.h"

#include <QFileInfo>

std::optional<TVXExportFormat> VXExportFormatFor(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("png")) return TVXExportFormat::Png;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return TVXExportFormat::Jpeg;
    return std::nullopt;
}
