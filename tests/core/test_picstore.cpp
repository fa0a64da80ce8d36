// The picture store and what the session builds on it: shared pictures, reads on workers, files
// watched on disk, transparency kept on every read after the first, the memory budget, pictures
// found again after a move and relinked below a folder.
#include "TestSupport.h"
#include "VXConst.h"
#include "VXExport.h"
#include "VXPicBudget.h"
#include "VXPicFormats.h"
#include "VXPreviewState.h"
#include "VXProject.h"
#include "VXRelocate.h"
#include "VXSession.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <thread>

namespace {

constexpr QRgb Magenta = qRgb(255, 0, 255);

// A bitmap whose bottom-left pixel (its colour key) is magenta and the rest of one colour.
QString KeyedBitmap(const QString& dir, const QString& name, QRgb colour, int w = 4, int h = 3) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    // Row h - 1 is the bottom one. At the default height of 3 that is pixel 0, 2, the one that
    // tests look at to see whether the key dropped out.
    image.setPixel(0, h - 1, Magenta);
    return SavePicture(dir, name, image);
}

// Writes a one-frame project whose items are all visible, so that opening it asks for their
// pictures. Names go in as given, relative or not. Sections count from 1 while Item() below counts
// from 0. The path comes back so that the call can stand inside OpenProject.
QString Project(const QString& path, const QStringList& names, bool trans = false) {
    QString body = QStringLiteral("[KVT]\r\nFrameCount=1\r\nItemCount=%1\r\n").arg(names.size());
    for (int i = 0; i < names.size(); ++i)
        body += QStringLiteral("[Item_%1]\r\nName=\"%2\"\r\nVisible=1\r\nFrame=0\r\nTrans=%3\r\n")
                    .arg(i + 1)
                    .arg(names[i])
                    .arg(trans ? 1 : 0);
    WriteTestFile(path, body.toUtf8());
    return path;
}

// Kind decides which class the entry is cast to, so the two must agree. A line of another kind
// gives an empty text, which then fails the comparison in the test.
QString LineText(const TVXSession& s, int line) {
    const TVXInfoItem* e = s.Infos().LineAt(line);
    if (e->Kind == ikMessage) return static_cast<const TVXInfoMessage*>(e)->Text;
    if (e->Kind == ikError) return static_cast<const TVXInfoError*>(e)->Text;
    return QString();
}

TVXItem* Item(TVXSession& s, int i) {
    return s.Frames().Frames(0)->Items(i);
}

// What the store tells, kept without holding its pictures (a QSignalSpy would hold them).
struct TToldLog {
    QStringList Ready, Failed;
    // The slots take just the path and leave the picture argument out, so nothing here prolongs a
    // picture's life. They keep a pointer to this log, which therefore must stay where it was
    // built and outlive whatever the store emits.
    explicit TToldLog(TVXPictureStore& store) {
        QObject::connect(&store, &TVXPictureStore::Ready, &store,
                         [this](const QString& path) { Ready << path; });
        QObject::connect(&store, &TVXPictureStore::Failed, &store,
                         [this](const QString& path) { Failed << path; });
    }
};

// Runs the event loop while it waits, up to ten seconds, because results of workers and news about
// files arrive as events. It returns false on timeout, hence the ASSERT_TRUE around its calls.
bool Settles(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 10000);
}

