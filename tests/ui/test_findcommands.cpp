// The find commands end to end: the shortcuts open the dialog on their page, OK runs the item
// search or starts a file search, and the hits land in the message list panel.
#include "UiSupport.h"
#include "VXConst.h"
#include "VXFind.h"
#include "VXFindSink.h"
#include "VXInfoPanel.h"
#include "VXItemSearch.h"
#include "VXListBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class FindCommands : public ::testing::Test, public TMainWindowFixture {
protected:
    void SetUp() override {
        TFormMain& form = Start();
        form.CreateSideWindows();
        form.resize(734, 760);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Presses the keys; fill runs in the dialog once it shows, then OK (ok) or Cancel.
    int Run(const QKeySequence& keys, const std::function<void(TFormFindDlg&)>& fill, bool ok) {
        int page = -1;
        TFormFindDlg& dlg = *Form->FormFindDlg;
        QTimer::singleShot(0, &dlg, [&] {
            page = dlg.ActivePage();
            if (fill) fill(dlg);
            QTest::mouseClick(ok ? dlg.ButtonOK : dlg.ButtonCancel, Qt::LeftButton);
        });
        // Shortcuts reach the active window; the offscreen platform leaves a closed dialog active.
        QApplication::setActiveWindow(Form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        QTest::keySequence(Form.get(), keys);
        EXPECT_FALSE(dlg.isVisible());
        return page;
    }
    QString Line(int line) const { return Form->InfoPanel->LineText(line); }
    TVXListBox& Infos() const { return *Form->ListBoxInfos; }
};

} // namespace

TEST_F(FindCommands, ShortcutsOpenTheirPageAndCancelDoesNothing) {
    EXPECT_EQ(Run(QKeySequence(Qt::CTRL | Qt::Key_F), {}, false), TFormFindDlg::pgItem);
    EXPECT_EQ(Run(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), {}, false), TFormFindDlg::pgFile);
    EXPECT_EQ(Form->Session.Infos().LineCount(), 0);
    // OK on the item page of a project without frames adds nothing either.
    Run(
        QKeySequence(Qt::CTRL | Qt::Key_F),
        [](TFormFindDlg& d) { d.ComboItemName->setEditText("a"); }, true);
    EXPECT_EQ(Form->Session.Infos().LineCount(), 0);
    EXPECT_EQ(Form->FormFindDlg->ComboItemName->count(), 1); // but the text joins its history
}

TEST_F(FindCommands, ItemSearchListsItsHitsAndADoubleClickSelectsTheItem) {
    TVXList* f0 = AddFrame();
    f0->Name = QStringLiteral("Frame1");
    AddItem(f0, QStringLiteral("/pics/a.png"));
    AddItem(f0, QStringLiteral("/pics/b.bmp"));
    TVXList* f1 = AddFrame();
    f1->Name = QStringLiteral("Frame2");
    AddItem(f1, QStringLiteral("/pics/c.gif"));
    AddItem(f1, QStringLiteral("/pics/A2.PNG"));
    Form->Session.SelectFrame(f0);

    Run(
        QKeySequence(Qt::CTRL | Qt::Key_F),
        [](TFormFindDlg& d) { d.ComboItemName->setEditText("png"); }, true);
    EXPECT_EQ(Infos().Count(), 4);
    EXPECT_EQ(Infos().ItemIndex(), 3); // the summary is the current line
    EXPECT_EQ(Line(0), QStringLiteral("[Item検索] \"png\""));
    EXPECT_EQ(Line(1), QStringLiteral(" ├ Frame1 - 1 a.png"));
    EXPECT_EQ(Line(2), QStringLiteral(" ├ Frame2 - 2 A2.PNG"));
    EXPECT_EQ(Line(3), QStringLiteral(" └ 2") + rsFoundCount);

    QTest::mouseDClick(Infos().viewport(), Qt::LeftButton, {}, Infos().ItemRect(2).center());
    EXPECT_EQ(Form->Session.CurFrame(), f1);
    EXPECT_EQ(Form->ListBoxItems->ItemIndex(), 1);

    // Only the selected frame when "全てのフレーム" is off.
    Run(
        QKeySequence(Qt::CTRL | Qt::Key_F),
        [](TFormFindDlg& d) { d.CheckFrameAll->setChecked(false); }, true);
    EXPECT_EQ(Line(Infos().Count() - 2), QStringLiteral(" ├ Frame2 - 2 A2.PNG"));
    EXPECT_EQ(Line(Infos().Count() - 3), QStringLiteral("[Item検索] \"png\""));
}

TEST_F(FindCommands, FileSearchFromEitherPageListsTheFilesAndItsSummary) {
    const QString root = Dir.path() + QStringLiteral("/tree");
    QDir().mkpath(root + QStringLiteral("/sub/.hidden"));
    for (const char* rel : {"Photo1.png", "photo2.jpeg", "photo.txt", "sub/PHOTO3.GIF",
                            "sub/.hidden/photo4.png", "other.bmp"})
        MakeTestFile(root, QString::fromLatin1(rel));
    // Opened with Ctrl+F, switched to the file page before OK.
    Run(
        QKeySequence(Qt::CTRL | Qt::Key_F),
        [&](TFormFindDlg& d) {
            d.SetActivePage(TFormFindDlg::pgFile);
            d.ComboFileName->setEditText("Photo");
            d.ComboFileDir->setEditText(root);
        },
        true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->FindSink->Searching(); }, 30000));
    ASSERT_EQ(Infos().Count(), 5);
    EXPECT_EQ(Line(0), QStringLiteral("[File検索] \"photo\""));
    QStringList hits = {Line(1), Line(2), Line(3)};
    hits.sort();
    EXPECT_EQ(hits, QStringList({" ├ " + root + "/Photo1.png", " ├ " + root + "/photo2.jpeg",
                                 " ├ " + root + "/sub/PHOTO3.GIF"}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ └ 3 件見つかりました  \\d+ms$"))
                    .match(Line(4))
                    .hasMatch())
        << Line(4).toStdString();
    EXPECT_EQ(Infos().ItemIndex(), 4);
    EXPECT_EQ(Form->FormFindDlg->ComboFileName->itemText(0), "Photo");
}

