// Every input that ever crashed, hung or over-allocated a reader (tests/fuzz/regress/READER/)
// replayed through that reader: each must end cleanly, with a failure or a picture within the
// limits. The folder names the reader; file names and extensions are free.
#include "VXError.h"
#include "VXIniFile.h"
#include "VXPicFormats.h"
#include "VXPicItems.h"
#include "VXPicture.h"
#include "VXPngFast.h"
#include "VXProject.h"
#include "VXTextFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>

namespace {

constexpr bool VXUnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// A picture loaded as the picture layer loads a file of the folder's extension.
void ReplayPicture(const QString& file, const QString& kind, const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("replay.") + kind);
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(file, path));
    TVXPicture picture;
    if (picture.LoadFromFile(path)) {
        EXPECT_TRUE(TVXPicture::SizeAllowed(picture.Width(), picture.Height()));
        EXPECT_FALSE(picture.Drawable().isNull());
    }
}

// PNG files also through each decoder of their own: the fast path (also for the premultiplied
// picture alone) and libpng. What the fast path accepts, libpng accepts too.
void ReplayPng(const QString& file, const QTemporaryDir& dir) {
    bool accepted[2] = {};
    int i = 0;
    for (auto* decode : {&VXDecodePngFast, &VXDecodePngLib}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        TVXDecoded d;
        accepted[i] = decode(f, d);
        if (accepted[i++]) {
            EXPECT_TRUE(VXSizeAllowed(d.Image.width(), d.Image.height()));
        }
    }
    EXPECT_TRUE(!accepted[0] || accepted[1]) << "the fast path takes what libpng refuses";
    {
        // Asked for the premultiplied picture alone, the fast path answers alike.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        TVXDecoded alone;
        alone.PremultipliedOnly = true;
        EXPECT_EQ(VXDecodePngFast(f, alone), accepted[0]);
    }
    ReplayPicture(file, QStringLiteral("png"), dir);
}

// Read as a project, then saved again.
void ReplayProject(const QString& file, const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("replay.kvt"));
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(file, path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TVXFrames frames;
    try {
        ReadProjectFile(frames, path);
        WriteProjectFile(frames, path);
    } catch (const EVXError&) {
        // a clean failure
    }
}

void ReplayIni(const QString& file) {
    TVXIniFile ini;
    ini.LoadFromFile(file);
    const QString text = ini.ToText();
    TVXIniFile again;
    again.LoadFromText(text);
    EXPECT_EQ(again.ToText(), text);
}

void ReplayText(const QString& file) {
    QByteArray bytes;
    ASSERT_TRUE(ReadFileBytes(file, bytes));
    SplitTextLines(DecodeBomText(bytes));
    SplitTextLines(DecodeIniText(bytes));
    DecodeCp932(bytes);
    QStringList lines;
    ReadUtf16Lines(file, lines);
}