// Tests give successive versions of a file different widths, so the width of a loaded picture
// tells which version was read.
QByteArray PngBytes(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Rewrites the file's own bytes, as a program that saves in place does.
bool WriteInPlace(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Truncating keeps the inode, unlike a replacement by rename. A failed step stops the chain
    // and gives false.
    return file.open(QIODevice::ReadWrite | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

ino_t InodeOf(const QString& path) {
    struct stat st {};
    // Gives 0 when the file cannot be examined.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

bool RenameOver(const QString& from, const QString& to) {
    // std::rename replaces an existing target in one step on POSIX systems, where QFile::rename
    // would refuse to.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

TEST(PicFormats, TableKnowsExtensionsDecodersAndHeaderSizes) {
    // The lookup by path ignores case, unlike IsPictureExt. A known type may lack a decoder, as
    // .emf does, and a dot in a folder name does not make an extension.
    EXPECT_EQ(VXPicFormatOfPath("a/b.JPEG")->Kind, pkJpeg);
    EXPECT_EQ(VXPicFormatOfPath("x.emf")->Decode, nullptr);
    EXPECT_EQ(VXPicFormatOfPath("a.png/b"), nullptr);
    EXPECT_TRUE(IsPictureExt(".gif"));
    EXPECT_FALSE(IsPictureExt(".ico")); // decoded, but not a picture file of the lists
    EXPECT_EQ(VXPictureDialogFilter(),
              QStringLiteral("画像ファイル|*.bmp;*.jpg;*.jpeg;*.gif;*.png"));
    // The decoders stand on the file types, one for one; whatever the lists show can be read.
    ASSERT_EQ(VXPicFormats().size(), VXFileTypes().size());
    for (size_t i = 0; i < VXFileTypes().size(); ++i) {
        const TVXPicFormat& f = VXPicFormats()[i];
        // Compared by address: an entry points into the table of file types at its own index, so a
        // type added or moved in one table has to follow in the other.
        EXPECT_EQ(f.Type, &VXFileTypes()[i]);
        EXPECT_EQ(VXPicFormatOfExt(f.Type->Exts.constLast()), &f);
        if (f.Type->Listed) {
            EXPECT_NE(f.Kind, pkNone) << qPrintable(f.Type->Name);
            EXPECT_NE(f.Decode, nullptr) << qPrintable(f.Type->Name);
        }
    }
    QTemporaryDir dir;
    for (const char* name : {"p.png", "p.bmp", "p.jpg"})
        EXPECT_EQ(VXProbePictureSize(MakePicture(dir.path(), name, 7, 5)), QSize(7, 5)) << name;
    // A GIF's logical screen, from the header alone.
    EXPECT_EQ(
        VXProbePictureSize(MakeTestFile(dir.path(), "s.gif", QByteArray("GIF89a\x07\0\x05\0", 10))),
        QSize(7, 5));
    EXPECT_FALSE(VXProbePictureSize(MakeTestFile(dir.path(), "bad.png", "nonsense")).isValid());
}

TEST(PicStore, TwoItemsOfOneFileShareOneReadAndOnePicture) {
    QTemporaryDir dir;
    const QString pic = MakePicture(dir.path(), "a.png");
    TVXSession s(dir.filePath("new.kvt"));
    s.OpenProject(Project(dir.filePath("p.kvt"), {pic, pic}));
    EXPECT_TRUE(Item(s, 0)->Pending); // the window comes first
    s.WaitForPictures();
    ASSERT_TRUE(Item(s, 0)->Loaded && Item(s, 1)->Loaded);
    EXPECT_EQ(Item(s, 0)->Picture.Source(), Item(s, 1)->Picture.Source());
    // Equal cache keys mean that the two items draw from the same image data, not merely from
    // equal copies of it.
    EXPECT_EQ(Item(s, 0)->Picture.Drawable().cacheKey(), Item(s, 1)->Picture.Drawable().cacheKey());
    EXPECT_EQ(s.Pictures().Store().ReadCount(), 1);
}

TEST(PicStore, TransparencyStaysThroughHideShowAndARewriteOnDisk) {
    QTemporaryDir dir;
    const QString pic = KeyedBitmap(dir.path(), "house.bmp", qRgb(0, 0, 255));
    TVXSession s(dir.filePath("new.kvt"));
    TVXPreviewState v(s.Document(), s.Pictures());
    // Shortens the quiet time after a change, so that the rewrite further down is picked up well
    // within the wait of five seconds.
    s.Pictures().Store().SetSettleTime(50);
    s.OpenProject(Project(dir.filePath("p.kvt"), {pic}));
    s.WaitForPictures();
    TVXItem* item = Item(s, 0);
    s.SelectFrame(s.Frames().Frames(0));
    s.SetItemsTrans({0}, true); // the magenta key drops out
    EXPECT_EQ(qAlpha(item->Picture.Drawable().pixel(0, 2)), 0);

    // Hiding lets the picture go and showing it reads the file again, so the transparency has to
    // be applied anew to a freshly read picture.
    s.SetItemsVisible({0}, false);
    s.SetItemsVisible({0}, true);
    s.WaitForPictures();
    EXPECT_TRUE(item->Trans);
    EXPECT_EQ(qAlpha(item->Picture.Drawable().pixel(0, 2)), 0);

    // Rewritten in several steps: read once, after it settled, without any click.
    const qint64 reads = s.Pictures().Store().ReadCount();
    // Created before the rewrite, so that the signal cannot come in unobserved.
    QSignalSpy ready(&s.Pictures().Store(), &TVXPictureStore::Ready);
    KeyedBitmap(dir.path(), "house.bmp", qRgb(0, 255, 0));
    // The second version is wider than the first, 6 against 4. Together with a single additional
    // read, the width of 6 proves that the final content was read and not the green one in
    // between.
    KeyedBitmap(dir.path(), "house.bmp", qRgb(255, 0, 0), 6, 3);
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(s.Pictures().Store().ReadCount(), reads + 1);
    EXPECT_EQ(item->Width, 6);
    EXPECT_TRUE(item->Trans);
    EXPECT_EQ(qAlpha(item->Picture.Drawable().pixel(0, 2)), 0);
    EXPECT_EQ(item->Picture.Drawable().pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_TRUE(v.ViewDirty()); // the preview recomposes

    // Gone: the last picture stays on screen.
    QSignalSpy vanished(&s.Pictures().Store(), &TVXPictureStore::Vanished);
    ASSERT_TRUE(QFile::remove(pic));
    ASSERT_TRUE(vanished.wait(5000));
    EXPECT_FALSE(item->Picture.IsEmpty());
    EXPECT_TRUE(item->Visible);
}

TEST(PicStore, OpeningAnotherProjectCancelsTheReadsOfTheFirst) {
    QTemporaryDir dir;
    QStringList pics;
    for (int i = 0; i < 40; ++i)
        pics << MakePicture(dir.path(), QStringLiteral("p%1.png").arg(i), 300, 300);
    TVXSession s(dir.filePath("new.kvt"));
    s.OpenProject(Project(dir.filePath("a.kvt"), pics));
    // Follows at once, without running the event loop, so reads of the first project are still
    // outstanding when the second takes over.
    s.OpenProject(Project(dir.filePath("b.kvt"), {pics[0]}));
    s.WaitForPictures();
    EXPECT_TRUE(Item(s, 0)->Loaded);
    // The counters fall back to zero once the batch is finished. Leftovers of the 40 cancelled
    // reads would keep them above it.
    EXPECT_EQ(s.Pictures().Done(), 0);
    EXPECT_EQ(s.Pictures().Total(), 0);
}

TEST(PicStore, APictureDrawnOnlyTransparentKeepsOneCopyAndReadsItsFileForAnother) {
    QTemporaryDir dir;
    // Large enough for buffers of their own; one pixel fully transparent over a colour.
    QImage image(2048, 1024, QImage::Format_ARGB32);
    image.fill(qRgba(40, 80, 120, 128));
    // Differs from the other pixels in both colour and alpha. It is the one whose colour a
    // premultiplied copy cannot keep.
    image.setPixel(0, 0, qRgba(10, 200, 30, 0));
    const QString pic = SavePicture(dir.path(), "alpha.png", image);
    const QString small = MakePicture(dir.path(), "small.png", 512, 512);
    QImage translucent(512, 512, QImage::Format_ARGB32);
    translucent.fill(qRgba(1, 2, 3, 100));
    // Saved over the opaque picture made above at the same path, so the second item has alpha as
    // well.
    ASSERT_TRUE(translucent.save(small));

    for (const bool fileStays : {true, false}) {
        SCOPED_TRACE(fileStays ? "file there" : "file gone");
        if (!fileStays) SavePicture(dir.path(), "alpha.png", image);
        TVXSession s(dir.filePath("new.kvt"));
        s.OpenProject(Project(dir.filePath("p.kvt"), {pic, small}, true));
        s.WaitForPictures();
        TVXItem* item = Item(s, 0);
        ASSERT_TRUE(item->Loaded);
        // Items drawn transparent need just the premultiplied copy, so the straight image is
        // dropped after that copy is made.
        EXPECT_TRUE(item->Picture.Source()->ImageReleased());
        // Neither straight picture was ever kept: the premultiplied copies alone count.
        EXPECT_TRUE(Item(s, 1)->Picture.Source()->ImageReleased());
        // 2048 x 1024 x 4 is 8,388,608 and 512 x 512 x 4 is 1,048,576, together 9,437,184 bytes. A
        // straight image still held would add its own size to that.
        EXPECT_EQ(VXPictureMemoryUsed(), qint64(2048) * 1024 * 4 + qint64(512) * 512 * 4);
        EXPECT_EQ(item->Width, 2048);

        if (!fileStays) {
            // Removed after loading, so the opaque drawing asked for next has nothing to read and
            // must be worked out from the premultiplied copy.
            ASSERT_TRUE(QFile::remove(pic));
        }
        s.SelectFrame(s.Frames().Frames(0));
        s.SetItemsTrans({0}, false); // drawn opaque: the colours under the alpha are needed
        const QImage opaque = item->Picture.Drawable();
        ASSERT_FALSE(opaque.isNull());
        // Holds in both rounds. At alpha 128 a red of 40 is stored as 20, and 20 x 255 / 128 is
        // 39.8, which rounds back to 40. At alpha 0 the product is 0 and the colour is lost, hence
        // the black of the next check.
        EXPECT_EQ(opaque.pixel(5, 5), qRgb(40, 80, 120));
        // From the file, the colour under a transparent pixel; without it, what is left of it.
        EXPECT_EQ(opaque.pixel(0, 0), fileStays ? qRgb(10, 200, 30) : qRgb(0, 0, 0));
        s.SetItemsTrans({0}, true);
        // Going back to transparent gives the alpha again, whichever way the opaque picture was
        // obtained.
        EXPECT_EQ(qAlpha(item->Picture.Drawable().pixel(5, 5)), 128);
    }
}

TEST(PicStore, AnItemPutBackWhoseFileIsGoneWaitsForNothing) {
    QTemporaryDir dir;
    const QString pic = MakePicture(dir.path(), "a.png");
    TVXSession s(dir.filePath("new.kvt"));
    TVXPreviewState v(s.Document(), s.Pictures());
    s.OpenProject(Project(dir.filePath("p.kvt"), {pic}));
    ASSERT_TRUE(Item(s, 0)->Pending);
    // The item leaves while its read is outstanding, so the deletion records it in the pending
    // state that undo could bring back.
    s.DeleteItems({0}); // before its picture came in
    s.WaitForPictures();
    // Has to come before the undo: the item returns to a file that can no longer deliver a
    // picture.
    ASSERT_TRUE(QFile::remove(pic));
    s.Undo();
    ASSERT_EQ(s.CurFrame()->Count(), 1);
    // A pending mark restored as it was would wait for a result that nobody sends, and the
    // composite would wait with it.
    EXPECT_FALSE(Item(s, 0)->Pending);
    EXPECT_FALSE(v.ShownPicturesPending()); // the composite follows pictures that come in
}

// Only the opening of a project holds the composite back until its pictures are in; a picture
// read again later (shown again, here) never does.
TEST(PicStore, OnlyAProjectJustOpenedWaitsForItsPicturesBeforeItIsDrawn) {
    QTemporaryDir dir;
    const QString pic = MakePicture(dir.path(), "a.png");
    TVXSession s(dir.filePath("new.kvt"));
    TVXPreviewState v(s.Document(), s.Pictures());
    s.OpenProject(Project(dir.filePath("p.kvt"), {pic}));
    EXPECT_TRUE(v.OpeningPicturesPending());
    s.WaitForPictures();
    EXPECT_FALSE(v.OpeningPicturesPending());
    s.SelectFrame(s.Frames().Frames(0));
    s.SetItemsVisible({0}, false);
    s.SetItemsVisible({0}, true);
    // The read itself is outstanding here; the difference lies in the question the preview asks. A
    // picture that is pending is not in itself a reason to hold the drawing back.
    EXPECT_TRUE(Item(s, 0)->Pending);
    EXPECT_FALSE(v.OpeningPicturesPending());
    s.WaitForPictures();
    // A project opened while the first still loads waits for its own pictures.
    s.OpenProject(Project(dir.filePath("q.kvt"), {pic}));
    s.OpenProject(Project(dir.filePath("p.kvt"), {pic}));
    // Replacing the first project drops its reads, and that must not end the wait of the second
    // one, even though both name the same file.
    EXPECT_TRUE(v.OpeningPicturesPending());
    // Clearing ends the wait at once, with no need for the outstanding read to finish.
    s.ClearProject();
    EXPECT_FALSE(v.OpeningPicturesPending());
}

TEST(PicStore, APictureBeyondTheBudgetHidesItsItemWithAMemoryLine) {
    QTemporaryDir dir;
    const QString pic = MakePicture(dir.path(), "big.png", 2000, 2000);
    // At four bytes a pixel, 2000 x 2000 comes to 16,000,000 bytes against a budget of 8,388,608.
    VXSetPictureBudget(8 << 20); // under the 16 MB that the picture needs
    TVXSession s(dir.filePath("new.kvt"));
    s.OpenProject(Project(dir.filePath("p.kvt"), {pic}));
    s.WaitForPictures();
    // Put back before the checks, because a failing ASSERT would leave the test and hand the small
    // budget on to the tests after it.
    VXSetPictureBudget(0);
    EXPECT_FALSE(Item(s, 0)->Visible);
    ASSERT_GE(s.Infos().LineCount(), 1);
    EXPECT_EQ(LineText(s, s.Infos().LineCount() - 1),
              rsPictureLoadError.arg(pic) + rsPictureNoMemory);
    // The refused picture must not stay charged against the budget.
    EXPECT_EQ(VXPictureMemoryUsed(), 0);
}

TEST(Relocate, ARelativeNameIsTheProjectsFolderAndSavesAsItWasWritten) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("assets");
    const QString pic = MakePicture(dir.filePath("assets"), "a.png");
    const QString kvt = Project(dir.filePath("p.kvt"), {"assets/a.png"});
    TVXSession s(dir.filePath("new.kvt"));
    s.OpenProject(kvt);
    s.WaitForPictures();
    // In memory the item carries the full path. The text from the file is remembered beside it,
    // which is what the save below writes back.
    EXPECT_EQ(Item(s, 0)->Path, pic);
    EXPECT_TRUE(Item(s, 0)->Loaded);
    s.SaveProject(kvt);
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(kvt)).contains("Name=\"assets/a.png\""));
}

TEST(Relocate, AMovedProjectFindsItsPicturesWithOneLine) {
    QTemporaryDir dir;
    const QString old = dir.filePath("old/proj");
    QDir(dir.path()).mkpath("old/proj/assets/sub");
    const QString a = MakePicture(old + "/assets/sub", "a.png");
    const QString b = MakePicture(old + "/assets", "b.png");
    const QString kvt = Project(old + "/p.kvt", {a, b, old + "/gone.png"});
    // The project file holds absolute paths into the old folder, so the rename makes every one of
    // them stale. What still matches is the tail below the project, such as assets/sub/a.png.
    ASSERT_TRUE(QDir(dir.path()).rename("old/proj", "moved"));
    TVXSession s(dir.filePath("new.kvt"));
    s.OpenProject(dir.filePath("moved/p.kvt"));
    s.WaitForPictures();
    EXPECT_EQ(Item(s, 0)->Path, QDir::toNativeSeparators(dir.filePath("moved/assets/sub/a.png")));
    EXPECT_EQ(Item(s, 1)->Path, QDir::toNativeSeparators(dir.filePath("moved/assets/b.png")));
    EXPECT_TRUE(Item(s, 0)->Loaded && Item(s, 1)->Loaded);
    // Both pictures found again share one line, and the missing one gets a line of its own.
    ASSERT_EQ(s.Infos().LineCount(), 2);
    // The folder in brackets is relative to the project, so a reader sees where a picture was
    // found without the full path.
    EXPECT_EQ(LineText(s, 0), rsFoundAgain.arg(2).arg("a.png (assets/sub), b.png (assets)"));
    EXPECT_EQ(LineText(s, 1), rsMissingFiles.arg("1", "gone.png"));
    EXPECT_TRUE(s.IsModified()); // the new paths are not saved yet
    // The export draws them too, and says so without promising a save it never makes.
    QStringList warned;
    // Runs before the save further down, while the file on disk still names the old paths. The
    // export therefore has to find the pictures by itself instead of profiting from the open
    // session.
    ExportProjectFile(dir.filePath("moved/p.kvt"), dir.filePath("out.png"), {},
                      [&](const QString& line) { warned << line; });
    EXPECT_TRUE(warned.contains(rsFoundAgainUsed.arg(2).arg("a.png (assets/sub), b.png (assets)")))
        << warned.join('\n').toStdString();
    s.SaveProject(dir.filePath("moved/p.kvt"));
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(dir.filePath("moved/p.kvt")))
                    .contains(QDir::toNativeSeparators(dir.filePath("moved/assets/sub/a.png"))));
    (void)kvt;
}

TEST(Relocate, LongestTailWinsThenTheNearestFolder) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("top/proj/sub");
    MakePicture(dir.filePath("top/proj"), "x.png");     // "x.png" in the project's folder
    MakePicture(dir.filePath("top/proj/sub"), "x.png"); // "sub/x.png" in it: longer
    MakePicture(dir.filePath("top"), "y.png");          // one level up, a name alone
    QDir(dir.path()).mkpath("top/art");
    MakePicture(dir.filePath("top/art"), "y.png"); // one level up, with a folder of the old path
    // The search starts at this folder and goes upwards from it. The stored path may come from
    // another system, so backslashes and a drive letter have to be understood as well.
    TVXRelocator finder(dir.filePath("top/proj"));
    // Both x.png files match by name. The tail sub/x.png has two parts against one, so the deeper
    // file wins although the other lies directly in the project's folder.
    EXPECT_EQ(finder.Find("C:\\work\\sub\\x.png"),
              QDir::toNativeSeparators(dir.filePath("top/proj/sub/x.png")));
    // The project folder has no match, so the search goes one level up. There art/y.png shares two
    // parts with the old path and wins over the y.png beside it, which shares the name alone.
    EXPECT_EQ(finder.Find("/else/art/y.png"),
              QDir::toNativeSeparators(dir.filePath("top/art/y.png")));
    // Above the project a name alone is another picture, however alike.
    EXPECT_TRUE(finder.Find("/else/y.png").isEmpty());
    EXPECT_TRUE(finder.Find("/else/none.png").isEmpty());
}

