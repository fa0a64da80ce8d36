// The file browser window: start in the program's folder, the recent-folders file, moving through
// folders with keys and double clicks, header sorts, the type filter, the preview, adding files,
// icons for drawn rows only, and folders that cannot be read.
#include "UiSupport.h"
#include "VXConst.h"
#include "VXFileDlgList.h"
#include "VXFileNames.h"
#include "VXFiler.h"
#include "VXHistoryFile.h"
#include "VXImageView.h"
#include "VXListBox.h"
#include "VXOwnerCombo.h"
#include "VXTextFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the file browser window over a temporary folder tree and checks its lists, labels and
// files against what the tests put there. SetUp builds the paths and the host callbacks; a test
// then makes its files before Open or Show creates the form, because the form lists its folder as
// it is created. What the form hands out collects in Added and Errors. The recent-folders file is
// read after the form is destroyed. The last test reaches the same window through the main window
// instead.
class FileBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        // The trailing delimiter matters: tests append names straight to ExeDir and compare it
        // whole with CurDir, which ends in one too.
        ExeDir = Path(u"prog"_qs) + PathDelimW();
        ASSERT_TRUE(QDir(Dir.path()).mkpath(u"prog/Setting"_qs));
        Host.ExeDir = ExeDir;
        Host.RecentFile = ExeDir + u"Setting"_qs + PathDelimW() + u"FileBrowse_DirRecent.txt"_qs;
        // One entry for each call, so a call with no paths still leaves an empty string and can be
        // told from no call at all.
        Host.AddFiles = [this](const QStringList& paths) { Added << paths.join(u'|'); };
        Host.AddError = [this](const QString& message) { Errors << message; };
    }
    QString Path(const QString& rel) const { return QDir::toNativeSeparators(Dir.filePath(rel)); }
    // Writes size bytes of 'x', which is no picture whatever the extension says. A failed open
    // returns from this helper but does not stop the calling test.
    void MakeFile(const QString& rel, qint64 size = 0) {
        QFile f(Dir.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }
    // The new form is built before the assignment destroys the old one, so a test that uses the
    // recent-folders file twice resets Form itself in between.
    TFormFileBrowser& Open() {
        Form = std::make_unique<TFormFileBrowser>(Host);
        return *Form;
    }
    // Mouse tests need this rather than Open: row and header positions hold only once the window
    // is exposed and its pending layout events are handled.
    TFormFileBrowser& Show() {
        Open().ShowBrowser();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        QCoreApplication::processEvents();
        return *Form;
    }
    QStringList FileNames() const {
        QStringList names;
        for (int i = 0; i < Form->FileItems.Count(); ++i)
            names << Form->FileItems.Items(i)->FileName;
        return names;
    }
    // Handles waiting events first so that ItemRect is current. The row must be scrolled into
    // view, since the click goes to a viewport position.
    void ClickFile(int row, Qt::KeyboardModifiers mods = {}) {
        QCoreApplication::processEvents();
        QTest::mouseClick(Form->ListBoxFiles->viewport(), Qt::LeftButton, mods,
                          Form->ListBoxFiles->ItemRect(row).center());
    }
    // Aims at the middle of the section, because a press near its edge would grab the resize
    // handle instead of sorting.
    void ClickHeader(int section) {
        QHeaderView* h = Form->HeaderFiles;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2,
                                 h->height() / 2));
    }
    QByteArray RecentBytes() const {
        QFile f(Host.RecentFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    // Members are destroyed in reverse order, so Form goes first, while the folder, the host and
    // the lists its callbacks write to still exist.
    QTemporaryDir Dir;
    QString ExeDir;
    TVXFileBrowserHost Host;
    QStringList Added;
    QStringList Errors;
    std::unique_ptr<TFormFileBrowser> Form;
};

TEST_F(FileBrowser, StartsHiddenInTheProgramFolderWithAllFilesByName) {
    MakeFile(u"prog/b.png"_qs);
    MakeFile(u"prog/README"_qs);
    MakeFile(u"prog/A.gif"_qs);
    TFormFileBrowser& form = Open();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), u"FileBrowser"_qs);
    EXPECT_EQ(form.CurDir, ExeDir);
    EXPECT_EQ(form.RecentDirs(), QStringList{ExeDir});
    EXPECT_EQ(form.FileMask, u"*.*"_qs);
    // Capitals come before small letters: README precedes b.png, which an order that ignored case
    // would turn round.
    EXPECT_EQ(FileNames(), (QStringList{u"A.gif"_qs, u"README"_qs, u"b.png"_qs}));
    EXPECT_EQ(form.ListBoxFiles->Count(), 3);
    // The current folder is the selected row of the folder list, the setting folder its child.
    const int row = form.DirItems.IndexOfPath(ExeDir);
    EXPECT_EQ(form.ListBoxDir->ItemIndex(), row);
    EXPECT_EQ(form.DirItems.Items(row + 1)->Path, ExeDir + u"Setting"_qs + PathDelimW());
    EXPECT_EQ(form.ListBoxDir->ItemHeight(), 16);
    EXPECT_EQ(form.ListBoxFiles->ItemHeight(), 20);
    // The expected root is worked out from the combo's own entries, since the roots differ from
    // machine to machine.
    EXPECT_EQ(form.ComboDrives->currentText(), DriveOfPath(ExeDir, [&] {
                  QStringList roots;
                  for (int i = 0; i < form.ComboDrives->count(); ++i)
                      roots << form.ComboDrives->itemText(i);
                  return roots;
              }()));
    EXPECT_EQ(form.ComboDrives->count(), int(form.Drives.size()));
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(FileBrowser, RecentFoldersReadInEveryEncodingAndWrittenAsUtf16) {
    ASSERT_TRUE(QDir(Dir.path()).mkpath(u"写真"_qs));
    const QString photos = Path(u"写真"_qs) + PathDelimW();
    const QString gone = Path(u"gone"_qs) + PathDelimW();
    const QString text = photos + u"\r\n"_qs + gone + u"\n"_qs + ExeDir.toUpper();
    const QByteArray utf16le =
        QByteArray("\xFF\xFE") +
        QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QByteArray utf16be("\xFE\xFF");
    for (QChar c : text)
        utf16be += char(c.unicode() >> 8), utf16be += char(c.unicode() & 0xFF);
    const QByteArray encodings[] = {utf16le, utf16be, QByteArray("\xEF\xBB\xBF") + text.toUtf8(),
                                    EncodeCp932(text)};
    for (const QByteArray& bytes : encodings) {
        ASSERT_TRUE(WriteFileBytes(Host.RecentFile, bytes));
        TFormFileBrowser& form = Open();
        // The file system keeps letter case: the third row, the program's folder in capitals, is
        // another folder (that does not exist), so the program's folder joins at the top.
        EXPECT_EQ(form.RecentDirs(), (QStringList{ExeDir, photos, gone, ExeDir.toUpper()}));
        // Choosing the deleted folder changes nothing; choosing the other one enters it.
        form.ComboDirPath->setCurrentIndex(2);
        emit form.ComboDirPath->activated(2);
        EXPECT_EQ(form.CurDir, ExeDir);
        form.ComboDirPath->setCurrentIndex(1);
        emit form.ComboDirPath->activated(1);
        EXPECT_EQ(form.CurDir, photos);
        Form.reset();
        const QString written = photos + u"\r\n"_qs + ExeDir + u"\r\n"_qs + gone + u"\r\n"_qs +
                                ExeDir.toUpper() + u"\r\n"_qs;
        EXPECT_EQ(RecentBytes(), QByteArray("\xFF\xFE") +
                                     QByteArray(reinterpret_cast<const char*>(written.utf16()),
                                                written.size() * 2));
    }
    // Without a Setting folder nothing is written, and nothing is made.
    ASSERT_TRUE(QDir(Path(u"prog/Setting"_qs)).removeRecursively());
    Open();
    Form.reset();
    EXPECT_FALSE(QFileInfo::exists(Path(u"prog/Setting"_qs)));
}

