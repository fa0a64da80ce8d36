#include "VXTextFile.h"

#include "VXFileNames.h"

#include "VXError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr char16_t ReplacementChar = 0xFFFD;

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

void TVXUtf8Count::Add(const char* data, qsizetype size) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
        int len = 0;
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
        }
        // The well-formed start of a broken sequence counts as one damaged part, as a decoder
        // marks it with one replacement character.
        int good = len == 0 ? 0 : 1;
        if (good == 1 && p + 1 < end && p[1] >= lo && p[1] <= hi) {
            good = 2;
            while (good < len && p + good < end && (p[good] & 0xC0) == 0x80)
                ++good;
        }
        if (len != 0 && good == len) {
            ++MultiByte;
        } else {
            if (Bad == 0) FirstBad = Scanned + (reinterpret_cast<const char*>(p) - data);
            ++Bad;
        }
        p += std::max(good, 1);
    }
    Scanned += size;
}

TVXTextDecoder::TVXTextDecoder(bool utf8) : FUtf8(utf8) {
    if (!utf8) {
        iconv_t cd = OpenCp932(false);
        if (cd != iconv_t(-1)) FIconv = cd;
    }
}

TVXTextDecoder::~TVXTextDecoder() {
    if (FIconv != nullptr) iconv_close(iconv_t(FIconv));
}

QString TVXTextDecoder::Decode(const char* data, qsizetype size) {
    if (FUtf8) return QString::fromUtf8(data, size);
    if (FIconv == nullptr) {
        // No converter at all: keep ASCII, mark the rest.
        QString s(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            s[i] = uchar(data[i]) < 0x80 ? QChar(uchar(data[i])) : QChar(ReplacementChar);
        return s;
    }
    QByteArray bad(2, '\0');
    const char16_t r = ReplacementChar;
    std::memcpy(bad.data(), &r, 2);
    iconv(iconv_t(FIconv), nullptr, nullptr, nullptr, nullptr);
    const QByteArray out = RunIconv(iconv_t(FIconv), data, size_t(size), bad,
                                    [](const char*, size_t) { return size_t(1); });
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size() / 2);
}

QString DecodeIniText(const QByteArray& bytes, qint64* damagedLine) {
    if (damagedLine != nullptr) *damagedLine = 0;
    const bool mark = bytes.startsWith("\xEF\xBB\xBF");
    const qsizetype skip = mark ? 3 : 0;
    TVXUtf8Count count;
    count.Add(bytes.constData() + skip, bytes.size() - skip);
    const bool utf8 = mark || count.ReadsAsUtf8();
    if (utf8 && count.Bad > 0 && damagedLine != nullptr)
        *damagedLine = VXLineOfOffset(bytes, skip + count.FirstBad);
    return TVXTextDecoder(utf8).Decode(bytes.constData() + skip, bytes.size() - skip);
}

qint64 VXLineOfOffset(const QByteArray& bytes, qint64 offset) {
    qint64 line = 1;
    const char* p = bytes.constData();
    offset = std::min<qint64>(offset, bytes.size());
    for (qint64 i = 0; i < offset; ++i)
        if (p[i] == '\n' || (p[i] == '\r' && (i + 1 >= bytes.size() || p[i + 1] != '\n'))) ++line;
    return line;
}

QByteArray EncodeIniText(const QString& text) {
    return text.toUtf8();
}