TEST(Relink, SearchPrefersTheLongestTailThenSharedFolders) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("lib/a/sub");
    QDir(dir.path()).mkpath("lib/b/sub");
    QDir(dir.path()).mkpath("lib/c");
    MakePicture(dir.filePath("lib/a/sub"), "p.png");
    MakePicture(dir.filePath("lib/b/sub"), "p.png");
    MakePicture(dir.filePath("lib/c"), "q.png");
    // Three old paths go in together: one with two candidates of the same name, one with a single
    // candidate and one with none.
    const QStringList found =
        VXRelinkSearch({"/old/b/sub/p.png", "/old/x/q.png", "/old/none.png"}, dir.filePath("lib"));
    // The result has an entry for each path asked for, in the same order, and an empty one where
    // nothing was found. The size is asserted because the indexing below relies on it.
    ASSERT_EQ(found.size(), 3);
    // b/sub/p.png shares three parts with the old path, while the file below a shares just
    // sub/p.png.
    EXPECT_EQ(found[0], QDir::toNativeSeparators(dir.filePath("lib/b/sub/p.png")));
    // Below the folder being searched the name alone is enough, in contrast to TVXRelocator, which
    // refuses such a match above the project.
    EXPECT_EQ(found[1], QDir::toNativeSeparators(dir.filePath("lib/c/q.png")));
    EXPECT_TRUE(found[2].isEmpty());
}

