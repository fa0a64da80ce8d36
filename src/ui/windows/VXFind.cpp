#include "VXFind.h"

#include "VXConst.h"

TFormFindDlg::TFormFindDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("FormFindDlg"));
    setWindowTitle(rsFindCaption);
    setFixedSize(417, 193);
}
