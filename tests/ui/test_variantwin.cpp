// The variant export dialog, the sets window and the preview's compare view in the main window.
#include "UiSupport.h"
#include "VXPreview.h"
#include "VXSetsWindow.h"
#include "VXVariantDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class VariantWindows : public ::testing::Test, protected TMainWindowFixture {
protected:
    // A project of choice groups of these sizes, each item a picture of its own colour and
    // `side` pixels, saved as chars.kvt.
    TFormMain& StartWith(const std::vector<int>& groups, int side = 8) {
        TFormMain& form = Start();
        TVXSession& s = form.Session;
        int n = 0;
        for (size_t g = 0; g < groups.size(); ++g) {
            TVXList* frame = s.AddFrame(-1);
            s.RenameFrame(int(g), QStringLiteral("*g%1").arg(g));
            s.SelectFrame(frame);
            QStringList paths;
            for (int i = 0; i < groups[g]; ++i) {
                QImage image(side, side, QImage::Format_ARGB32);
                image.fill(QColor::fromHsv((n++ * 37) % 360, 200, 200));
                const QString path = Dir.filePath(QStringLiteral("g%1_%2.png").arg(g).arg(i));
                EXPECT_TRUE(image.save(path));
                paths << path;
            }
            s.AddItemFiles(paths);
        }
        s.SelectFrame(s.Frames().Frames(0));
        s.SetItemsVisible({0}, true);
        s.SaveProject(Dir.filePath(QStringLiteral("chars.kvt")));
        s.ClearHistory();
        return form;
    }
    TVXVariantDialog& Dialog(TFormMain& form) {
        form.menu_file_Variants->trigger();
        return *form.VariantDialog;
    }
    // The text of the last message line.
    QString LastLine(TFormMain& form) const {
        const TVXInfoList& infos = form.Session.Infos();
        const TVXInfoItem* item = infos.Items(infos.Count() - 1);
        if (const auto* m = dynamic_cast<const TVXInfoMessage*>(item)) return m->Text;
        if (const auto* e = dynamic_cast<const TVXInfoError*>(item)) return e->Text;
        return {};
    }
    QStringList Written(const QString& folder) const {
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }
};

} // namespace

// The count and the first names follow the options; a name that leaves the folder is refused
// before the export can start.
TEST_F(VariantWindows, TheDialogCountsAsTheOptionsChange) {
    TFormMain& form = StartWith({2, 3});
    TVXVariantDialog& dialog = Dialog(form);
    EXPECT_EQ(dialog.LabelCount->text(), QStringLiteral("6通り"));
    EXPECT_EQ(dialog.ListNames->item(0)->text(), QStringLiteral("chars_g0-g0_0_g1-g1_0.png"));
    dialog.CheckNone->setChecked(true);
    dialog.Recount();
    EXPECT_EQ(dialog.LabelCount->text(), QStringLiteral("12通り"));
    dialog.EditTemplate->setText(QStringLiteral("../{n}"));
    dialog.Recount();
    EXPECT_TRUE(dialog.LabelCount->text().contains(QStringLiteral("外")));
    EXPECT_FALSE(dialog.ButtonExport->isEnabled());
    EXPECT_FALSE(dialog.Start());
    // The document as it stands, saved or not, is what is counted.
    dialog.EditTemplate->setText(QStringLiteral("{n}"));
    form.Session.SelectFrame(form.Session.Frames().Frames(1));
    form.Session.AddItemFiles({Dir.filePath(QStringLiteral("g0_0.png"))});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialog.LabelCount->text() == QStringLiteral("15通り"); }));
    EXPECT_TRUE(dialog.ButtonExport->isEnabled());
}