TEST(Relink, MissingItemsComeBackInOneStepKeepingTheirTransparency) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("elsewhere/deep");
    const QString kvt = Project(dir.filePath("p.kvt"), {"/nowhere/k.bmp", "/nowhere/n.png"}, true);
    // Just one of the two missing names exists anywhere below the folder, so the relink can
    // succeed in part.
    KeyedBitmap(dir.filePath("elsewhere/deep"), "k.bmp", qRgb(0, 0, 255));
    TVXSession s(dir.filePath("new.kvt"));
    s.OpenProject(kvt);
    s.WaitForPictures();
    EXPECT_EQ(LineText(s, 0), rsMissingFiles.arg("2", "k.bmp, n.png"));
    // Returns how many items got a new path. Their pictures come in afterwards, hence the wait on
    // the next line.
    EXPECT_EQ(s.RelinkMissing(dir.filePath("elsewhere")), 1);
    s.WaitForPictures();
    EXPECT_EQ(LineText(s, s.Infos().LineCount() - 1), rsRelinkResult.arg(1).arg(1));
    // Kept across the undo below, which changes the path of this same item instead of replacing
    // the object.
    TVXItem* k = Item(s, 0);
    EXPECT_EQ(k->Path, QDir::toNativeSeparators(dir.filePath("elsewhere/deep/k.bmp")));
    EXPECT_TRUE(k->Loaded);
    EXPECT_TRUE(k->Trans); // as the project saved it
    // The transparency flag came from the project while there was no picture to apply it to, so it
    // has to take effect on the picture that arrives later.
    EXPECT_EQ(qAlpha(k->Picture.Drawable().pixel(0, 2)), 0);
    EXPECT_EQ(s.UndoText(), rsStepRelink);
    s.Undo();
    EXPECT_EQ(k->Path, "/nowhere/k.bmp");
    // One undo leads back to the state as opened, so the project no longer counts as changed.
    EXPECT_FALSE(s.IsModified());
}

