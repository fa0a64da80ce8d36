// The prompt service: its helpers and the default dialogs.
#include "VXPrompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

TEST(Prompt, FilterInQtForm) {
    // Text and pattern come in pairs. A text that already names its pattern in brackets stays as
    // it is; otherwise the pattern is added, with spaces in place of semicolons.
    EXPECT_EQ(VXFilterToQt(QStringLiteral("VextalFile(*.kvt)|*.kvt|AllFiles(*.*)|*.*")),
              QStringLiteral("VextalFile(*.kvt);;AllFiles(*.*)"));
    EXPECT_EQ(VXFilterToQt(QStringLiteral("Pictures|*.bmp;*.png|Text|*.txt")),
              QStringLiteral("Pictures (*.bmp *.png);;Text (*.txt)"));
    // A text without a pattern makes no pair and gives an empty filter, as does empty input.
    EXPECT_EQ(VXFilterToQt(QStringLiteral("Lonely")), QString());
    EXPECT_EQ(VXFilterToQt(QString()), QString());
}

TEST(Prompt, DefaultExtensionOnlyForNamesWithoutOne) {
    struct TCase {
        const char* Path;
        const char* Ext;
        const char* Result;
    };
    // Any extension in the file name counts, even a different one, but a dot in a folder name does
    // not. An empty extension, an empty path and a path that ends in a slash come back unchanged.
    const TCase cases[] = {
        {"/tmp/new", "kvt", "/tmp/new.kvt"},
        {"/tmp/new.kvt", "kvt", "/tmp/new.kvt"},
        {"/tmp/new.txt", "kvt", "/tmp/new.txt"},
        {"/tmp/dir.d/new", "kvt", "/tmp/dir.d/new.kvt"},
        {"/tmp/new", "", "/tmp/new"},
        {"", "kvt", ""},
        {"/tmp/", "kvt", "/tmp/"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(VXAddDefaultExt(QString::fromUtf8(c.Path), QString::fromUtf8(c.Ext)),
                  QString::fromUtf8(c.Result))
            << c.Path;
}

TEST(Prompt, ColoursInWindowsLayout) {
    // Red is in the lowest byte and blue in the third: 0x00332211 has red 0x11, green 0x22 and
    // blue 0x33.
    EXPECT_EQ(VXColorToQColor(0x00332211), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(VXColorToQColor(0x02FFFFFF), QColor(255, 255, 255)); // the bitmap flag is ignored
    EXPECT_EQ(QColorToVXColor(QColor(0x11, 0x22, 0x33)), 0x00332211);
    // 160 is 0xA0 and 164 is 0xA4; the blue 0xA4 ends up in front.
    EXPECT_EQ(QColorToVXColor(QColor(160, 160, 164)), 0x00A4A0A0);
}

// Runs `act` on the modal dialog that the prompt opens.
void OnModal(std::function<void(QWidget*)> act) {
    // Has to be called before the prompt, which blocks until its dialog closes. The timer fires in
    // the dialog's own event loop, when the dialog is already modal. The action is captured by
    // value because this function has returned by then.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

TEST(Prompt, QtTextPromptLimitsAndReturnsTheText) {
    TVXQtPrompts prompts;
    QString value = QStringLiteral("Frame1");
    OnModal([](QWidget* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("Frame1"));
        EXPECT_EQ(edit->maxLength(), 255);
        // QLineEdit cuts text set by program at its maximum length too, so 255 of the 300
        // characters remain.
        edit->setText(QString(300, u'x'));
        // Queued, so the dialog closes after this function has returned and not in the middle of
        // it.
        QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
    });
    ASSERT_TRUE(prompts.InputQuery(QStringLiteral("フレーム名変更"),
                                   QStringLiteral("名前を入力してください"), value));
    EXPECT_EQ(value, QString(255, u'x'));

    OnModal([](QWidget* dlg) { QMetaObject::invokeMethod(dlg, "reject", Qt::QueuedConnection); });
    // Cancelling returns false and leaves the caller's value as it was.
    EXPECT_FALSE(prompts.InputQuery(QStringLiteral("c"), QStringLiteral("p"), value));
    EXPECT_EQ(value, QString(255, u'x'));

    // A longer text already there (a memo from a project) survives OK unchanged, and typing
    // cannot make it longer.
    const QString memo = QString(150, u'm') + QString(152, u'\u3042');
    value = memo;
    OnModal([](QWidget* dlg) { QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection); });
    ASSERT_TRUE(prompts.InputQuery(QStringLiteral("c"), QStringLiteral("p"), value));
    EXPECT_EQ(value, memo);
    OnModal([](QWidget* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // Puts the cursor at the end without a selection; typing over selected text would replace
        // it.
        edit->end(false);
        QTest::keyClicks(edit, QStringLiteral("zz"));
        // The text's own length is the limit here, so "zz" is refused. Two backspaces make room
        // for two characters, and of "yyy" only "yy" fits: 300 + 2 = 302.
        EXPECT_EQ(edit->text().size(), 302);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QStringLiteral("yyy"));
        QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
    });
    ASSERT_TRUE(prompts.InputQuery(QStringLiteral("c"), QStringLiteral("p"), value));
    EXPECT_EQ(value, memo.left(300) + QStringLiteral("yy"));
}

TEST(Prompt, QtConfirmationIsTrueOnlyForOk) {
    TVXQtPrompts prompts;
    for (const QMessageBox::StandardButton button : {QMessageBox::Ok, QMessageBox::Cancel}) {
        OnModal([button](QWidget* dlg) {
            auto* box = qobject_cast<QMessageBox*>(dlg);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Clear確認"));
            EXPECT_EQ(box->text(), QStringLiteral("初期化しますか？"));
            // The click closes the box, which lets the waiting Confirm call return its answer.
            box->button(button)->click();
        });
        EXPECT_EQ(prompts.Confirm(QStringLiteral("Clear確認"), QStringLiteral("初期化しますか？")),
                  button == QMessageBox::Ok);
    }
}

TEST(Prompt, QtMessageBreaksLinesAtCarriageReturns) {
    TVXQtPrompts prompts;
    OnModal([](QWidget* dlg) {
        auto* box = qobject_cast<QMessageBox*>(dlg);
        ASSERT_NE(box, nullptr);
        // The carriage return of the input arrives as a line feed, and the space after it is kept.
        EXPECT_EQ(box->text(), QStringLiteral("Vextal2\n ver2.0.0.1"));
        box->button(QMessageBox::Ok)->click();
    });
    prompts.ShowMessage(QStringLiteral("バージョン情報"), QStringLiteral("Vextal2\r ver2.0.0.1"));
}

} // namespace
