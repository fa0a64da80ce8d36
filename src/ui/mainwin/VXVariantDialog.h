#pragma once
// "差分一括書き出し...": every combination of the project's choice groups written as its own
// picture. The dialog takes the output folder, the name template, the trim, the scale and the
// "none" choice, and tells the count and the first names as they change. The export runs on
// workers while the window stays usable: a progress bar, Cancel (the files written stay, each
// whole) and one message line at the end.
//
// What is exported is the document as it stands, saved or not: a copy of it is written to a
// folder of the dialog's own and the export reads that copy.
#include "VXVariants.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TVXPrompts;
class TVXSession;

inline const QString rsVariantMenu = QStringLiteral("差分一括書き出し...");

class TVXVariantDialog : public QDialog {
    Q_OBJECT
public:
    TVXVariantDialog(TVXSession& session, std::function<TVXPrompts&()> prompts,
                     QWidget* parent = nullptr);
    // A run under way is stopped and waited for: closing never asks.
    ~TVXVariantDialog() override;

    // Shown in front, the folder proposed from the project when none was chosen yet.
    void Open();
    // The options as the controls give them (the folder made absolute from the project's).
    TVXVariantOptions Options() const;
    // Counts again now instead of a moment after the last change.
    void Recount();
    // Starts the export; false when one runs or the options are refused (the count line tells).
    bool Start();
    void Cancel();
    bool Running() const { return FWorker.joinable(); }
    // What the last run wrote (tests).
    const TVXVariantResult& LastResult() const { return FLast; }

    QLineEdit* EditFolder = nullptr;
    QPushButton* ButtonFolder = nullptr;
    QLineEdit* EditTemplate = nullptr;
    QComboBox* ComboTrim = nullptr;
    QSpinBox* SpinScale = nullptr; // percent
    QCheckBox* CheckNone = nullptr;
    QLabel* LabelCount = nullptr;
    QListWidget* ListNames = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* ButtonExport = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonClose = nullptr;

signals:
    void Finished();

private:
    // The document written to a copy of its own in `dir`; its path, empty with `why` on failure.
    QString WriteCopy(const QString& dir, QString& why) const;
    void Finish(const TVXVariantResult& result, const QString& error, qint64 ms);
    void UpdateControls();
    void ShowProgress();

    TVXSession& FSession;
    std::function<TVXPrompts&()> FPrompts;
    QTemporaryDir FTemp;
    int FRuns = 0;
    QTimer FRecount;  // a moment after the last change of an option or of the document
    QTimer FProgress; // the bar follows the workers' count
    std::thread FWorker;
    std::atomic<bool> FCancel{false};
    std::atomic<qint64> FWritten{0};
    qint64 FTotal = 0;
    QElapsedTimer FClock;
    std::mutex FLock;
    QStringList FWarnings; // from the workers, told at the end
    TVXVariantResult FLast;
    QString FProjectDir; // the folder of the project the folder was proposed for
};