// The recent folders keep their newest entries: the program's folder joins at the top and the
// oldest kept one goes.
TEST_F(FileBrowser, RecentFoldersKeepTheirNewestEntries) {
    QStringList folders;
    for (int i = 0; i < VXMaxHistoryEntries + 500; ++i)
        folders << Path(QStringLiteral("f%1").arg(i)) + PathDelimW();
    ASSERT_TRUE(WriteUtf16Lines(Host.RecentFile, folders));
    TFormFileBrowser& form = Open();
    EXPECT_EQ(form.RecentDirs(), QStringList{ExeDir} + folders.mid(0, VXMaxHistoryEntries - 1));
    Form.reset();
    QStringList written;
    ASSERT_TRUE(ReadUtf16Lines(Host.RecentFile, written));
    EXPECT_EQ(written.size(), VXMaxHistoryEntries);
}

TEST_F(FileBrowser, BackspaceAndDoubleClicksMoveThroughFolders) {
    for (const char* d : {"prog/A/B/X", "prog/A/B/Y", "prog/A/c"})
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QString::fromLatin1(d)));
    const QString a = ExeDir + u"A"_qs + PathDelimW();
    const QString b = a + u"B"_qs + PathDelimW();
    TFormFileBrowser& form = Show();
    form.SetDir(b);
    TVXListBox* list = form.ListBoxDir;
    QCoreApplication::processEvents();
    // Rows between the top of the view and the selected one. Going up must keep this number, so
    // that the highlight stays at the same height on screen.
    const int heightBefore = list->ItemIndex() - list->TopIndex();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_EQ(form.CurDir, a);
    EXPECT_EQ(list->ItemIndex(), form.DirItems.IndexOfPath(b)); // the folder just left
    EXPECT_EQ(list->ItemIndex() - list->TopIndex(), heightBefore);
    EXPECT_EQ(form.RecentDirs().first(), b); // going up leaves the recent list alone

    // A double click on the current folder's own row goes up; on an ancestor it enters it.
    list->SetItemIndex(form.DirItems.IndexOfPath(a));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->ItemRect(list->ItemIndex()).center());
    EXPECT_EQ(form.CurDir, ExeDir);
    // Back in b, the row of a is an ancestor and no longer the current folder. Return is pressed
    // here in place of the double click.
    form.SetDir(b);
    list->SetItemIndex(form.DirItems.IndexOfPath(a));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(form.CurDir, a);
    EXPECT_EQ(form.RecentDirs().first(), a);

    // At the root Backspace does nothing.
    QString root = ExeDir;
    // ParentDirOf gives a root back unchanged, which ends the loop.
    while (ParentDirOf(root) != root)
        root = ParentDirOf(root);
    form.SetDir(root);
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_EQ(form.CurDir, root);
    EXPECT_EQ(form.DirItems.LevelOf(0), 0);
}

