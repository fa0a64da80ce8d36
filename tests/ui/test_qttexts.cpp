// Qt's own texts around the program's: Japanese dialogs, readable tool bar titles.
#include "UiSupport.h"
#include "VXQtTexts.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// True when the text holds kana or kanji.
bool IsJapanese(const QString& text) {
    // 0x3040 to 0x30FF holds hiragana and katakana, 0x4E00 to 0x9FFF the common kanji. One such
    // character is enough, so a label with a Latin shortcut letter still passes; an empty text
    // does not.
    for (QChar c : text)
        if ((c >= QChar(0x3040) && c <= QChar(0x30FF)) ||
            (c >= QChar(0x4E00) && c <= QChar(0x9FFF)))
            return true;
    return false;
}

// Installs Qt's Japanese texts for the test's duration; they leave with the translator.
class QtTexts : public ::testing::Test {
protected:
    void SetUp() override {
        Translator = VXQtTranslation();
        ASSERT_NE(Translator, nullptr)
            << "Qt's Japanese translation is missing (Debian package qt6-translations-l10n)";
        // Must come before a test creates its dialog, as the widgets fetch their texts while they
        // are built.
        ASSERT_TRUE(QCoreApplication::installTranslator(Translator.get()));
    }
    // The application does not own an installed translator. This pointer keeps it alive during the
    // test, and its destruction takes the texts out again, so other tests see Qt's default ones.
    std::unique_ptr<QTranslator> Translator;
};

TEST_F(QtTexts, FileDialogLabelsAndButtonsAreJapanese) {
    QFileDialog dlg(nullptr, QStringLiteral("t"), QDir::tempPath(), QStringLiteral("*.kvt"));
    // A native dialog would have no Qt child widgets to look up.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // The object names Qt gives to the labels inside its own file dialog. They are not translated,
    // so the lookup works in any language.
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto* label = dlg.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(IsJapanese(label->text())) << name << ": " << label->text().toStdString();
    }
    auto* buttons = dlg.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons())
        EXPECT_TRUE(IsJapanese(button->text())) << button->text().toStdString();
}

TEST_F(QtTexts, MessageBoxButtonsAreJapanese) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Clear確認"),
                    QStringLiteral("初期化しますか？"), QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_TRUE(IsJapanese(box.button(QMessageBox::Cancel)->text()))
        << box.button(QMessageBox::Cancel)->text().toStdString();
    // "OK" stays "OK" in Japanese, so only Cancel is told apart from English.
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')), QStringLiteral("OK"));
}

class ToolBarTitles : public ::testing::Test, public TMainWindowFixture {};

TEST_F(ToolBarTitles, ContextMenuShowsTitlesNotObjectNames) {
    TFormMain& form = Start();
    const QList<QToolBar*> bars = form.findChildren<QToolBar*>();
    // A fixed count, so a tool bar added later is noticed here and gets a readable title too.
    ASSERT_EQ(bars.size(), 4);
    // createPopupMenu() hands the menu to the caller, who has to delete it. It returns null if the
    // window has no tool bars or dock widgets.
    std::unique_ptr<QMenu> menu(form.createPopupMenu());
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    // Separators carry no title and would only add empty entries.
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) entries << action->text();
    for (QToolBar* bar : bars) {
        EXPECT_TRUE(IsJapanese(bar->windowTitle())) << bar->objectName().toStdString();
        EXPECT_TRUE(entries.contains(bar->windowTitle())) << bar->windowTitle().toStdString();
    }
    // Checked from the menu's side as well, so an entry that belongs to none of the bars found
    // above cannot show an object name either.
    for (const QString& entry : entries)
        EXPECT_FALSE(entry.startsWith(QStringLiteral("ToolBar"))) << entry.toStdString();
}

} // namespace
