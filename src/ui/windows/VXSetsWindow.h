#pragma once
// The saved visibility sets ("差分セット"): a tool window of the main window listing the sets of
// the open project. A new set takes the frames and items shown now, of every frame or only of the
// frames ticked below the list, so that a set can change the expression and keep the outfit; a
// double click applies a set as one step of the history. The chosen set is the one the preview
// compares with.
#include <QWidget>

#include <functional>

class QAction;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class TVXPrompts;
class TVXSession;
class TVXSetsStore;

// The window's captions, also used by the main window's menu entries.
inline const QString rsSetsWindowCaption = QStringLiteral("差分セット");
inline const QString rsCompareMenu = QStringLiteral("差分セットと比較（押している間）");
inline const QString rsCompareTintMenu = QStringLiteral("差分セットとの違いを色付け");

class TVXSetsWindow : public QWidget {
    Q_OBJECT
public:
    struct THost {
        std::function<TVXPrompts&()> Prompts;
        // The preview shows the chosen set while `held` is true.
        std::function<void(bool held)> Hold;
        QAction* Tint = nullptr; // the difference view's entry, shown as a button here
    };
    TVXSetsWindow(TVXSession& session, TVXSetsStore& store, THost host, QWidget* parent = nullptr);

    // The chosen set's row, -1 when none is chosen.
    int CurrentRow() const;
    void SetCurrentRow(int row);

    // The buttons' work, also for tests.
    void AddCurrent();
    void RenameCurrent();
    void DeleteCurrent();
    void MoveCurrent(int step);
    void ApplyRow(int row);

    QListWidget* ListSets = nullptr;
    QListWidget* ListFrames = nullptr; // ticked frames: what a new set covers; none ticked: all
    QPushButton* ButtonAdd = nullptr;
    QPushButton* ButtonRename = nullptr;
    QPushButton* ButtonDelete = nullptr;
    QToolButton* ButtonUp = nullptr;
    QToolButton* ButtonDown = nullptr;
    QPushButton* ButtonApply = nullptr;
    QPushButton* ButtonHold = nullptr; // pressed: the preview shows the chosen set
    QToolButton* ButtonTint = nullptr;

signals:
    void CurrentChanged(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillSets();
    void FillFrames();
    void UpdateButtons();

    TVXSession& FSession;
    TVXSetsStore& FStore;
    THost FHost;
    bool FShownOnce = false;
};
