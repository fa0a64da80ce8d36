#pragma once
// The file browser window: folders, picture files and a preview; adds pictures to the current
// frame. A tool window of the main window, created hidden at program start.
#include <QWidget>

class TFormFileBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TFormFileBrowser(QWidget* parent = nullptr);
};
