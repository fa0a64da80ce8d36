#pragma once
// The memo window: lists the file paths of all or the selected items. A tool window of the main
// window, created hidden at program start.
#include <QStringList>
#include <QWidget>

class TFormMemo : public QWidget {
    Q_OBJECT
public:
    explicit TFormMemo(QWidget* parent = nullptr);

    // Replaces the lines of the text area.
    void SetLines(const QStringList& lines);
};