TEST(Drop, DroppedFilesLandVisibleWhereTheyFell) {
    QTemporaryDir dir;
    TVXSession s(dir.filePath("new.kvt"));
    EXPECT_EQ(s.AddFilesAt({MakePicture(dir.path(), "a.png")}, 5, 6), 0); // no frame
    s.AddFrame(-1);
    // The missing file is skipped without stopping the others, so the result is 1 of 2. The
    // negative coordinate must come through unchanged.
    EXPECT_EQ(s.AddFilesAt({MakePicture(dir.path(), "a.png"), dir.filePath("none.png")}, 5, -6), 1);
    s.WaitForPictures();
    const TVXItem* item = s.CurFrame()->Items(0);
    EXPECT_TRUE(item->Visible && item->Loaded);
    EXPECT_EQ(item->PosX, 5);
    EXPECT_EQ(item->PosY, -6);
    s.Undo(); // one step takes the drop back
    // The frame is still there: adding it was an earlier step, and the single undo covers the drop
    // alone.
    EXPECT_EQ(s.CurFrame()->Count(), 0);
}

TEST(PicStore, AWatchLastsUntilTheLastHolderOfItsPictureGoesOnAnyThread) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("a");
    QDir(dir.path()).mkpath("b");
    const QStringList paths = {
        MakePicture(dir.filePath("a"), "1.png"), MakePicture(dir.filePath("a"), "2.png"),
        MakePicture(dir.filePath("a"), "3.png"), MakePicture(dir.filePath("b"), "4.png")};
    TVXPictureStore store;
    QHash<QString, TVXPicSourcePtr> held;
    // The slot copies the pointer into the table, and that makes the test the owner of the
    // pictures. The store by itself does not keep them alive.
    QObject::connect(&store, &TVXPictureStore::Ready, &store,
                     [&](const QString& path, const TVXPicSourcePtr& p) { held.insert(path, p); });
    for (const QString& path : paths)
        store.Request(path);
    store.WaitForAll();
    ASSERT_EQ(held.size(), 4);
    EXPECT_EQ(store.WatchCount(), 4 + 2); // and the two folders

    TVXPicSourcePtr second = held.value(paths[0]); // two holders of one picture
    // Taken out of the table, so that this is the last reference to the fourth picture.
    TVXPicSourcePtr onWorker = held.take(paths[3]);
    // The lambda owns the pointer and resets it on the other thread, so the picture dies there
    // while the store lives on this one. It is mutable because reset changes the captured copy.
    std::thread([p = std::move(onWorker)]() mutable { p.reset(); }).join();
    held.clear();
    // The first picture still has a holder, so its file and its folder stay watched. The other
    // three files and folder b go, which takes a turn of the event loop.
    ASSERT_TRUE(Settles([&] { return store.WatchCount() == 2; }));
    EXPECT_EQ(store.Held(paths[0]), second);
    // Held answers null once the last holder is gone, which shows that the store refers to
    // pictures without owning them.
    EXPECT_EQ(store.Held(paths[1]), nullptr);

    second.reset();
    ASSERT_TRUE(Settles([&] { return store.WatchCount() == 0; }));
    EXPECT_EQ(store.Held(paths[0]), nullptr);
}

