/*
 * Sets up a tool window of 209 by 122 pixels, its caption taken from the string table.
 */
#include "VXImageView.h"

#include "VXConst.h"

TFormImageView::TFormImageView(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FormImageView"));
    setWindowTitle(rsImageViewCaption);
    resize(209, 122);
}

void TFormImageView::ShowPicture(const QString&) {}