TEST_F(FileBrowser, HeaderClicksSortAndTheTypePopupFilters) {
    MakeFile(u"prog/c.png"_qs, 30);
    MakeFile(u"prog/a.txt"_qs, 10);
    MakeFile(u"prog/b.png"_qs, 20);
    MakeFile(u"prog/d.bmp"_qs, 20);
    TFormFileBrowser& form = Show();
    ClickHeader(2); // Size
    // The code is twice the section number, plus one when reversed: section 2 gives 4, then 5 on
    // the second click.
    EXPECT_EQ(form.SortCode, 4);
    EXPECT_EQ(FileNames(), (QStringList{u"a.txt"_qs, u"b.png"_qs, u"d.bmp"_qs, u"c.png"_qs}));
    ClickHeader(2);
    EXPECT_EQ(form.SortCode, 5);
    // b.png and d.bmp are both 20 bytes and stay in that order, so the reversed sort is not simply
    // the ascending list turned round.
    EXPECT_EQ(FileNames(), (QStringList{u"c.png"_qs, u"b.png"_qs, u"d.bmp"_qs, u"a.txt"_qs}));
    ClickHeader(1); // Type: ties keep the size order
    EXPECT_EQ(form.SortCode, 2);
    // The list before was c, b, d, a. Grouped by type that gives d, then c and b in their old
    // order, then a.
    EXPECT_EQ(FileNames(), (QStringList{u"d.bmp"_qs, u"c.png"_qs, u"b.png"_qs, u"a.txt"_qs}));
    ClickHeader(4); // the untitled section sorts nothing, now or at the next refresh
    EXPECT_EQ(form.SortCode, 8);
    EXPECT_EQ(FileNames(), (QStringList{u"d.bmp"_qs, u"c.png"_qs, u"b.png"_qs, u"a.txt"_qs}));
    form.png1->trigger();
    EXPECT_EQ(form.FileMask, u"*.png"_qs);
    // Sorted here because code 8 stands for no order, so the refreshed listing may come in any.
    QStringList listed = FileNames();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{u"b.png"_qs, u"c.png"_qs}));
    // Sets name order before the filter changes; the fresh listing must then arrive sorted by it.
    ClickHeader(0);
    form.pop_ftype_All->trigger();
    EXPECT_EQ(FileNames(), (QStringList{u"a.txt"_qs, u"b.png"_qs, u"c.png"_qs, u"d.bmp"_qs}));
    EXPECT_EQ(form.popFileTypes->title(), u"FileType"_qs);
    QStringList masks;
    // Each entry carries its mask in the tool tip, so text and mask are compared as a pair.
    for (QAction* entry : form.popFileTypes->actions())
        masks << entry->text() + u'=' + entry->toolTip();
    EXPECT_EQ(masks, (QStringList{u"Bitmap(*.bmp)=*.bmp"_qs, u"JPEG(*.jpg)=*.jpg"_qs,
                                  u"GIF(*.gif)=*.gif"_qs, u"PNG(*.png)=*.png"_qs,
                                  u"AllFiles(*.*)=*.*"_qs}));
}