TEST(PicStore, ProjectsOpenedOneAfterAnotherKeepNoWatchesOfTheLastOne) {
    QTemporaryDir dir;
    QStringList pics;
    for (int i = 0; i < 20; ++i)
        pics << MakePicture(dir.path(), QStringLiteral("p%1.png").arg(i));
    const QString full = Project(dir.filePath("full.kvt"), pics);
    const QString empty = Project(dir.filePath("empty.kvt"), {});
    TVXSession s(dir.filePath("new.kvt"));
    // Repeated so that watches left over from a round would add up: the count has to be 20 files
    // and one folder in each round, and not grow.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        s.OpenProject(full);
        s.WaitForPictures();
        EXPECT_EQ(s.Pictures().Store().WatchCount(), 20 + 1);
        s.OpenProject(empty);
        // Waits for the count to fall, because watches are dropped through the event loop and not
        // within OpenProject.
        ASSERT_TRUE(Settles([&] { return s.Pictures().Store().WatchCount() == 0; }));
    }
}

TEST(PicStore, ReadNowSharesTheHeldPictureAndWatchesItsFileTellingNobody) {
    QTemporaryDir dir;
    const QString pic = MakePicture(dir.path(), "a.png", 5, 4);
    TVXPictureStore store;
    TToldLog told(store);
    // Starts as a failure, so the check for None below proves that a successful read writes the
    // reason too.
    TVXPicFailure why = TVXPicFailure::Broken;
    TVXPicSourcePtr first = store.ReadNow(pic, &why);
    ASSERT_TRUE(first);
    EXPECT_EQ(why, TVXPicFailure::None);
    EXPECT_EQ(first->Size, QSize(5, 4));
    EXPECT_EQ(store.Held(pic), first);
    // Served from the picture still held, so the read count on the next line stays at 1.
    EXPECT_EQ(store.ReadNow(pic), first);
    EXPECT_EQ(store.ReadCount(), 1);
    EXPECT_EQ(store.WatchCount(), 2);
    // Nobody had requested this path, so there is no one to tell; the caller has the result in
    // hand.
    EXPECT_TRUE(told.Ready.isEmpty());
    // This was the last holder, since the comparisons above used temporary pointers, and so both
    // watches end.
    first.reset();
    ASSERT_TRUE(Settles([&] { return store.WatchCount() == 0; }));

    // Failures: the reason, nothing told, nothing watched.
    const struct {
        const char* Name;
        QString Path;
    } bad[] = {{"missing", dir.filePath("none.png")},
               {"broken", MakeTestFile(dir.path(), "bad.png", "nonsense")}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.Name);
        // Reset for each row, so that the reason of the row before cannot satisfy the check.
        why = TVXPicFailure::None;
        EXPECT_EQ(store.ReadNow(c.Path, &why), nullptr);
        EXPECT_NE(why, TVXPicFailure::None);
        EXPECT_EQ(store.WatchCount(), 0);
    }
    EXPECT_TRUE(told.Ready.isEmpty());
    EXPECT_TRUE(told.Failed.isEmpty());
}

