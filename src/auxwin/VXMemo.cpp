/*
 * Sets up a wide, low tool window of 440 by 109 pixels with a fixed caption.
 */
#include "VXMemo.h"

#include "VXConst.h"

TFormMemo::TFormMemo(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FormMemo"));
    setWindowTitle(rsMemoWindowCaption);
    resize(440, 109);
}

void TFormMemo::SetLines(const QStringList&) {}