TEST_F(FindCommands, ClosingTheWindowWhileASearchRunsWaitsForNothing) {
    for (int d = 0; d < 40; ++d) {
        const QString folder = Dir.path() + QStringLiteral("/t/d%1").arg(d);
        QDir().mkpath(folder);
        for (int i = 0; i < 100; ++i)
            MakeTestFile(folder, QStringLiteral("p%1.png").arg(i));
    }
    QPointer<TVXFindFileThread> worker =
        Form->FindSink->StartFileSearch(Dir.path() + QStringLiteral("/t"), "p", true, 0);
    Form.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.isNull(); }, 30000));
}

TEST_F(FindCommands, RowsStayOnTheirEntriesWhileAFileSearchHandsOverHits) {
    const QString folder = Dir.path() + QStringLiteral("/many");
    QDir().mkpath(folder);
    for (int i = 0; i < 300; ++i)
        MakeTestFile(folder, QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0')));
    TVXList* frame = AddFrame();
    frame->Name = QStringLiteral("F");
    AddItem(frame, QStringLiteral("/pics/x.png"));
    AddItem(frame, QStringLiteral("/pics/wanted.png"));

    // The file search's group comes first; its hits are handed over only once events run, so the
    // item search's group stands below it and is pushed down by every batch.
    Form->FindSink->StartFileSearch(folder, QStringLiteral("p"), false, 0);
    SearchItems(Form->Session.Infos(), Form->Session.Frames(), -1, QStringLiteral("wanted"));
    Form->Session.RefreshInfoList();
    ASSERT_EQ(Infos().Count(), 4);
    const TVXInfoItem* hit = Form->Session.Infos().LineAt(2);
    ASSERT_EQ(hit->Kind, ikFindItemSub);
    QTest::mouseClick(Infos().viewport(), Qt::LeftButton, {}, Infos().ItemRect(2).center());
    ASSERT_EQ(Infos().ItemIndex(), 2);

    int batches = 0;
    bool checked = false;
    const auto conn = QObject::connect(Form->FindSink.get(), &TVXFindFileSink::LinesAdded, [&] {
        ++batches;
        // What is drawn is what is there, and the current row is still the item hit.
        EXPECT_EQ(Infos().Count(), Form->Session.Infos().LineCount());
        EXPECT_EQ(Form->Session.Infos().LineAt(Infos().ItemIndex()), hit);
        EXPECT_EQ(Line(Infos().ItemIndex()), QStringLiteral(" ├ F - 2 wanted.png"));
        if (checked) return;
        checked = true;
        // A double click on the row that shows the hit jumps to the item and adds nothing.
        Form->Session.SelectFrame(frame);
        QTest::mouseDClick(Infos().viewport(), Qt::LeftButton, {},
                           Infos().ItemRect(Infos().ItemIndex()).center());
        EXPECT_EQ(frame->Count(), 2);
        EXPECT_EQ(Form->ListBoxItems->ItemIndex(), 1);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->FindSink->Searching(); }, 30000));
    QObject::disconnect(conn);
    EXPECT_GE(batches, 2);
    EXPECT_TRUE(checked);
    EXPECT_EQ(Infos().Count(), 4 + 301);
    EXPECT_EQ(frame->Count(), 2);
}

TEST_F(FindCommands, TypingRightAfterTheShortcutFillsTheSearchText) {
    TVXList* frame = AddFrame();
    frame->Name = QStringLiteral("F");
    AddItem(frame, QStringLiteral("/pics/alpha.png"));
    AddItem(frame, QStringLiteral("/pics/alphabet.png"));
    TFormFindDlg& dlg = *Form->FormFindDlg;
    TFormFindDlg::AddHistory(dlg.ComboItemName, QStringLiteral("alphabet"));
    dlg.ComboItemName->setEditText(QString());
    for (const auto& [keys, box] :
         {std::pair{QKeySequence(Qt::CTRL | Qt::Key_F), dlg.ComboItemName},
          std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), dlg.ComboFileName}}) {
        QWidget* focused = nullptr;
        Run(
            keys,
            [&, typedInto = box](TFormFindDlg& d) { // clang captures no structured binding
                focused = d.focusWidget();          // where keys go once the dialog is active
                QTest::keyClicks(focused, QStringLiteral("alpha"));
                if (typedInto == d.ComboFileName) d.ComboFileDir->setEditText(Dir.path());
            },
            true);
        EXPECT_TRUE(focused == box || focused == static_cast<QWidget*>(box->lineEdit()));
        EXPECT_EQ(box->currentText(), QStringLiteral("alpha"));
    }
    // The item search ran on the typed prefix, not on the stored entry it begins.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->FindSink->Searching(); }, 30000));
    EXPECT_EQ(Line(0), QStringLiteral("[Item検索] \"alpha\""));
    EXPECT_EQ(Line(1), QStringLiteral(" ├ F - 1 alpha.png"));
    EXPECT_EQ(Line(2), QStringLiteral(" ├ F - 2 alphabet.png"));
}
