#include "VXFiler.h"

#include "VXConst.h"

TFormFileBrowser::TFormFileBrowser(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FormFileBrowser"));
    setWindowTitle(rsFileBrowserCaption);
    resize(665, 327);
}
