// Names that are no UTF-8 (Shift-JIS from old archives): the lossless name codec, and real files
// and folders with such names through the folder reader, the file tests, the picture path and
// the error lines.
#include "FileUtilsW.h"
#include "TestSupport.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXFileDlgList.h"
#include "VXFileNames.h"
#include "VXPicFormats.h"
#include "VXPicture.h"
#include "VXTextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// "テスト.png" in Shift-JIS: 83 65 and 83 58 happen to be no UTF-8 at all.
const QByteArray SjisPicture("\x83\x65\x83\x58\x83\x67.png");
// "写真" in Shift-JIS: CA 90 happens to read as UTF-8 (U+0290), the bytes around it do not.
const QByteArray SjisFolder("\x8e\xca\x90\x5e");

TEST(NameCodec, ValidUtf8IsPlainTextBothWays) {
    struct TCase {
        QByteArray Bytes;
        QString Text;
    };
    const TCase cases[] = {
        {"", u""_qs},
        {"plain.png", u"plain.png"_qs},
        {"a longer name past eight bytes/in a folder.png",
         u"a longer name past eight bytes/in a folder.png"_qs},
        {"\xe5\x86\x99\xe7\x9c\x9f.png", u"写真.png"_qs},
        {"\xf0\x9f\x98\x80 four bytes", u"\U0001F600 four bytes"_qs},
        // A byte-order mark is a character of the name, at the start too.
        {"\xef\xbb\xbf\xef\xbb\xbfmark", u"\uFEFF\uFEFFmark"_qs},
        {"\xef\xbf\xbd a real replacement", u"\uFFFD a real replacement"_qs},
        {"\xed\x9f\xbf \xee\x80\x80 \xf4\x8f\xbf\xbf", u"\uD7FF \uE000 \U0010FFFF"_qs},
    };
    for (const TCase& c : cases) {
        const QString text = VXDecodeName(c.Bytes);
        EXPECT_EQ(text, c.Text) << c.Bytes.toHex().constData();
        EXPECT_FALSE(VXHasEscapedBytes(text)) << c.Bytes.toHex().constData();
        EXPECT_EQ(VXDisplayName(text), text) << c.Bytes.toHex().constData();
        EXPECT_EQ(VXEncodeName(text), c.Bytes) << c.Bytes.toHex().constData();
    }
    // After an escaped byte, a mark is still a character.
    const QByteArray afterBad("\xff\xef\xbb\xbfx");
    EXPECT_EQ(VXEncodeName(VXDecodeName(afterBad)), afterBad);
}

TEST(NameCodec, BytesThatAreNoUtf8ComeBackExactlyAndShowAsReplacements) {
    struct TCase {
        QByteArray Bytes;
        QString Shown;
    };
    const TCase cases[] = {
        {SjisPicture, u"\uFFFDe\uFFFDX\uFFFDg.png"_qs},
        {SjisFolder, u"\uFFFD\u0290^"_qs},
        {QByteArray("a\x80z"), u"a\uFFFDz"_qs},                 // a lone continuation byte
        {QByteArray("\xc0\x80"), u"\uFFFD\uFFFD"_qs},           // an overlong NUL
        {QByteArray("\xed\xa0\x80"), u"\uFFFD\uFFFD\uFFFD"_qs}, // a surrogate's own form
        {QByteArray("\xf4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD"_qs}, // past U+10FFFF
        {QByteArray("end\xe3\x81"), u"end\uFFFD\uFFFD"_qs},               // cut at the end
        {QByteArray("\xe3\x81"
                    "A"),
         u"\uFFFD\uFFFDA"_qs}, // cut before ASCII
        {QByteArray("12345678\xff"
                    "12345678"),
         u"12345678\uFFFD12345678"_qs},
    };
    for (const TCase& c : cases) {
        const QString text = VXDecodeName(c.Bytes);
        EXPECT_TRUE(VXHasEscapedBytes(text)) << c.Bytes.toHex().constData();
        EXPECT_EQ(VXEncodeName(text), c.Bytes) << c.Bytes.toHex().constData();
        EXPECT_EQ(VXDisplayName(text), c.Shown) << c.Bytes.toHex().constData();
    }
    // Text made elsewhere: a low surrogate that completes a pair is a character, not a byte.
    const QString pair = QString(QChar(0xD83D)) + QChar(0xDC80);
    EXPECT_FALSE(VXHasEscapedBytes(pair));
    EXPECT_EQ(VXEncodeName(pair), pair.toUtf8());
}

class RawNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Tmp.isValid());
        Root = IncludeTrailingPathDelimiterW(Tmp.path());
        Folder = Raw.MakeDir(Root, SjisFolder);
        Picture = Raw.MoveTo(MakePicture(Root, u"made.png"_qs, 5, 2, qRgb(0, 0, 255)), Folder,
                             SjisPicture);
        ASSERT_FALSE(Picture.isEmpty());
    }

    QTemporaryDir Tmp;
    TRawNames Raw; // after Tmp: its names go first
    QString Root, Folder, Picture;
};

