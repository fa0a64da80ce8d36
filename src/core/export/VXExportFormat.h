#pragma once
// Which file format an export writes: the output's extension decides, so that a ".jpg" never
// holds PNG bytes.
#include <QString>

#include <optional>

enum class TVXExportFormat { Png, Jpeg };

inline constexpr int VXDefaultJpegQuality = 90;

// .png, .jpg and .jpeg (any letter case); nothing for any other name.
std::optional<TVXExportFormat> VXExportFormatFor(const QString& path);
