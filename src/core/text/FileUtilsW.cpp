#include "FileUtilsW.h"

#include "VXFileNames.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

bool IsDelim(QChar c, TVXPathStyle style) {
    return style == TVXPathStyle::Windows ? (c == u'\\' || c == u':') : c == u'/';
}

// 1-based position of the last character that is a delimiter (or a dot when asked), 0 if none.
// A NUL never matches.
qsizetype LastDelimiter(const QString& s, TVXPathStyle style, bool dot) {
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const QChar c = s[i];
        if (IsDelim(c, style) || (dot && c == u'.')) return i + 1;
    }
    return 0;
}

} // namespace

QChar PathDelimW(TVXPathStyle style) {
    return style == TVXPathStyle::Windows ? u'\\' : u'/';
}

// By the name's own bytes, so that names the system's encoding cannot represent are found too.
bool FileExistsW(const QString& path) {
    if (path.isEmpty() || path.contains(QChar(0))) return false;
#ifdef Q_OS_UNIX
    struct stat st {};
    return VXStatName(path, &st) == 0 && !S_ISDIR(st.st_mode);
#else
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
#endif
}

bool DirectoryExistsW(const QString& path) {
    if (path.isEmpty() || path.contains(QChar(0))) return false;
#ifdef Q_OS_UNIX
    struct stat st {};
    return VXStatName(path, &st) == 0 && S_ISDIR(st.st_mode);
#else
    return QFileInfo(path).isDir();
#endif
}

QString IncludeTrailingPathDelimiterW(const QString& s, TVXPathStyle style) {
    const QChar d = PathDelimW(style);
    return (!s.isEmpty() && s.back() == d) ? s : s + d;
}

QString ExcludeTrailingPathDelimiterW(const QString& s, TVXPathStyle style) {
    return (!s.isEmpty() && s.back() == PathDelimW(style)) ? s.left(s.size() - 1) : s;
}

// The delimiter stays with the folder: "C:\a\b.txt" has its last one at position 5, giving "C:\a\"
// here and "b.txt" from ExtractFileNameW.
QString ExtractFilePathW(const QString& s, TVXPathStyle style) {
    return s.left(LastDelimiter(s, style, false));
}

QString ExtractFileNameW(const QString& s, TVXPathStyle style) {
    return s.mid(LastDelimiter(s, style, false));
}

QString ExtractFileExtW(const QString& s, TVXPathStyle style) {
    // Dots and delimiters are searched together, so a dot in a folder name is no extension:
    // "a.b\c" stops at the backslash and gives an empty string.
    const qsizetype p = LastDelimiter(s, style, true);
    return (p > 0 && s[p - 1] == u'.') ? s.mid(p - 1) : QString();
}

QString ExtractFileDriveW(const QString& s, TVXPathStyle style) {
    const QChar d = PathDelimW(style);
    if (style == TVXPathStyle::Windows && s.size() >= 2 && s[1] == u':') return s.left(2);
    if (s.size() >= 2 && s[0] == d && s[1] == d) {
        // 1-based position walk over "\\server\share\...", stopping before the third "\".
        qsizetype pos = 3;
        int count = 0;
        while (pos < s.size() && count < 2) {
            if (s[pos - 1] == d) ++count;
            if (count < 2) ++pos;
        }
        if (pos <= s.size() && s[pos - 1] == d) --pos;
        return s.left(pos);
    }
    return QString();
}

QString ExpandFileNameW(const QString& s) {
    if (s.isEmpty()) return QDir::toNativeSeparators(QDir::currentPath());
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(s)));
}

bool IsProjectPath(const QString& path, TVXPathStyle style) {
    return ExtractFileExtW(path, style).toLower() == u".kvt";
}
