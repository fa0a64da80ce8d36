#include "VXTextFile.h"

#include <QFile>
#include <QSaveFile>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

constexpr char16_t ReplacementChar = 0xFFFD;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int len;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (end - p < len) return false;
        if (p[1] < lo || p[1] > hi) return false;
        for (int i = 2; i < len; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += len;
    }
    return true;
}

const char* HostUtf16() {
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

iconv_t OpenCp932(bool toCp932) {
    for (const char* name : {"CP932", "SHIFT_JIS"}) {
        iconv_t cd = toCp932 ? iconv_open(name, HostUtf16()) : iconv_open(HostUtf16(), name);
        if (cd != iconv_t(-1)) return cd;
    }
    return iconv_t(-1);
}

struct TIconvCloser {
    iconv_t Cd;
    ~TIconvCloser() {
        if (Cd != iconv_t(-1)) iconv_close(Cd);
    }
};

// Runs iconv over the whole input. On a sequence it cannot convert it writes `bad` and skips
// `skip(in, left)` bytes, so that any input converts in one pass.
template <class Skip>
QByteArray RunIconv(iconv_t cd, const char* data, size_t size, const QByteArray& bad, Skip skip) {
    QByteArray out;
    out.resize(qsizetype(size) * 2 + 16);
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    auto ensure = [&](size_t need) {
        if (outLeft >= need) return;
        const qsizetype used = outPtr - out.data();
        out.resize(std::max<qsizetype>(out.size() * 2, used + qsizetype(need) + 16));
        outPtr = out.data() + used;
        outLeft = size_t(out.size() - used);
    };
    // The input goes in small windows: after a sequence it cannot convert, glibc redoes the
    // work of the whole call, so long calls would make many bad characters cost quadratic time.
    constexpr size_t Window = 256;
    while (inLeft > 0) {
        size_t chunk = std::min(inLeft, Window);
        const size_t chunkSize = chunk;
        const size_t r = iconv(cd, &in, &chunk, &outPtr, &outLeft);
        inLeft -= chunkSize - chunk;
        if (r != size_t(-1)) continue;
        if (errno == E2BIG) {
            ensure(outLeft + 64);
            continue;
        }
        // A sequence cut by the window's end: the next window starts with it.
        if (errno == EINVAL && chunk < inLeft && chunk < 8) continue;
        // EILSEQ, EINVAL at the very end or anything else: mark and step over it.
        ensure(size_t(bad.size()));
        std::copy(bad.begin(), bad.end(), outPtr);
        outPtr += bad.size();
        outLeft -= size_t(bad.size());
        const size_t n = std::min(inLeft, std::max<size_t>(1, skip(in, inLeft)));
        in += n;
        inLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    ensure(16);
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft); // flush any shift state
    out.resize(outPtr - out.data());
    return out;
}

QString DecodeUtf16(const char* data, qsizetype size, bool bigEndian) {
    const qsizetype units = size / 2;
    QString s(units + (size % 2), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(s.data());
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < units; ++i, p += 2)
        out[i] = bigEndian ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]);
    if (size % 2) out[units] = ReplacementChar;
    return s;
}

bool WriteText(const QString& path, const QByteArray& prefix, const QStringList& lines,
               bool utf16) {
    QByteArray bytes = prefix;
    if (utf16) {
        qsizetype total = 0;
        for (const QString& l : lines)
            total += (l.size() + 2) * 2;
        bytes.reserve(bytes.size() + total);
        auto put = [&](char16_t c) {
            bytes.append(char(c & 0xFF));
            bytes.append(char(c >> 8));
        };
        for (const QString& l : lines) {
            for (QChar c : l)
                put(c.unicode());
            put(u'\r');
            put(u'\n');
        }
    } else {
        QString text;
        qsizetype total = 0;
        for (const QString& l : lines)
            total += l.size() + 2;
        text.reserve(total);
        for (const QString& l : lines) {
            text += l;
            text += u"\r\n";
        }
        bytes += EncodeIniText(text);
    }
    return WriteFileBytes(path, bytes);
}

} // namespace