TEST_F(FileBrowser, AfterASortTheSelectionFollowsTheFiles) {
    MakeFile(u"prog/a.png"_qs, 40);
    MakeFile(u"prog/b.png"_qs, 10);
    MakeFile(u"prog/c.png"_qs, 30);
    MakeFile(u"prog/d.png"_qs, 20);
    TFormFileBrowser& form = Show();
    ASSERT_EQ(FileNames(), (QStringList{u"a.png"_qs, u"b.png"_qs, u"c.png"_qs, u"d.png"_qs}));
    ClickFile(0);
    ClickFile(2, Qt::ControlModifier); // a and c, the current row on c
    ClickHeader(2);                    // by size: b d c a
    ASSERT_EQ(FileNames(), (QStringList{u"b.png"_qs, u"d.png"_qs, u"c.png"_qs, u"a.png"_qs}));
    // File a moved from row 0 to row 3, which shows that the selection follows files and not rows.
    // File c is at row 2 both before and after.
    EXPECT_EQ(form.ListBoxFiles->SelectedRows(), (std::vector<int>{2, 3}));
    EXPECT_EQ(form.ListBoxFiles->ItemIndex(), 2);
    QTest::keyClick(form.ListBoxFiles, Qt::Key_Return);
    EXPECT_EQ(Added, QStringList{ExeDir + u"c.png|"_qs + ExeDir + u"a.png"_qs}); // in row order
}