TEST(PicStore, ReadNowTakesOverAReadAskedForAndIsNeverHeldBack) {
    QTemporaryDir dir;
    const QString a = MakePicture(dir.path(), "a.png"), b = MakePicture(dir.path(), "b.png");
    const QString bad = MakeTestFile(dir.path(), "bad.png", "nonsense");
    TVXPictureStore store;
    TToldLog told(store);
    // Keeps the workers from starting, so the three requests below stay queued and ReadNow is
    // certain to find them there.
    store.Hold(true);
    store.Request(a);
    store.Request(b);
    store.Request(bad);
    // Items wait for these reads: they are told as the worker's reads would have been.
    const TVXPicSourcePtr got = store.ReadNow(b);
    ASSERT_TRUE(got);
    // Unlike a path that nobody asked for, a requested one is announced even when ReadNow does the
    // reading.
    EXPECT_EQ(told.Ready, QStringList{b});
    TVXPicFailure why = TVXPicFailure::None;
    EXPECT_EQ(store.ReadNow(bad, &why), nullptr);
    EXPECT_NE(why, TVXPicFailure::None);
    EXPECT_EQ(told.Failed, QStringList{bad});
    EXPECT_TRUE(store.Holding());
    // Both reads made here have left the queue, the failed one included, and a is what remains.
    EXPECT_EQ(store.PendingCount(), 1);

    // The workers' reads taken over are not made again.
    store.WaitForAll();
    EXPECT_EQ(told.Ready, (QStringList{b, a}));
    EXPECT_EQ(told.Failed.size(), 1);
    // One read per file: b and bad through ReadNow, a through the wait. The failed attempt counts
    // too.
    EXPECT_EQ(store.ReadCount(), 3);
    EXPECT_EQ(store.Held(b), got);
}

TEST(PicStore, ReadNowWaitingForWorkersHandsOverEveryResultOnce) {
    QTemporaryDir dir;
    QStringList pics;
    for (int i = 0; i < 8; ++i)
        pics << MakePicture(dir.path(), QStringLiteral("p%1.png").arg(i), 1200, 1200);
    TVXPictureStore store;
    // With two workers for eight large pictures, the last request is probably still queued when
    // ReadNow asks for it.
    store.SetWorkers(2);
    QHash<QString, TVXPicSourcePtr> ready;
    QObject::connect(&store, &TVXPictureStore::Ready, &store,
                     [&](const QString& path, const TVXPicSourcePtr& p) {
                         // A read finished by a worker and also taken over by ReadNow could be
                         // announced twice; this catches it at the moment it happens.
                         EXPECT_FALSE(ready.contains(path)) << path.toStdString();
                         ready.insert(path, p);
                     });
    for (const QString& path : pics)
        store.Request(path);
    // One is likely under way on a worker, the other still queued; either way the same outcome.
    const TVXPicSourcePtr early = store.ReadNow(pics[0]);
    const TVXPicSourcePtr late = store.ReadNow(pics[7]);
    ASSERT_TRUE(early && late);
    // By the time ReadNow returned, the signal had been sent, and with the very pointer that the
    // caller received.
    EXPECT_EQ(ready.value(pics[0]), early);
    EXPECT_EQ(ready.value(pics[7]), late);
    store.WaitForAll();
    EXPECT_EQ(ready.size(), 8);
    EXPECT_EQ(store.ReadCount(), 8);
    EXPECT_EQ(store.PendingCount(), 0);
    // A finished batch resets its total, so the next one starts counting from zero.
    EXPECT_EQ(store.BatchTotal(), 0);
}