TEST_F(RawNames, TheFolderReaderListsThemAndTheyNameTheirFiles) {
    TFDDirItems dirs;
    ASSERT_TRUE(ListSubDirs(Root, dirs));
    ASSERT_EQ(dirs.Count(), 1);
    EXPECT_EQ(dirs.Items(0)->Path, Folder);
    EXPECT_EQ(VXDisplayName(dirs.Items(0)->Path), Root + u"\uFFFD\u0290^/"_qs);
    EXPECT_TRUE(DirectoryExistsW(Folder));
    EXPECT_FALSE(FileExistsW(Folder));

    TFDFileItems files;
    ASSERT_TRUE(ListFiles(Folder, u"*.png"_qs, files));
    ASSERT_EQ(files.Count(), 1);
    const TFDFileItem& item = *files.Items(0);
    EXPECT_EQ(VXDisplayName(item.FileName), u"\uFFFDe\uFFFDX\uFFFDg.png"_qs);
    EXPECT_EQ(item.Ext, u".png"_qs);
    EXPECT_GT(item.Size, 0);
    EXPECT_EQ(Folder + item.FileName, Picture);
    EXPECT_TRUE(FileExistsW(Picture));
    EXPECT_FALSE(DirectoryExistsW(Picture));
}

TEST_F(RawNames, APictureDecodesThroughTheNormalPathAndErrorsShowReplacements) {
    TVXPicFailure why = TVXPicFailure::Broken;
    const TVXPicSourcePtr source = TVXPicture::Decode(Picture, &why);
    ASSERT_TRUE(source);
    EXPECT_EQ(why, TVXPicFailure::None);
    EXPECT_EQ(source->Image.size(), QSize(5, 2));
    EXPECT_EQ(VXProbePictureSize(Picture), QSize(5, 2));
    QByteArray bytes;
    EXPECT_TRUE(ReadFileBytes(Picture, bytes));
    EXPECT_TRUE(bytes.startsWith("\x89PNG"));
    EXPECT_EQ(VXReadFailReason(Picture), QString());

    // A broken picture under such a name: the line names it as it can be shown, and why.
    ASSERT_TRUE(WriteTestFile(Root + u"junk.png"_qs, "not a picture"));
    const QString junk = Raw.MoveTo(Root + u"junk.png"_qs, Folder, "\x83\x65.png");
    TVXPicture picture;
    EXPECT_FALSE(picture.LoadFromFile(junk));
    const QString shown = VXDisplayName(junk);
    EXPECT_EQ(TVXPicture::LoadError(junk), rsPictureLoadError.arg(shown) + rsBadPicture);
    EXPECT_FALSE(TVXPicture::LoadError(junk).contains(QChar(0xDC83)));
    EXPECT_EQ(VXNameNotTextError(junk), rsNameNotText.arg(shown));
    // A missing file below the folder: the folder is there, the file is not.
    EXPECT_EQ(VXReadError(Folder + u"gone.png"_qs),
              rsReadError.arg(VXDisplayName(Folder) + u"gone.png"_qs) + rsNoSuchFile);
}

} // namespace