QString DecodeCp932(const QByteArray& bytes) {
    return TVXTextDecoder(false).Decode(bytes.constData(), bytes.size());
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

bool VXOpenRegularFile(QFile& file, const QString& path) {
    file.close();
    if (path.isEmpty() || path.contains(QChar(0))) return false;
#ifdef Q_OS_UNIX
    // Looked at first, so that a device is never even opened (opening some has effects). By the
    // name's own bytes: Qt's encoding of the name would lose bytes that are no UTF-8.
    const QByteArray name = VXEncodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    file.setFileName(path);
    // Opening a pipe for reading waits for a writer unless it is opened without blocking; what
    // was opened is checked, not the name, which may have been swapped since.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    if (!QFileInfo(path).isFile()) return false;
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
#endif
}

bool VXCommitSaveFile(QSaveFile& file) {
    const QString path = file.fileName();
    // Qt's flush inside commit() does not stop the rename when it fails, so the buffer is
    // flushed and every error looked at first.
    bool ok = file.isOpen() && file.error() == QFileDevice::NoError && file.flush() &&
              file.error() == QFileDevice::NoError;
#ifdef Q_OS_UNIX
    // commit() ignores a failed sync, which is where some file systems first see a full disk.
    if (ok && ::fdatasync(file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP) {
        const int code = errno;
        VXNoteWriteFailure(path, qt_error_string(code));
        file.cancelWriting();
        file.commit(); // removes the temporary file
        return false;
    }
#endif
    if (!ok) {
        VXNoteWriteFailure(path, file.errorString());
        if (file.isOpen()) {
            file.cancelWriting();
            file.commit();
        }
        return false;
    }
    if (!file.commit()) {
        VXNoteWriteFailure(path, file.errorString());
        return false;
    }
    VXNoteWriteFailure(path, QString());
    return true;
}

bool ReadFileBytes(const QString& path, QByteArray& bytes, qint64 maxBytes) {
    bytes.clear();
    maxBytes = std::max<qint64>(0, maxBytes);
    QFile f;
    if (!VXOpenRegularFile(f, path)) return false;
    // The size is only a hint: a growing file is read until its end, up to the cap.
    const qint64 hint = f.size();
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

struct TVXLineReader::TImpl {
    QFile File;
    QByteArray Buf;
    qsizetype Begin = 0, End = 0; // unread bytes of Buf
    bool Eof = false;
    QByteArray Line; // a line that crossed the buffer's end
};

TVXLineReader::TVXLineReader(qsizetype maxLineBytes)
    : F(std::make_unique<TImpl>()), FMaxLine(std::max<qsizetype>(maxLineBytes, 1)) {}

TVXLineReader::~TVXLineReader() = default;

bool TVXLineReader::Open(const QString& path, qint64 maxBytes) {
    FFailed = false;
    if (!VXOpenRegularFile(F->File, path)) return false;
    if (F->File.size() > maxBytes) {
        F->File.close();
        return false;
    }
    // A small file needs no more than itself (and a byte to see its end).
    F->Buf.resize(qsizetype(std::clamp<qint64>(F->File.size() + 1, 4096, 1 << 20)));
    return Rewind();
}

bool TVXLineReader::Rewind() {
    F->Begin = F->End = 0;
    F->Eof = false;
    FFailed = false;
    return F->File.isOpen() && F->File.seek(0);
}

bool TVXLineReader::Fill() {
    if (F->Eof) return false;
    const qint64 r = F->File.read(F->Buf.data(), F->Buf.size());
    F->Begin = 0;
    F->End = r > 0 ? qsizetype(r) : 0;
    if (r < 0) FFailed = true;
    if (r <= 0) F->Eof = true;
    return r > 0;
}

bool TVXLineReader::Next(QByteArrayView& line, bool& cut) {
    if (!NextWhole(line, cut)) return false;
    if (!cut) return true;
    // A cut inside a multi-byte sequence leaves its start out: the lead byte and the continuation
    // bytes after it, when fewer than it announces.
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const qsizetype n = line.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, n); ++back) {
        const unsigned char c = p[n - back];
        if ((c & 0xC0) == 0x80) continue;
        const qsizetype len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (len > back) line = line.first(n - back);
        break;
    }
    return true;
}

bool TVXLineReader::NextWhole(QByteArrayView& line, bool& cut) {
    cut = false;
    F->Line.clear();
    bool any = false; // a line was started (possibly empty, ended by its break)
    for (;;) {
        if (F->Begin == F->End && !Fill()) {
            if (FFailed) return false;
            line = F->Line;
            return any;
        }
        const char* p = F->Buf.constData();
        qsizetype i = F->Begin;
        while (i < F->End && p[i] != '\n' && p[i] != '\r')
            ++i;
        // Only the first FMaxLine bytes of a line are kept.
        const qsizetype room = FMaxLine - F->Line.size();
        const qsizetype take = std::min<qsizetype>(i - F->Begin, std::max<qsizetype>(room, 0));
        if (take < i - F->Begin) cut = true;
        any = true;
        if (i == F->End) {
            F->Line.append(p + F->Begin, take);
            F->Begin = F->End;
            continue;
        }
        // A line break: the line is whole. A CR at the buffer's end may be followed by LF.
        const bool cr = p[i] == '\r';
        if (F->Line.isEmpty())
            line = QByteArrayView(p + F->Begin, take);
        else
            line = (F->Line.append(p + F->Begin, take), QByteArrayView(F->Line));
        F->Begin = i + 1;
        if (cr) {
            if (F->Begin == F->End && !F->Eof) {
                // Keep the line while the next block is read.
                if (F->Line.isEmpty()) F->Line = line.toByteArray();
                line = F->Line;
                if (Fill() && F->Buf[F->Begin] == '\n') ++F->Begin;
                if (FFailed) return false;
            } else if (F->Begin < F->End && p[F->Begin] == '\n') {
                ++F->Begin;
            }
        }
        return true;
    }
}

void VXGiveBackFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return false;
    VXNoteWriteFailure(path, QString());
    // The rename would put a file in place of a pipe, a device or a folder.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) return false;
    // Written beside the target and renamed over it, so a failed write leaves the old file whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        VXNoteWriteFailure(path, f.errorString());
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        VXNoteWriteFailure(path, f.errorString());
        f.cancelWriting();
        f.commit(); // removes the temporary file
        return false;
    }
    return VXCommitSaveFile(f);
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