// The export runs on workers: the window's event loop keeps running, every file is written and
// one message line tells the count, the folder and the time.
TEST_F(VariantWindows, TheExportWritesEveryFileWhileTheWindowAnswers) {
    TFormMain& form = StartWith({2, 3, 2});
    TVXVariantDialog& dialog = Dialog(form);
    const QString out = Dir.filePath(QStringLiteral("out"));
    dialog.EditFolder->setText(out);
    QSignalSpy finished(&dialog, &TVXVariantDialog::Finished);
    ASSERT_TRUE(dialog.Start());
    bool answered = false;
    QTimer::singleShot(0, &form, [&] { answered = true; });
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(answered);
    EXPECT_EQ(Written(out).size(), 12);
    const QString line = LastLine(form);
    EXPECT_TRUE(line.contains(QStringLiteral("12枚"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QDir::toNativeSeparators(out))) << line.toStdString();
    EXPECT_FALSE(dialog.Running());
}

// Cancel stops the run: the files that are there are whole pictures, fewer than the set.
TEST_F(VariantWindows, CancelLeavesOnlyWholeFiles) {
    TFormMain& form = StartWith({6, 6, 6}, 512);
    TVXVariantDialog& dialog = Dialog(form);
    const QString out = Dir.filePath(QStringLiteral("out"));
    dialog.EditFolder->setText(out);
    QSignalSpy finished(&dialog, &TVXVariantDialog::Finished);
    ASSERT_TRUE(dialog.Start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Written(out).isEmpty() || !dialog.Running(); }));
    dialog.Cancel();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(dialog.LastResult().Cancelled);
    const QStringList files = Written(out);
    EXPECT_LT(files.size(), 216);
    EXPECT_EQ(files.size(), dialog.LastResult().Names.size());
    for (const QString& file : files) {
        QImageReader reader(file);
        const QImage image = reader.read();
        EXPECT_FALSE(image.isNull()) << file.toStdString() << reader.errorString().toStdString();
    }
    const QString line = LastLine(form);
    EXPECT_TRUE(line.contains(QStringLiteral("中止"))) << line.toStdString();
}

// A set stored from the window, applied by a double click as one step and undone; the compare
// view shows the set while held and tints where it differs.
TEST_F(VariantWindows, ASetIsAppliedUndoneAndCompared) {
    TFormMain& form = StartWith({2}, 16);
    TVXSession& s = form.Session;
    form.menu_show_Sets->trigger();
    TVXSetsWindow& window = *form.FormSets;
    s.SetItemsVisible({0}, false);
    s.SetItemsVisible({1}, true);
    Prompts.InputAnswers.push_back(QStringLiteral("second"));
    window.AddCurrent();
    ASSERT_EQ(window.ListSets->count(), 1);
    EXPECT_EQ(window.ListSets->item(0)->text(), QStringLiteral("second"));
    s.SetItemsVisible({0}, true);
    s.SetItemsVisible({1}, false);
    s.WaitForPictures();
    form.AppEventsVXIdle();
    EXPECT_TRUE(form.menu_show_Compare->isEnabled());

    form.resize(400, 400);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const auto pixel = [&] {
        form.Preview->repaint();
        return form.Preview->ViewBitmap.pixel(4, 4);
    };
    const QRgb mine = pixel();
    const QRgb background = form.Preview->ViewBitmap.pixel(30, 30);
    emit window.ButtonHold->pressed();
    const QRgb theirs = pixel();
    EXPECT_NE(theirs, mine);
    emit window.ButtonHold->released();
    EXPECT_EQ(pixel(), mine);
    // The entry's key: shown while it is down, the project again once it is let go.
    form.menu_show_Compare->trigger();
    EXPECT_EQ(pixel(), theirs);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F6, Qt::NoModifier);
    QApplication::sendEvent(form.Preview, &release);
    EXPECT_EQ(pixel(), mine);
    form.menu_show_CompareTint->trigger();
    const QRgb tinted = pixel();
    EXPECT_NE(tinted, mine);
    EXPECT_EQ(form.Preview->ViewBitmap.pixel(30, 30), background) << "outside both: not tinted";
    form.menu_show_CompareTint->trigger();
    EXPECT_EQ(pixel(), mine);

    const int steps = s.History().count();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint at = window.ListSets->visualItemRect(window.ListSets->item(0)).center();
    QTest::mousePress(window.ListSets->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window.ListSets->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(s.History().count(), steps + 1);
    EXPECT_TRUE(s.Frames().Frames(0)->Items(1)->Visible);
    EXPECT_FALSE(s.Frames().Frames(0)->Items(0)->Visible);
    EXPECT_EQ(pixel(), theirs);
    s.Undo();
    EXPECT_TRUE(s.Frames().Frames(0)->Items(0)->Visible);
    EXPECT_EQ(pixel(), mine);
}
