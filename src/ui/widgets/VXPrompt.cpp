/*
 * Asks the user through modal Qt dialogs and converts between the program's formats and Qt's on
 * the way in and out: line breaks, filter strings, path separators and colour byte order. A
 * caller's variable is written only after the user accepts, so a cancelled dialog leaves it as it
 * was. The conversion functions at the end keep no state.
 */
#include "VXPrompt.h"

#include "FileUtilsW.h"
#include "VXLayoutUtils.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A message box is as wide as its text and buttons need; a short text would cut its caption.
void FitCaption(QMessageBox& box) {
    // A message box lays itself out in a grid. A spacer of no height in an extra row across all
    // columns widens it; without a grid the box keeps its own width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(VXCaptionWidth(box.windowTitle()), 0, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

TVXQtPrompts::TVXQtPrompts(QWidget* owner) : FOwner(owner) {}

QWidget* TVXQtPrompts::Owner() const {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    // The QPointer turns null when the owner is deleted, and the dialog then simply has no parent.
    return FOwner.data();
}

bool TVXQtPrompts::Confirm(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, VXLineBreaks(text),
                    QMessageBox::Ok | QMessageBox::Cancel, Owner());
    box.setDefaultButton(QMessageBox::Ok);
    // Escape and the title bar's close button count as Cancel, so only a press on OK gives true.
    box.setEscapeButton(QMessageBox::Cancel);
    FitCaption(box);
    return box.exec() == QMessageBox::Ok;
}

bool TVXQtPrompts::InputQuery(const QString& caption, const QString& prompt, QString& value) {
    QDialog dlg(Owner());
    dlg.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(prompt, &dlg));
    auto* edit = new QLineEdit(&dlg);
    // The limit is for typing: a longer text that is already there stays whole.
    edit->setMaxLength(std::max<qsizetype>(VXInputMaxLength, value.size()));
    // Whatever the length of value, it fits: 10 characters give a limit of 255, 300 characters a
    // limit of 300.
    edit->setText(value);
    edit->selectAll();
    edit->setMinimumWidth(240);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted) return false;
    value = edit->text();
    return true;
}

void TVXQtPrompts::ShowMessage(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, VXLineBreaks(text), QMessageBox::Ok, Owner());
    FitCaption(box);
    box.exec();
}

bool TVXQtPrompts::ChooseColor(TVXColor& color) {
    QColorDialog dlg(VXColorToQColor(color), Owner());
    if (dlg.exec() != QDialog::Accepted) return false;
    // The result has a zero top byte, so flags that color carried on entry are gone after OK.
    color = QColorToVXColor(dlg.selectedColor());
    return true;
}

bool TVXQtPrompts::FileDialog(const TVXFileDialogRequest& request, QString& path) {
    QFileDialog dlg(Owner(), request.Title, request.InitialDir, VXFilterToQt(request.Filter));
    const bool save = request.Kind == TVXFileDialogKind::Save;
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet, in the open dialog too.
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.DefaultExt.isEmpty()) dlg.setDefaultSuffix(request.DefaultExt);
    // A full path also moves the dialog to that file's folder, so this comes after InitialDir has
    // been set.
    if (!request.FileName.isEmpty()) dlg.selectFile(request.FileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    // This adds nothing if the dialog has already appended its default suffix, as the name then
    // has an extension.
    path = VXAddDefaultExt(QDir::toNativeSeparators(dlg.selectedFiles().constFirst()),
                           request.DefaultExt);
    return true;
}

bool TVXQtPrompts::SelectFolder(const QString& caption, QString& folder) {
    // Folders only, and no button that creates one.
    const QString dir = QFileDialog::getExistingDirectory(
        Owner(), caption, folder, QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
    if (dir.isEmpty()) return false;
    folder = QDir::toNativeSeparators(dir);
    return true;
}

QString VXFilterToQt(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList result;
    // Parts are taken in pairs; a last description without a pattern is dropped, and an empty
    // filter gives an empty result.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& desc = parts[i];
        const QString& pattern = parts[i + 1];
        if (pattern.isEmpty()) continue;
        QString patterns = pattern;
        patterns.replace(u';', u' ');
        // Qt reads the patterns from the last parenthesis; reuse a description that already
        // ends with them.
        if (!pattern.contains(u';') && desc.endsWith(u'(' + pattern + u')'))
            result << desc;
        else
            result << desc + QStringLiteral(" (") + patterns + u')';
    }
    return result.join(u";;");
}

QString VXAddDefaultExt(const QString& path, const QString& defaultExt) {
    if (path.isEmpty() || defaultExt.isEmpty() || !ExtractFileExtW(path).isEmpty()) return path;
    const QString name = ExtractFileNameW(path);
    // A path that names only a folder gets no extension.
    if (name.isEmpty()) return path;
    return path + u'.' + defaultExt;
}

QString VXLineBreaks(const QString& text) {
    QString s = text;
    // The pair goes first: replacing the lone CR before it would turn one CR LF into two line
    // breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

QColor VXColorToQColor(TVXColor color) {
    // Red is the low byte: 0x00FF8000 gives red 0, green 128, blue 255. The unsigned copy keeps
    // the shifts free of a sign bit.
    const quint32 c = quint32(color);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TVXColor QColorToVXColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return TVXColor((rgb.blue() << 16) | (rgb.green() << 8) | rgb.red());
}
