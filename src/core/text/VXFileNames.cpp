#include "VXFileNames.h"

#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr char16_t EscapeBase = 0xDC00;
constexpr char16_t EscapeFirst = 0xDC80;
constexpr char16_t EscapeLast = 0xDCFF;

// Length of the well-formed UTF-8 sequence at p (strictly: no overlong forms, no surrogates,
// nothing past U+10FFFF), 0 when the byte there starts none.
int SequenceLength(const uchar* p, const uchar* end) {
    const uchar b = p[0];
    if (b < 0x80) return 1;
    const auto cont = [&](int i, uchar lo = 0x80, uchar hi = 0xBF) {
        return p + i < end && p[i] >= lo && p[i] <= hi;
    };
    if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        const uchar lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const uchar lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

// Where the first byte that starts no well-formed sequence stands, or end.
const uchar* FirstBad(const uchar* p, const uchar* end) {
    while (p < end) {
        // Most names are ASCII: eight bytes at a time while no high bit is set.
        while (end - p >= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ull) break;
            p += 8;
        }
        if (p == end) break;
        const int n = SequenceLength(p, end);
        if (n == 0) return p;
        p += n;
    }
    return end;
}

// A low surrogate that stands for a byte: in the escape range and not the second half of a
// pair (decoding never puts a high surrogate before an escape, text from elsewhere may).
bool IsEscape(const QChar* s, qsizetype i) {
    const char16_t c = s[i].unicode();
    return c >= EscapeFirst && c <= EscapeLast && (i == 0 || !s[i - 1].isHighSurrogate());
}

// Well-formed UTF-8 to text. QString::fromUtf8 drops a byte-order mark at the start, which in a
// name is a character of its own.
QString FromUtf8Run(const char* p, qsizetype n) {
    QString out;
    while (n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
        out += QChar(0xFEFF);
        p += 3;
        n -= 3;
    }
    return out.isEmpty() ? QString::fromUtf8(p, n) : out + QString::fromUtf8(p, n);
}

} // namespace

QString VXDecodeName(QByteArrayView bytes) {
    const auto* begin = reinterpret_cast<const uchar*>(bytes.data());
    const auto* end = begin + bytes.size();
    const uchar* bad = FirstBad(begin, end);
    if (bad == end) return FromUtf8Run(bytes.data(), bytes.size());
    QString out;
    out.reserve(bytes.size());
    const uchar* p = begin;
    while (p < end) {
        out += FromUtf8Run(reinterpret_cast<const char*>(p), bad - p);
        if (bad == end) break;
        out += QChar(char16_t(EscapeBase + *bad));
        p = bad + 1;
        bad = FirstBad(p, end);
    }
    return out;
}

QByteArray VXEncodeName(const QString& name) {
    const QChar* s = name.constData();
    const qsizetype n = name.size();
    qsizetype i = 0;
    while (i < n && !IsEscape(s, i))
        ++i;
    if (i == n) return name.toUtf8();
    QByteArray out;
    out.reserve(n * 3);
    qsizetype start = 0;
    for (; i <= n; ++i) {
        if (i < n && !IsEscape(s, i)) continue;
        out += QStringView(s + start, i - start).toUtf8();
        if (i < n) out += char(s[i].unicode() - EscapeBase);
        start = i + 1;
    }
    return out;
}

bool VXHasEscapedBytes(const QString& name) {
    const QChar* s = name.constData();
    for (qsizetype i = 0; i < name.size(); ++i)
        if (IsEscape(s, i)) return true;
    return false;
}

QString VXDisplayName(const QString& name) {
    if (!VXHasEscapedBytes(name)) return name;
    QString out = name;
    QChar* s = out.data();
    for (qsizetype i = 0; i < out.size(); ++i)
        if (IsEscape(name.constData(), i)) s[i] = QChar::ReplacementCharacter;
    return out;
}

#ifdef Q_OS_UNIX
int VXStatName(const QString& path, struct stat* st) {
    if (path.isEmpty() || path.contains(QChar(0))) return -1;
    return ::stat(VXEncodeName(path).constData(), st);
}

int VXAccessName(const QString& path, int mode) {
    if (path.isEmpty() || path.contains(QChar(0))) return -1;
    return ::access(VXEncodeName(path).constData(), mode);
}
#endif