TEST_F(FileBrowser, PreviewShowsOnePictureWithItsSize) {
    MakePicture(Path(u"prog"_qs), u"a.png"_qs, 640, 480);
    MakeFile(u"prog/b.txt"_qs, 5);
    MakeFile(u"prog/c.png"_qs, 5); // no picture inside
    TFormFileBrowser& form = Show();
    ClickFile(0);
    EXPECT_EQ(form.PreviewPath, ExeDir + u"a.png"_qs);
    EXPECT_EQ(form.LabelPicInfo->text(), u"a.png\n640 \u00D7 480"_qs);
    EXPECT_EQ(form.ImagePreview->PictureSize(), QSize(640, 480));
    // 640 by 480 is scaled until it fills the width of the pane.
    EXPECT_EQ(form.ImagePreview->PictureRect().width(), form.ImagePreview->width());
    // The same picture again is not loaded again: a broken file in its place goes unnoticed.
    QFile::remove(Path(u"prog/a.png"_qs));
    // Three bytes that cannot be decoded: loading them would add an error line and change the
    // label.
    MakeFile(u"prog/a.png"_qs, 3);
    form.ListBoxFilesClick();
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_EQ(form.LabelPicInfo->text(), u"a.png\n640 \u00D7 480"_qs);
    ClickFile(1, Qt::ControlModifier); // two selected: empty
    EXPECT_TRUE(form.PreviewPath.isEmpty());
    EXPECT_TRUE(form.LabelPicInfo->text().isEmpty());
    EXPECT_TRUE(form.ImagePreview->IsEmpty());
    // The pane was emptied, so the same path counts as new and the file is read again: 8 by 6 now,
    // not 640 by 480.
    MakePicture(Path(u"prog"_qs), u"a.png"_qs, 8, 6);
    ClickFile(0);
    EXPECT_EQ(form.LabelPicInfo->text(), u"a.png\n8 \u00D7 6"_qs);
    // A picture that cannot be loaded is an error line; the previous one stays.
    ClickFile(2);
    // Asserted, not just expected, because the next line reads Errors[0].
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], rsPictureLoadError.arg(ExeDir + u"c.png"_qs) + rsBadPicture);
    // The path stays with the picture still shown, although row 2 is now the selected one.
    EXPECT_EQ(form.PreviewPath, ExeDir + u"a.png"_qs);
    ClickFile(1); // a text file empties the pane
    EXPECT_TRUE(form.PreviewPath.isEmpty());
    EXPECT_TRUE(form.ImagePreview->IsEmpty());
}

TEST_F(FileBrowser, EnterAndDoubleClickAddTheSelectedFilesInListOrder) {
    for (const char* name : {"a.png", "b.txt", "c.bmp", "d.gif"})
        MakeFile(u"prog/"_qs + QString::fromLatin1(name));
    TFormFileBrowser& form = Show();
    TVXListBox* list = form.ListBoxFiles;
    list->setFocus();
    // The host is called with no paths, which accounts for the empty first entry in Added.
    QTest::keyClick(list, Qt::Key_Return); // nothing selected: the item list is refreshed anyway
    // Clicked in the order 3, 1, 0 but expected as a, b, d, so the order of clicks must not
    // matter.
    ClickFile(3);
    ClickFile(1, Qt::ControlModifier);
    ClickFile(0, Qt::ControlModifier);
    // Key_Enter is the keypad key; Key_Return was used above, and both must add files.
    QTest::keyClick(list, Qt::Key_Enter);
    // Double-clicking row 2 replaces the three selected rows, so c.bmp is added alone.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->ItemRect(2).center());
    EXPECT_EQ(Added,
              (QStringList{QString(),
                           ExeDir + u"a.png|"_qs + ExeDir + u"b.txt|"_qs + ExeDir + u"d.gif"_qs,
                           ExeDir + u"c.bmp"_qs}));
    // A new listing starts without a selection, so nothing of another folder is added.
    form.RefreshFileList();
    EXPECT_EQ(list->SelCount(), 0);
}

