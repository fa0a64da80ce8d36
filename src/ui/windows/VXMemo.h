#pragma once
// The memo window: lists the file paths of all or the selected items. A tool window of the main
// window, created hidden at program start; it keeps nothing between runs.
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

class TFormMemo : public QWidget {
    Q_OBJECT
public:
    explicit TFormMemo(QWidget* parent = nullptr);

    // Replaces the lines of the text area in one update, so that it repaints once. An empty
    // string gives an empty line.
    void SetLines(const QStringList& lines);
    // The lines as shown (an empty text area has none).
    QStringList Lines() const;

    QPlainTextEdit* Memo = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();

    bool FShownOnce = false;
};
