// The find dialog: its pages, the histories and their files, the folder picker.
#include "UiSupport.h"
#include "VXApp.h"
#include "VXConst.h"
#include "VXFind.h"
#include "VXHistoryFile.h"
#include "VXTextFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Lists the stored entries from the top down, so comparing the result also checks their order. The
// text in the edit field is not part of it.
QStringList Entries(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QByteArray Utf16File(const QStringList& lines) {
    // FF FE marks UTF-16 with the low byte first. The text below is copied in the byte order of
    // the machine, so mark and text agree on a little-endian one.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QString& line : lines) {
        const QString text = line + QStringLiteral("\r\n");
        // size() counts 16-bit units, not bytes: "kept" with its line end is 6 units, hence 12
        // bytes, and 14 with the mark.
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    return bytes;
}

// A program folder with its Setting folder, a dialog over it and a log of reported errors.
class FindDlg : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        // The trailing slash matters, because Setting() and the tests append folder names
        // directly.
        ExeDir = Dir.path() + u'/';
        QDir(Dir.path()).mkdir(rsSettingDir);
        // The handler captures this fixture, so TearDown has to take it back under the same Owner
        // before the fixture is destroyed.
        TVXApplication::Instance()->SetExceptionHandler(&Owner,
                                                        [this](const QString& t) { Errors << t; });
    }
    void TearDown() override { TVXApplication::Instance()->ResetExceptionHandler(&Owner); }

    // The histories are read while the dialog is built, so files that a test prepares must exist
    // before this call. Destroying the returned dialog writes them back, which is why some tests
    // keep it in an inner scope.
    std::unique_ptr<TFormFindDlg> Make() {
        return std::make_unique<TFormFindDlg>(nullptr, ExeDir,
                                              [this]() -> TVXPrompts& { return Prompts; });
    }
    QString Setting(const QString& name) const { return ExeDir + rsSettingDir + u'/' + name; }

    QTemporaryDir Dir;
    QString ExeDir;
    QObject Owner;
    TFakePrompts Prompts;
    QStringList Errors;
};

} // namespace

TEST_F(FindDlg, StartsWithBothPagesAndTheirDefaults) {
    auto dlg = Make();
    EXPECT_EQ(dlg->windowTitle(), rsFindCaption);
    EXPECT_EQ(dlg->height(), 193);
    EXPECT_EQ(dlg->PageControlFind->tabText(0), rsFindItemPage);
    EXPECT_EQ(dlg->PageControlFind->tabText(1), rsFindFilePage);
    EXPECT_TRUE(dlg->CheckFrameAll->isChecked());
    EXPECT_TRUE(dlg->CheckSub->isChecked());
    EXPECT_FALSE(dlg->ComboTypes->isEditable());
    EXPECT_EQ(Entries(dlg->ComboTypes),
              QStringList({"全てのファイル(*.*)", "Bitmap(*.bmp)", "Jpeg(*.jpg)", "Jpeg(*.jpeg)",
                           "Gif(*.gif)", "Png(*.png)"}));
    EXPECT_EQ(dlg->ComboTypes->currentIndex(), 0);
    for (QComboBox* box : {dlg->ComboItemName, dlg->ComboFileName, dlg->ComboFileDir}) {
        EXPECT_TRUE(box->isEditable());
        EXPECT_TRUE(box->currentText().isEmpty());
    }
    EXPECT_EQ(dlg->ButtonDir->focusPolicy(), Qt::NoFocus);

    // Enter presses no button; Esc is Cancel.
    dlg->open();
    dlg->ComboItemName->setEditText("typed");
    QTest::keyClick(dlg->ComboItemName, Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(dlg->ComboItemName->count(), 0); // Cancel records nothing
}

// Labels wider than their designed column (glyphs of the font found, another scale factor) move
// the fields right and widen the dialog: no label reaches the page's edge or its field.
TEST_F(FindDlg, LabelsKeepClearOfThePageEdgeAndTheirFields) {
    auto dlg = Make();
    const std::pair<QLabel*, QWidget*> rows[] = {{dlg->LabelItem, dlg->ComboItemName},
                                                 {dlg->LabelFileName, dlg->ComboFileName},
                                                 {dlg->LabelFileDir, dlg->ComboFileDir},
                                                 {dlg->Label1, dlg->ComboTypes}};
    for (const auto& [label, field] : rows) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->x(), 8);
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_LT(label->geometry().right(), field->x());
    }
    EXPECT_GE(dlg->width(), 417);
    EXPECT_EQ(dlg->PageControlFind->width(), dlg->width());
    EXPECT_LT(dlg->ButtonCancel->geometry().right(), dlg->width());
    EXPECT_LT(dlg->ComboItemName->geometry().right(), dlg->TabSheetItem->width());
}