TEST_F(FileBrowser, AFolderAndAPictureWhoseNamesAreNoUtf8AreEnteredShownAndNotAdded) {
    // "写真" and "テスト.png" in Shift-JIS, as old archives unpack them.
    TRawNames raw;
    const QString folder = raw.MakeDir(ExeDir, "\x8e\xca\x90\x5e");
    // The picture is saved under a plain name first and then moved to the raw one inside the
    // folder.
    const QString picture = raw.MoveTo(MakePicture(ExeDir, u"made.png"_qs, 5, 2), folder,
                                       "\x83\x65\x83\x58\x83\x67.png");
    // Byte 83 cannot start a UTF-8 character and shows as U+FFFD, while 65, 58 and 67 are the
    // letters e, X and g. The six bytes thus give six characters.
    const QString shownName = u"\uFFFDe\uFFFDX\uFFFDg.png"_qs;
    TFormFileBrowser& form = Show();
    const int row = form.DirItems.IndexOfPath(folder);
    ASSERT_GE(row, 0);
    QTest::mouseDClick(form.ListBoxDir->viewport(), Qt::LeftButton, {},
                       form.ListBoxDir->ItemRect(row).center());
    EXPECT_EQ(form.CurDir, folder);
    EXPECT_EQ(form.ListBoxDir->ItemIndex(), form.DirItems.IndexOfPath(folder));
    ASSERT_EQ(form.FileItems.Count(), 1);
    EXPECT_EQ(VXDisplayName(form.FileItems.Items(0)->FileName), shownName);
    // The recent-folders list is text: the folder is not kept there.
    EXPECT_EQ(form.RecentDirs(), QStringList{ExeDir});
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'|').toStdString();

    ClickFile(0);
    // The path keeps the raw name, which is what opens the file; the label gets the displayable
    // one.
    EXPECT_EQ(form.PreviewPath, picture);
    EXPECT_EQ(form.ImagePreview->PictureSize(), QSize(5, 2));
    EXPECT_EQ(form.LabelPicInfo->text(), shownName + u"\n5 \u00D7 2"_qs);

    // Enter adds nothing and gives one line naming it as it can be shown.
    form.ListBoxFiles->setFocus();
    QTest::keyClick(form.ListBoxFiles, Qt::Key_Return);
    // The host is still called, but with the file left out, so the single entry is empty.
    EXPECT_EQ(Added, QStringList{QString()});
    EXPECT_EQ(Errors, QStringList{rsNameNotText.arg(VXDisplayName(picture))});
    // 0xDC83 is a lone surrogate, 0xDC00 plus the byte 83, and must not leak into text meant for
    // display.
    EXPECT_FALSE(Errors.join(QString()).contains(QChar(0xDC83)));

    // Backspace leaves it, and the folder left stays highlighted.
    form.ListBoxDir->setFocus();
    QTest::keyClick(form.ListBoxDir, Qt::Key_Backspace);
    EXPECT_EQ(form.CurDir, ExeDir);
    EXPECT_EQ(form.ListBoxDir->ItemIndex(), form.DirItems.IndexOfPath(folder));
}

TEST_F(FileBrowser, IconsOnlyForDrawnRowsOnePerTypeAndDeletedFilesGrey) {
    // Names run from f000.png to f199.png and then f200.txt to f399.txt, so in name order the top
    // of the list holds one type and the bottom the other.
    for (int i = 0; i < 400; ++i)
        MakeFile(u"prog/f%1.%2"_qs.arg(i, 3, 10, QChar(u'0')).arg(i < 200 ? u"png"_qs : u"txt"_qs));
    TFormFileBrowser& form = Show();
    // grab paints the list at once, so the lookups for the visible rows are done when it returns.
    form.ListBoxFiles->grab();
    // Only the first rows are drawn, all of one type.
    EXPECT_EQ(form.FileIconLookups(), 1);
    EXPECT_FALSE(form.FileItems.Items(0)->Icon.isNull());
    EXPECT_TRUE(form.FileItems.Items(399)->Icon.isNull());
    form.ListBoxFiles->scrollToBottom();
    form.ListBoxFiles->grab();
    // The bottom rows are all txt, so one more lookup serves them together.
    EXPECT_EQ(form.FileIconLookups(), 2);
    EXPECT_FALSE(form.FileItems.Items(399)->Icon.isNull());

    form.ListBoxFiles->scrollToTop();
    // Deleted without a new listing: the row stays, and painting has to notice that its file is
    // gone.
    QFile::remove(Path(u"prog/f001.png"_qs));
    const QImage image = form.ListBoxFiles->viewport()->grab().toImage();
    const QRect row = form.ListBoxFiles->ItemRect(1);
    // Samples near the right edge, just under the top of the row, to hit background rather than
    // icon or text.
    EXPECT_EQ(image.pixelColor(image.width() - 2, row.top() + 1), QColor(248, 248, 248));
    const QRect kept = form.ListBoxFiles->ItemRect(2);
    // The next row's file still exists and keeps the normal background, so the grey belongs to the
    // deleted file alone.
    EXPECT_EQ(image.pixelColor(image.width() - 2, kept.top() + 1),
              form.ListBoxFiles->palette().base().color());
}

