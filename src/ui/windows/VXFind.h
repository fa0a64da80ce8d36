#pragma once
// The find dialog: item search and file search pages with their histories. Created hidden at
// program start and shown modally by the find command.
#include <QDialog>

class TFormFindDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFormFindDlg(QWidget* parent = nullptr);
};
