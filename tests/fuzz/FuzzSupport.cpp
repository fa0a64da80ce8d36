/*
 * Hands the fuzzer's bytes to the code under test and aborts the process when a result breaks a
 * promise. VXFuzzDecode fills one memory file shared by all calls, runs the decoder on it and
 * checks the picture only after a reported success; VXFuzzWrite serves code that needs a path.
 */
#include "FuzzSupport.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int MemoryFile() {
    static const int fd = memfd_create("vxfuzz", 0);
    return fd;
}

} // namespace

bool VXFuzzOpen(QFile& file, const uint8_t* data, size_t size) {
    const int fd = MemoryFile();
    // Emptied first, or the tail of a longer earlier input would stay behind a shorter one.
    if (fd < 0 || ftruncate(fd, 0) != 0) return false;
    for (size_t done = 0; done < size;) {
        const ssize_t n = pwrite(fd, data + done, size - done, off_t(done));
        if (n <= 0) return false;
        done += size_t(n);
    }
    if (lseek(fd, 0, SEEK_SET) != 0) return false;
    // The descriptor must outlive the QFile, since later calls reuse it.
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
}

QString VXFuzzWrite(const char* name, const uint8_t* data, size_t size) {
    static const QString dir = [] {
        const QString d = QDir::tempPath() + QStringLiteral("/vxfuzz-%1").arg(getpid());
        QDir().mkpath(d);
        // Registered once, with the static folder name. The handler captures nothing, so it builds
        // the path again.
        std::atexit([] {
            QDir(QDir::tempPath() + QStringLiteral("/vxfuzz-%1").arg(getpid())).removeRecursively();
        });
        return d;
    }();
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        VXFuzzCheck(false, "cannot write the scratch file");
    return path;
}

void VXFuzzCheck(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

bool VXFuzzDecode(const uint8_t* data, size_t size, bool (*decode)(QFile&, TVXDecoded&),
                  TVXDecoded& out) {
    QFile file;
    if (!VXFuzzOpen(file, data, size)) return false;
    const bool ok = decode(file, out);
    // A refusal is a normal outcome for arbitrary bytes and is not checked.
    if (ok) {
        VXFuzzCheck(!out.Image.isNull(), "a decode succeeded without a picture");
        VXFuzzCheck(VXSizeAllowed(out.Image.width(), out.Image.height()),
                    "a decode succeeded with a picture over the size limits");
    }
    return ok;
}