QString DecodeIniText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes);
    return DecodeCp932(bytes);
}

QByteArray EncodeIniText(const QString& text) {
    return text.toUtf8();
}

QString DecodeCp932(const QByteArray& bytes) {
    TIconvCloser cd{OpenCp932(false)};
    if (cd.Cd == iconv_t(-1)) {
        // No converter at all: keep ASCII, mark the rest.
        QString s(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            s[i] = uchar(bytes[i]) < 0x80 ? QChar(uchar(bytes[i])) : QChar(ReplacementChar);
        return s;
    }
    QByteArray bad(2, '\0');
    const char16_t r = ReplacementChar;
    std::memcpy(bad.data(), &r, 2);
    const QByteArray out = RunIconv(cd.Cd, bytes.constData(), size_t(bytes.size()), bad,
                                    [](const char*, size_t) { return size_t(1); });
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size() / 2);
}

QByteArray EncodeCp932(const QString& text) {
    TIconvCloser cd{OpenCp932(true)};
    if (cd.Cd == iconv_t(-1)) {
        QByteArray b(text.size(), '?');
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i].unicode() < 0x80) b[i] = char(text[i].unicode());
        return b;
    }
    // Step over a whole surrogate pair, so that one character gives one "?".
    auto skip = [](const char* in, size_t left) -> size_t {
        if (left >= 4) {
            char16_t a, b;
            std::memcpy(&a, in, 2);
            std::memcpy(&b, in + 2, 2);
            if (QChar::isHighSurrogate(a) && QChar::isLowSurrogate(b)) return 4;
        }
        return 2;
    };
    return RunIconv(cd.Cd, reinterpret_cast<const char*>(text.constData()), size_t(text.size()) * 2,
                    QByteArray("?"), skip);
}

QString DecodeBomText(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return DecodeUtf16(bytes.constData() + 2, bytes.size() - 2, false);
    if (bytes.startsWith("\xFE\xFF"))
        return DecodeUtf16(bytes.constData() + 2, bytes.size() - 2, true);
    return DecodeIniText(bytes); // handles the UTF-8 mark as well
}

QStringList SplitTextLines(const QString& text) {
    QStringList lines;
    const qsizetype n = text.size();
    const QChar* p = text.constData();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

bool ReadFileBytes(const QString& path, QByteArray& bytes, qint64 maxBytes) {
    bytes.clear();
    maxBytes = std::max<qint64>(0, maxBytes);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return false;
    // The size is only a hint: devices and growing files are read until their end, up to the cap.
    const qint64 hint = f.isSequential() ? 0 : f.size();
    if (hint > maxBytes) return false;
    bytes.reserve(hint + 1);
    bytes.resize(hint);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes) break;
            bytes.resize(std::min<qint64>(std::max<qint64>(got * 2, 64 * 1024), maxBytes + 1));
        }
        const qint64 r = f.read(bytes.data() + got, bytes.size() - got);
        if (r < 0) {
            bytes.clear();
            return false;
        }
        if (r == 0) break;
        got += r;
    }
    if (got > maxBytes) {
        bytes.clear();
        bytes.squeeze();
        return false;
    }
    bytes.resize(got);
    return true;
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return false;
    // Written beside the target and renamed over it, so a failed write leaves the old file whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        f.commit();
        return false;
    }
    return f.commit();
}

bool ReadIniTextLines(const QString& path, QStringList& lines) {
    lines.clear();
    QByteArray bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    lines = SplitTextLines(DecodeIniText(bytes));
    return true;
}

bool WriteIniTextLines(const QString& path, const QStringList& lines) {
    return WriteText(path, QByteArray(), lines, false);
}

bool ReadUtf16Lines(const QString& path, QStringList& lines) {
    lines.clear();
    QByteArray bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    lines = SplitTextLines(DecodeBomText(bytes));
    return true;
}

bool WriteUtf16Lines(const QString& path, const QStringList& lines) {
    return WriteText(path, QByteArray("\xFF\xFE", 2), lines, true);
}
