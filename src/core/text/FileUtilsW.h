#pragma once
// Path helpers on wide strings. The string functions are written once over a path style:
// Windows ("\" separates folders, ":" ends a drive) or POSIX ("/" only, no drives).
#include <QString>

enum class TVXPathStyle { Windows, Posix };

#ifdef Q_OS_WIN
inline constexpr TVXPathStyle NativePathStyle = TVXPathStyle::Windows;
#else
inline constexpr TVXPathStyle NativePathStyle = TVXPathStyle::Posix;
#endif

// The folder separator of a style.
QChar PathDelimW(TVXPathStyle style = NativePathStyle);

bool FileExistsW(const QString& path);
bool DirectoryExistsW(const QString& path);
QString IncludeTrailingPathDelimiterW(const QString& s, TVXPathStyle style = NativePathStyle);
QString ExcludeTrailingPathDelimiterW(const QString& s, TVXPathStyle style = NativePathStyle);
QString ExtractFilePathW(const QString& s, TVXPathStyle style = NativePathStyle);
QString ExtractFileNameW(const QString& s, TVXPathStyle style = NativePathStyle);
QString ExtractFileExtW(const QString& s, TVXPathStyle style = NativePathStyle);
QString ExtractFileDriveW(const QString& s, TVXPathStyle style = NativePathStyle);
QString ExpandFileNameW(const QString& s);

// True when the path's extension, lower-cased, is ".kvt" (a project file).
bool IsProjectPath(const QString& path, TVXPathStyle style = NativePathStyle);
