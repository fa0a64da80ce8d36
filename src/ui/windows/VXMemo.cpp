/*
 * Fills a tool window with one plain text field and moves lists of lines in and out of it.
 * SetLines joins the list into a single text, and Lines splits what the field holds now, not the
 * list last given.
 */
#include "VXMemo.h"

#include "VXConst.h"
#include "VXLayoutUtils.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TFormMemo::TFormMemo(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FormMemo"));
    setWindowTitle(rsMemoWindowCaption);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    resize(440, 109);
    FormCreate();
}

void TFormMemo::FormCreate() {
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo);
}

void TFormMemo::SetLines(const QStringList& lines) {
    // Painting stays off until the new text is in, so the emptied field is not drawn in between.
    Memo->setUpdatesEnabled(false);
    Memo->clear();
    // One text for all lines: one layout pass instead of one per line.
    Memo->setPlainText(lines.join(u'\n'));
    Memo->setUpdatesEnabled(true);
}

QStringList TFormMemo::Lines() const {
    // Splitting an empty text would give one empty string instead of no lines.
    if (Memo->document()->isEmpty()) return {};
    return Memo->toPlainText().split(u'\n');
}

void TFormMemo::showEvent(QShowEvent* event) {
    // The first time it appears, the window sits centred over the main window.
    if (!FShownOnce && parentWidget()) {
        // Set only here, so later showings leave the window where it was put.
        FShownOnce = true;
        QRect r = frameGeometry();
        r.moveCenter(parentWidget()->window()->frameGeometry().center());
        VXMoveOnScreens(this, r.topLeft());
    }
    QWidget::showEvent(event);
}