TEST(PicStore, ReadNowKeepsTheStraightPictureUnlessItMayLetGo) {
    QTemporaryDir dir;
    QImage image(2048, 1024, QImage::Format_ARGB32);
    image.fill(qRgba(40, 80, 120, 128));
    const QString pic = SavePicture(dir.path(), "alpha.png", image);
    TVXPictureStore store;
    for (const bool mayRelease : {false, true}) {
        SCOPED_TRACE(mayRelease);
        // The pair asks for the transparent drawing to be made during the read. The pointer ends
        // with each round, so the second round reads the file afresh instead of getting the first
        // round's picture, whose straight image is still there.
        const TVXPicSourcePtr p = store.ReadNow(pic, nullptr, {{true, 0}}, mayRelease);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->ImageReleased(), mayRelease);
        EXPECT_EQ(qAlpha(p->Drawable(true, 0).pixel(3, 3)), 128); // made along with the read
    }
}

TEST(PicStore, AFileReplacedByRenameOrMovedAwayIsWatchedAgainAtItsPath) {
    const struct {
        const char* Name;
        bool MoveAway; // else saved over through a temporary file
    } cases[] = {{"renamed over", false}, {"moved away, written anew", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const QString pic = MakePicture(dir.path(), "a.png", 4, 3);
        TVXPictureStore store;
        store.SetSettleTime(30);
        // Holding this pointer is what keeps the watch alive. The slot below replaces it with each
        // new version, so the file stays watched throughout.
        TVXPicSourcePtr latest = store.ReadNow(pic);
        ASSERT_TRUE(latest);
        QObject::connect(&store, &TVXPictureStore::Ready, &store,
                         [&](const QString&, const TVXPicSourcePtr& p) { latest = p; });

        if (c.MoveAway) {
            // The old inode lives on under another name, so a watch that followed it would look at
            // the wrong file. The path then gets a new inode.
            ASSERT_TRUE(RenameOver(pic, dir.filePath("a.old.png")));
            ASSERT_TRUE(WriteTestFile(pic, PngBytes(6, 3)));
        } else {
            // The new content is written in full under another name first and then put over the
            // old file, as many editors save.
            ASSERT_TRUE(WriteTestFile(dir.filePath("a.tmp.png"), PngBytes(6, 3)));
            ASSERT_TRUE(RenameOver(dir.filePath("a.tmp.png"), pic));
        }
        ASSERT_TRUE(Settles([&] { return latest->Size.width() == 6; }));

        // Then written in place: seen through the new file's watch.
        const ino_t inode = InodeOf(pic);
        ASSERT_TRUE(WriteInPlace(pic, PngBytes(8, 3)));
        // Guards the test itself: with the inode unchanged, the folder's entries stay as they are,
        // so the change can be noticed through a watch on the new file alone.
        EXPECT_EQ(InodeOf(pic), inode);
        ASSERT_TRUE(Settles([&] { return latest->Size.width() == 8; }));
        // One file and its folder, as at the start; the replaced file has left no watch behind.
        EXPECT_EQ(store.WatchCount(), 2);
    }
}

// Items shown at once (a first show, an undo that brings an item back) read through the store
// too: one picture for two items of a file, and both follow a rewrite of the file on disk.
TEST(PicStore, ItemsShownAtOnceShareOnePictureAndFollowTheirFile) {
    QTemporaryDir dir;
    const QString pic = dir.filePath("a.png");
    ASSERT_TRUE(WriteTestFile(pic, PngBytes(10, 4)));
    TVXSession s(dir.filePath("new.kvt"));
    s.Pictures().Store().SetSettleTime(50);
    s.AddFrame(-1);
    s.AddItemFiles({pic, pic});
    // Taken before the items are shown, so the differences below measure this picture alone.
    const qint64 before = VXPictureMemoryUsed();
    s.SetItemsVisible({0, 1}, true);
    TVXItem* a = Item(s, 0);
    TVXItem* b = Item(s, 1);
    // Checked without any wait: showing the items this way has their picture in place when the
    // call returns.
    ASSERT_TRUE(a->Loaded && b->Loaded);
    EXPECT_EQ(a->Picture.Source(), b->Picture.Source());
    EXPECT_EQ(s.Pictures().Store().WatchCount(), 2); // the file and its folder
    const qint64 one = VXPictureMemoryUsed() - before;

    s.Undo(); // hidden: the picture goes
    EXPECT_TRUE(a->Picture.IsEmpty());
    s.Redo(); // back, read through the store again
    ASSERT_FALSE(a->Picture.IsEmpty());
    EXPECT_EQ(a->Picture.Source(), b->Picture.Source());
    // Equal to the first measurement, so the round trip neither leaked the old picture nor gave
    // the two items separate ones.
    EXPECT_EQ(VXPictureMemoryUsed() - before, one);

    ASSERT_TRUE(WriteTestFile(pic, PngBytes(20, 4)));
    // Both items have to follow. The width goes from 10 to 20, and the check after it makes sure
    // that they still share one picture instead of having read the file separately.
    ASSERT_TRUE(Settles([&] { return a->Width == 20 && b->Width == 20; }));
    EXPECT_EQ(a->Picture.Source(), b->Picture.Source());
}