TEST_F(FindDlg, AddHistoryMovesEntriesToTheTopIgnoringLetterCase) {
    auto dlg = Make();
    QComboBox* box = dlg->ComboItemName;
    TFormFindDlg::AddHistory(box, "first");
    TFormFindDlg::AddHistory(box, "Second");
    TFormFindDlg::AddHistory(box, "");
    EXPECT_EQ(Entries(box), QStringList({"Second", "first"}));
    TFormFindDlg::AddHistory(box, "FIRST");
    EXPECT_EQ(Entries(box), QStringList({"first", "Second"}));
    EXPECT_EQ(box->currentText(), "first"); // as stored, not as typed
    for (int i = 0; i < 500; ++i)
        TFormFindDlg::AddHistory(box, QString::number(i));
    EXPECT_EQ(box->count(), 502); // below the limit nothing goes
}

// A history keeps its newest entries: a long file is read to its first ones, and an entry
// added past the limit lets the oldest go, in the box and in the file written after it.
TEST_F(FindDlg, HistoriesKeepTheirNewestEntries) {
    QStringList lines;
    for (int i = 0; i < VXMaxHistoryEntries + 500; ++i)
        lines << QStringLiteral("entry %1").arg(i);
    ASSERT_TRUE(WriteTestFile(Setting(rsFindItemHistory), Utf16File(lines)));
    {
        auto dlg = Make();
        EXPECT_EQ(Entries(dlg->ComboItemName), lines.mid(0, VXMaxHistoryEntries));
        TFormFindDlg::AddHistory(dlg->ComboItemName, "new");
        TFormFindDlg::AddHistory(dlg->ComboItemName, "ENTRY 5"); // moves, drops nothing
        EXPECT_EQ(dlg->ComboItemName->count(), VXMaxHistoryEntries);
    }
    QStringList expected = QStringList{"entry 5", "new"} + lines.mid(0, VXMaxHistoryEntries - 1);
    expected.removeAt(7); // "entry 5" moved to the top
    EXPECT_EQ(ReadTestFile(Setting(rsFindItemHistory)), Utf16File(expected));
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(FindDlg, OkRecordsOnlyTheActivePagesText) {
    auto dlg = Make();
    dlg->open();
    // The page must be chosen before OK, since it decides which text is stored. All three fields
    // are filled, and only the file name may reach its list.
    dlg->SetActivePage(TFormFindDlg::pgFile);
    dlg->ComboItemName->setEditText("item text");
    dlg->ComboFileName->setEditText("file text");
    dlg->ComboFileDir->setEditText("/typed/folder");
    QTest::mouseClick(dlg->ButtonOK, Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(Entries(dlg->ComboFileName), QStringList{"file text"});
    EXPECT_EQ(dlg->ComboItemName->count(), 0);
    EXPECT_EQ(dlg->ComboFileDir->count(), 0);
    EXPECT_EQ(dlg->ComboFileDir->currentText(), "/typed/folder"); // used, not recorded
}

TEST_F(FindDlg, ASearchWritesItsHistoryAtOnceSoThatACrashKeepsIt) {
    auto dlg = Make();
    dlg->open();
    dlg->ComboItemName->setEditText("kept");
    QTest::mouseClick(dlg->ButtonOK, Qt::LeftButton);
    // The dialog is still alive: nothing was written at its end.
    EXPECT_EQ(ReadTestFile(Setting(rsFindItemHistory)), Utf16File({"kept"}));
    EXPECT_TRUE(Errors.isEmpty());

    // Without a Setting folder a run leaves no files, now as at exit.
    ASSERT_TRUE(QDir(ExeDir + rsSettingDir).removeRecursively());
    // The same dialog runs again, still holding "kept" in its list, but now has no folder to write
    // to. OK must still accept, without an error and without creating the folder.
    dlg->open();
    dlg->ComboItemName->setEditText("again");
    QTest::mouseClick(dlg->ButtonOK, Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(QFileInfo::exists(ExeDir + rsSettingDir));
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(FindDlg, HistoriesSurviveRestartsAsUtf16WithAByteOrderMark) {
    // Written by other tools: UTF-8 with its mark, and the ANSI code page without one.
    ASSERT_TRUE(WriteTestFile(Setting(rsFindItemHistory), "\xEF\xBB\xBF"
                                                          "写真\r\nold\n\nlast"));
    ASSERT_TRUE(WriteTestFile(Setting(rsFindFileHistory), EncodeCp932("画像\r\npng\r\n")));
    {
        auto dlg = Make();
        // Both kinds of line end split the text, and the last line counts without one. The blank
        // line stays as an entry, although AddHistory would refuse empty text.
        EXPECT_EQ(Entries(dlg->ComboItemName), QStringList({"写真", "old", "", "last"}));
        EXPECT_TRUE(dlg->ComboItemName->currentText().isEmpty());
        // The line end that closes the file adds no empty entry after "png".
        EXPECT_EQ(Entries(dlg->ComboFileName), QStringList({"画像", "png"}));
        EXPECT_EQ(dlg->ComboFileDir->count(), 0); // no file, no entries, no error
        // Moves "png" from the second row to the top. The dialog is destroyed at the end of this
        // scope, and the files checked below are written then.
        TFormFindDlg::AddHistory(dlg->ComboFileName, "png");
    }
    EXPECT_EQ(ReadTestFile(Setting(rsFindFileHistory)), Utf16File({"png", "画像"}));
    // Nothing was added to this list, yet its file is now UTF-16, so an unchanged history is
    // rewritten too.
    EXPECT_EQ(ReadTestFile(Setting(rsFindItemHistory)), Utf16File({"写真", "old", "", "last"}));
    EXPECT_FALSE(QFile::exists(Setting(rsFindDirHistory))); // an empty box writes nothing
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(FindDlg, AFileThatCannotBeWrittenIsReportedAndStopsTheOnesAfterIt) {
    // A folder that bears the file's name makes the write fail.
    QDir(Dir.path()).mkpath(rsSettingDir + u'/' + rsFindItemHistory); // a folder in its place
    {
        auto dlg = Make();
        TFormFindDlg::AddHistory(dlg->ComboItemName, "a");
        TFormFindDlg::AddHistory(dlg->ComboFileName, "b");
    }
    // The item history is written first. Its failure ends the whole run, so "b" is not saved and
    // gives no second error.
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], rsWriteError.arg(Setting(rsFindItemHistory)) + rsNotAFile);
    EXPECT_FALSE(QFile::exists(Setting(rsFindFileHistory)));

    // Without the Setting folder nothing is written and nothing is created.
    QDir(ExeDir + rsSettingDir).removeRecursively();
    {
        auto dlg = Make();
        TFormFindDlg::AddHistory(dlg->ComboFileDir, "c");
    }
    // The dialog without a folder adds one report to the earlier one, 1 + 1 = 2, whereas OK
    // without the folder reports nothing.
    EXPECT_EQ(Errors.size(), 2);
    EXPECT_FALSE(QDir(ExeDir + rsSettingDir).exists());
}

TEST_F(FindDlg, BrowseStartsAtAnExistingFolderAndRecordsThePick) {
    auto dlg = Make();
    // This folder does not exist, so the picker is expected to start at ExeDir instead.
    dlg->ComboFileDir->setEditText("/no/such/folder");
    // One answer is used up per click, in this order; nullopt stands for Cancel.
    Prompts.FolderAnswers = {std::nullopt, QStringLiteral("/picked/one"),
                             QStringLiteral("/picked/two/")};
    dlg->ButtonDirClick(); // Cancel
    EXPECT_EQ(Prompts.Log.takeFirst(), "Folder|" + rsFindDirPrompt + "|" + ExeDir);
    EXPECT_EQ(dlg->ComboFileDir->currentText(), "/no/such/folder");
    EXPECT_EQ(dlg->ComboFileDir->count(), 0);

    dlg->ButtonDirClick();
    // The pick came without a slash at its end and gets one, while "/picked/two/" keeps the one it
    // has.
    EXPECT_EQ(dlg->ComboFileDir->currentText(), "/picked/one/");
    // An existing folder is used as the start just as typed, here without a slash at its end.
    dlg->ComboFileDir->setEditText(Dir.path());
    QTest::mouseClick(dlg->ButtonDir, Qt::LeftButton);
    EXPECT_EQ(Prompts.Log.last(), "Folder|" + rsFindDirPrompt + "|" + Dir.path());
    EXPECT_EQ(Entries(dlg->ComboFileDir), QStringList({"/picked/two/", "/picked/one/"}));
}

TEST_F(FindDlg, TypedTextStaysAsTypedAndTheStoredEntriesAreOffered) {
    auto dlg = Make();
    for (QComboBox* box : {dlg->ComboItemName, dlg->ComboFileName, dlg->ComboFileDir}) {
        TFormFindDlg::AddHistory(box, QStringLiteral("/x/alphabet/"));
        TFormFindDlg::AddHistory(box, QStringLiteral("alpha"));
        // AddHistory leaves the stored entry in the edit field, so it is emptied before typing.
        box->setEditText(QString());
        // An editable QComboBox has a completer by default, which would finish the text inline and
        // turn "al" into "alpha".
        EXPECT_EQ(box->completer(), nullptr);
        box->lineEdit()->setFocus();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("al"));
        EXPECT_EQ(box->currentText(), QStringLiteral("al"));
        QTest::keyClicks(box->lineEdit(), QStringLiteral("/x/"));
        EXPECT_EQ(box->currentText(), QStringLiteral("al/x/"));
        // Typing alone stores nothing: only the two entries added above are there.
        EXPECT_EQ(box->count(), 2);
    }
}
