#include "VXFind.h"

#include "FileUtilsW.h"
#include "VXApp.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXHistoryFile.h"
#include "VXLayoutUtils.h"
#include "VXPrompt.h"
#include "VXSettingDir.h"
#include "VXTextFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <algorithm>

namespace {

// The least room between a label and the page's left edge.
constexpr int LabelMargin = 8;

QLabel* MakeLabel(QWidget* page, const char* name, const QString& text, QRect r) {
    auto* label = new QLabel(text, page);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Right-aligned at the designed right edge; a font with wider glyphs grows it to the left.
    const int width = std::max(r.width(), label->sizeHint().width());
    label->setGeometry(r.right() + 1 - width, r.top(), width, r.height());
    return label;
}

QComboBox* MakeCombo(QWidget* page, const char* name, int left, int top, int width, bool editable) {
    auto* box = new QComboBox(page);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    // The histories are kept by AddHistory alone; Enter in the field adds nothing by itself.
    box->setInsertPolicy(QComboBox::NoInsert);
    // The field holds exactly what was typed: no stored entry completes it (which would narrow
    // a search silently); the stored entries are offered in the list.
    if (editable) box->setCompleter(nullptr);
    box->setGeometry(left, top, width, box->sizeHint().height());
    return box;
}

QCheckBox* MakeCheck(QWidget* page, const char* name, const QString& text, QRect r) {
    auto* check = new QCheckBox(text, page);
    check->setObjectName(QString::fromLatin1(name));
    check->setChecked(true);
    check->setGeometry(r);
    return check;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect r) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // No button is the default: Enter presses none of them.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(r);
    return button;
}

} // namespace

TFormFindDlg::TFormFindDlg(QWidget* parent, const QString& exeDir,
                           std::function<TVXPrompts&()> prompts, const QString& startDir)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      FExeDir(exeDir), FStartDir(startDir.isEmpty() ? exeDir : startDir),
      FPrompts(std::move(prompts)) {
    setObjectName(QStringLiteral("FormFindDlg"));
    setWindowTitle(rsFindCaption);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(417, 193);

    PageControlFind = new QTabWidget(this);
    PageControlFind->setObjectName(QStringLiteral("PageControlFind"));
    PageControlFind->setGeometry(0, 0, 417, 153);
    TabSheetItem = new QWidget;
    TabSheetItem->setObjectName(QStringLiteral("TabSheetItem"));
    TabSheetFile = new QWidget;
    TabSheetFile->setObjectName(QStringLiteral("TabSheetFile"));
    PageControlFind->addTab(TabSheetItem, rsFindItemPage);
    PageControlFind->addTab(TabSheetFile, rsFindFilePage);

    LabelItem = MakeLabel(TabSheetItem, "LabelItem", rsFindTextLabel, {19, 16, 70, 13});
    CheckFrameAll = MakeCheck(TabSheetItem, "CheckFrameAll", rsFindFrameAll, {88, 40, 121, 17});
    LabelFileName = MakeLabel(TabSheetFile, "LabelFileName", rsFindTextLabel, {19, 16, 70, 13});
    LabelFileDir = MakeLabel(TabSheetFile, "LabelFileDir", rsFindDirLabel, {30, 40, 59, 13});
    ButtonDir = MakeButton(TabSheetFile, "ButtonDir", rsFindDirButton, {332, 36, 49, 22});
    ButtonDir->setFocusPolicy(Qt::NoFocus);
    ButtonDir->setEnabled(bool(FPrompts));
    Label1 = MakeLabel(TabSheetFile, "Label1", rsFindTypeLabel, {11, 64, 78, 13});
    ComboTypes = MakeCombo(TabSheetFile, "ComboTypes", 100, 60, 145, false);
    for (const QString& type : rsFindTypes)
        ComboTypes->addItem(type);
    ComboTypes->setCurrentIndex(0);
    CheckSub = MakeCheck(TabSheetFile, "CheckSub", rsFindSubDirs, {88, 88, 185, 17});
    ButtonOK = MakeButton(this, "ButtonOK", QStringLiteral("OK"), {208, 160, 75, 25});
    ButtonCancel = MakeButton(this, "ButtonCancel", QStringLiteral("Cancel"), {320, 160, 75, 25});

    connect(ButtonDir, &QPushButton::clicked, this, [this] { ButtonDirClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        ButtonOKClick();
        accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject); // Esc as well
    FormCreate();
    FitLabelColumn();
}

TFormFindDlg::~TFormFindDlg() {
    FormDestroy();
}

void TFormFindDlg::FormCreate() {
    ComboItemName = MakeCombo(TabSheetItem, "ComboItemName", 100, 12, 280, true);
    ComboFileName = MakeCombo(TabSheetFile, "ComboFileName", 100, 12, 280, true);
    ComboFileDir = MakeCombo(TabSheetFile, "ComboFileDir", 100, 36, 220, true);
    // Tab order as on the page: text, folder, browse, type, subfolders.
    setTabOrder(ComboFileName, ComboFileDir);
    setTabOrder(ComboFileDir, ComboTypes);
    setTabOrder(ComboTypes, CheckSub);
    if (FExeDir.isEmpty()) return;
    // The first file that fails is reported; the ones after it are left alone in this run.
    try {
        LoadHistory(ComboItemName, VXSettingReadPath(FExeDir, rsFindItemHistory));
        LoadHistory(ComboFileName, VXSettingReadPath(FExeDir, rsFindFileHistory));
        LoadHistory(ComboFileDir, VXSettingReadPath(FExeDir, rsFindDirHistory));
    } catch (...) {
        TVXApplication::HandleCurrentException();
    }
}

// A font whose labels need more room than their column has (wide glyphs, another scale factor)
// moves everything on the pages to the right and widens the dialog by as much, so that no label
// reaches the page's edge.
void TFormFindDlg::FitLabelColumn() {
    int shift = 0;
    for (const QLabel* label : {LabelItem, LabelFileName, LabelFileDir, Label1})
        shift = std::max(shift, LabelMargin - label->x());
    if (shift == 0) return;
    for (QWidget* page : {TabSheetItem, TabSheetFile})
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            w->move(w->x() + shift, w->y());
    PageControlFind->resize(PageControlFind->width() + shift, PageControlFind->height());
    for (QPushButton* button : {ButtonOK, ButtonCancel})
        button->move(button->x() + shift, button->y());
    setFixedSize(width() + shift, height());
}

void TFormFindDlg::FormDestroy() {
    if (FExeDir.isEmpty()) return;
    SaveHistories();
}

void TFormFindDlg::SaveHistories() {
    // The first file that fails is one error line; the ones after it are left alone this time.
    try {
        SaveHistory(ComboItemName, HistoryPath(rsFindItemHistory));
        SaveHistory(ComboFileName, HistoryPath(rsFindFileHistory));
        SaveHistory(ComboFileDir, HistoryPath(rsFindDirHistory));
    } catch (...) {
        TVXApplication::HandleCurrentException();
    }
}

void TFormFindDlg::SaveChangedHistories() {
    // Written when they change as well as at exit, so that a crash keeps them; a run without a
    // Setting folder leaves no files, as at exit.
    if (FExeDir.isEmpty() || !DirectoryExistsW(VXSettingDir(FExeDir))) return;
    SaveHistories();
}

QString TFormFindDlg::HistoryPath(const QString& fileName) const {
    return VXSettingDir(FExeDir) + fileName;
}

int TFormFindDlg::ActivePage() const {
    return PageControlFind->currentIndex();
}

void TFormFindDlg::SetActivePage(int page) {
    PageControlFind->setCurrentIndex(page);
}

void TFormFindDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Typing goes to the page's first text box at once.
    (ActivePage() == pgFile ? ComboFileName : ComboItemName)->setFocus(Qt::OtherFocusReason);
    // Centred on the screen of the main window.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : this;
    if (const QScreen* screen = owner->screen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        VXMoveOnScreens(this, r.topLeft());
    }
}