TEST(Regress, EveryKeptInputEndsCleanly) {
    const QDir root(QStringLiteral(VX_REGRESS_DIR));
    ASSERT_TRUE(root.exists()) << VX_REGRESS_DIR;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::map<QString, std::function<void(const QString&)>> readers = {
        {"png", [&](const QString& f) { ReplayPng(f, dir); }},
        {"gif", [&](const QString& f) { ReplayPicture(f, QStringLiteral("gif"), dir); }},
        {"jpeg", [&](const QString& f) { ReplayPicture(f, QStringLiteral("jpg"), dir); }},
        {"bmp", [&](const QString& f) { ReplayPicture(f, QStringLiteral("bmp"), dir); }},
        {"ico", [&](const QString& f) { ReplayPicture(f, QStringLiteral("ico"), dir); }},
        {"project", [&](const QString& f) { ReplayProject(f, dir); }},
        {"ini", ReplayIni},
        {"text", ReplayText},
    };
    int replayed = 0;
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = root.relativeFilePath(file);
        if (!relative.contains(u'/')) continue; // the README
        const QString reader = relative.section(u'/', 0, 0);
        SCOPED_TRACE(relative.toStdString());
        const auto found = readers.find(reader);
        if (found == readers.end()) {
            ADD_FAILURE() << "no reader for the folder " << reader.toStdString();
            continue;
        }
        found->second(file);
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

// The files found so far, each with the outcome that libpng gives it too.
TEST(Regress, PngFindingsAreRefusedAndTextIsSkipped) {
    const QDir png(QStringLiteral(VX_REGRESS_DIR "/png"));
    for (const char* name :
         {"png-adler-mismatch.png", "png-itxt-declares-1gib.png", "png-itxt-declares-2gib.png",
          "png-itxt-slow.png", "png-splt-slow.png"}) {
        SCOPED_TRACE(name);
        TVXPicture picture;
        EXPECT_FALSE(picture.LoadFromFile(png.filePath(QString::fromLatin1(name))));
    }
    // Compressed text that unpacks to 60 MiB is never unpacked; the picture itself is fine.
    TVXPicture picture;
    ASSERT_TRUE(picture.LoadFromFile(png.filePath(QStringLiteral("png-ztxt-unpacks-60mib.png"))));
    EXPECT_EQ(picture.Width(), 1);
}

// A progressive JPEG of 2.8 KB that declares 16384 x 16384 pixels in full colour: libjpeg would
// hold 1.5 GB of coefficients (and the picture 1 GB more); its memory cap refuses it first.
TEST(Regress, HugeProgressiveJpegIsRefusedWithinBoundedMemory) {
    // The peak can only grow: what it grows by bounds what the load took.
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    TVXPicture picture;
    EXPECT_FALSE(picture.LoadFromFile(
        QStringLiteral(VX_REGRESS_DIR "/jpeg/jpeg-progressive-declares-16384.jpg")));
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 512L * 1024) << "KiB more at the peak";
}

// Files of a few hundred bytes that declare 16384 x 16384 pixels cost what they hold: the GIF is
// its one pixel, the JPEGs are refused (one stops at its header, the arithmetic-coded one once
// its rows pass its data, the one padded to hold enough bits as well).
TEST(Regress, TinyFilesDeclaringHugePicturesStaySmall) {
    const QString dir = QStringLiteral(VX_REGRESS_DIR);
    QByteArray padded;
    {
        QFile f(dir + "/jpeg/jpeg-baseline-declares-16384.jpg");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        padded = f.readAll();
        // Comment segments enough for one bit per block: 512 KiB, none of it scan data.
        QByteArray segment("\xff\xfe\xff\xff", 4);
        segment.append(QByteArray(65533, ' '));
        for (int i = 0; i < 9; ++i)
            padded.insert(2, segment);
    }
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString paddedPath = tmp.filePath(QStringLiteral("padded.jpg"));
    {
        QFile f(paddedPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(padded), padded.size());
    }
    struct Case {
        QString Path;
        QSize Probed; // invalid: refused from the header
        QSize Loaded; // invalid: refused
    };
    const Case cases[] = {
        {dir + "/gif/gif-screen-16384-one-pixel.gif", QSize(1, 1), QSize(1, 1)},
        {dir + "/jpeg/jpeg-baseline-declares-16384.jpg", QSize(), QSize()},
        {dir + "/jpeg/jpeg-arithmetic-declares-16384.jpg", QSize(16384, 16384), QSize()},
        {paddedPath, QSize(16384, 16384), QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        EXPECT_EQ(VXProbePictureSize(c.Path), c.Probed);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        TVXPicture picture;
        EXPECT_EQ(picture.LoadFromFile(c.Path), c.Loaded.isValid());
        EXPECT_EQ(QSize(picture.Width(), picture.Height()),
                  c.Loaded.isValid() ? c.Loaded : QSize(0, 0));
        getrusage(RUSAGE_SELF, &after);
        // AddressSanitizer marks every allocation in its shadow memory, which costs an eighth of
        // the reserved size in resident pages: the peak says nothing there.
        if (!VXUnderAddressSanitizer()) {
            EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32L * 1024) << "KiB more at the peak";
        }
    }
}

} // namespace
