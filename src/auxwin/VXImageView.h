#pragma once
// The image view window: shows the picture of the selected item or search hit. A tool window of
// the main window, created hidden at program start.
#include <QString>
#include <QWidget>

class TFormImageView : public QWidget {
    Q_OBJECT
public:
    explicit TFormImageView(QWidget* parent = nullptr);

    // Shows the picture at path, whether the window is on screen or not.
    void ShowPicture(const QString& path);
};