TEST_F(FileBrowser, FoldersThatCannotBeReadGiveAnErrorLineAndLeaveItUsable) {
    ASSERT_TRUE(QDir(Dir.path()).mkpath(u"prog/gone"_qs));
    ASSERT_TRUE(QDir(Dir.path()).mkpath(u"prog/kept"_qs));
    // The link's target does not exist, so the name is present in the folder but leads nowhere.
    ASSERT_TRUE(QFile::link(Path(u"prog/nowhere"_qs), Path(u"prog/dangling"_qs)));
    TFormFileBrowser& form = Show();
    const QString gone = ExeDir + u"gone"_qs + PathDelimW();
    // Entered while it still exists, so that it is the current folder when it vanishes.
    form.SetDir(gone);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    form.png1->trigger(); // lists the vanished folder again
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], rsFolderReadError.arg(gone) + rsNoSuchFolder.arg(gone));
    EXPECT_EQ(form.FileItems.Count(), 0);
    form.SetDir(ExeDir + u"dangling"_qs); // not a folder: not entered
    // Refusing the link leaves the browser in the vanished folder and adds no error line, as the
    // final count of one confirms.
    EXPECT_EQ(form.CurDir, gone);
    QTest::keyClick(form.ListBoxDir, Qt::Key_Backspace);
    EXPECT_EQ(form.CurDir, ExeDir);
    // Passed without a trailing delimiter; CurDir gets one added.
    form.SetDir(ExeDir + u"kept"_qs);
    EXPECT_EQ(form.CurDir, ExeDir + u"kept"_qs + PathDelimW());
    EXPECT_EQ(Errors.size(), 1);
}

TEST(FileBrowserInMainWindow, AddsHiddenItemsToTheCurrentFrameAndKeepsTheRecentList) {
    TMainWindowFixture fixture;
    // The fixture's folder serves as the program's folder here. Setting must exist, or the
    // recent-folders file would not be written.
    ASSERT_TRUE(QDir(fixture.Dir.path()).mkpath(u"Setting"_qs));
    const QString picA = MakePicture(fixture.Dir.path(), u"a.png"_qs);
    const QString picB = MakePicture(fixture.Dir.path(), u"b.bmp"_qs);
    TFormMain& form = fixture.Start();
    form.CreateSideWindows();
    TFormFileBrowser* browser = form.FormFileBrowser;
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->parentWidget(), &form);
    EXPECT_EQ(browser->CurDir, form.ExeDir);
    // The added files need a current frame to go into.
    TVXList* frame = fixture.AddFrame();
    browser->ShowBrowser();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    const QStringList names = {browser->FileItems.Items(0)->FileName,
                               browser->FileItems.Items(1)->FileName};
    ASSERT_EQ(names, (QStringList{u"a.png"_qs, u"b.bmp"_qs}));
    browser->ListBoxFiles->SetSelected(0, true);
    browser->ListBoxFiles->SetSelected(1, true);
    // The handler is called directly, so the test depends on the two selected rows and not on a
    // mouse position.
    browser->ListBoxFilesDblClick();
    ASSERT_EQ(frame->Count(), 2);
    EXPECT_EQ(frame->Items(0)->Path, picA);
    EXPECT_EQ(frame->Items(1)->Path, picB);
    EXPECT_FALSE(frame->Items(0)->Visible);
    EXPECT_EQ(form.ListBoxItems->Count(), 2);
    // Taken now because the path comes from the main window, which the next line destroys.
    const QString recentFile = form.SettingPath(rsDirRecentFile);
    fixture.Form.reset();
    QStringList recent;
    ASSERT_TRUE(ReadUtf16Lines(recentFile, recent));
    // The start folder is the sole entry: adding files from it puts nothing more in the list.
    EXPECT_EQ(recent, QStringList{QDir::toNativeSeparators(fixture.Dir.path()) + PathDelimW()});
}

} // namespace