void TFormFindDlg::AddHistory(QComboBox* box, const QString& text) {
    if (text.isEmpty()) return;
    QString entry = text;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) != 0) continue;
        entry = box->itemText(i); // kept as stored
        box->removeItem(i);
        break;
    }
    box->insertItem(0, entry);
    while (box->count() > VXMaxHistoryEntries)
        box->removeItem(box->count() - 1);
    box->setCurrentIndex(0);
    box->setEditText(entry);
}

void TFormFindDlg::LoadHistory(QComboBox* box, const QString& path) {
    if (!FileExistsW(path)) return;
    QStringList lines;
    if (!ReadHistoryFile(path, lines)) throw EVXError(VXReadError(path));
    box->clear();
    box->addItems(lines);
    box->setCurrentIndex(-1);
    box->clearEditText();
}

void TFormFindDlg::SaveHistory(QComboBox* box, const QString& path) {
    if (box->count() < 1) return;
    QStringList lines;
    for (int i = 0; i < box->count(); ++i)
        lines << box->itemText(i);
    if (!WriteUtf16Lines(path, lines)) throw EVXError(VXWriteError(path));
}

void TFormFindDlg::ButtonOKClick() {
    // Only the active page's text joins its history; nothing is checked.
    if (ActivePage() == pgFile)
        AddHistory(ComboFileName, ComboFileName->currentText());
    else
        AddHistory(ComboItemName, ComboItemName->currentText());
    SaveChangedHistories();
}

void TFormFindDlg::ButtonDirClick() {
    if (!FPrompts) return;
    QString folder = ComboFileDir->currentText();
    if (!DirectoryExistsW(folder)) folder = FStartDir;
    if (!FPrompts().SelectFolder(rsFindDirPrompt, folder)) return;
    AddHistory(ComboFileDir, IncludeTrailingPathDelimiterW(folder));
    SaveChangedHistories();
}
