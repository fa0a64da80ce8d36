#pragma once
// The find dialog: item search and file search pages with their histories. Created hidden at
// program start and shown modally by the find command, which reads its fields after OK. Every
// field keeps its value from one showing to the next; the histories are read when the dialog is
// made and written when it goes.
#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TVXPrompts;

class TFormFindDlg : public QDialog {
    Q_OBJECT
public:
    // exeDir: the program's folder, ending in a separator; the histories are settings files
    // (VXSettingDir.h). Empty keeps no histories. prompts: the prompt service for the folder
    // picker. startDir: where the folder picker starts when the folder box names none (exeDir if
    // empty).
    explicit TFormFindDlg(QWidget* parent = nullptr, const QString& exeDir = {},
                          std::function<TVXPrompts&()> prompts = {}, const QString& startDir = {});
    ~TFormFindDlg() override;

    enum TPage { pgItem = 0, pgFile = 1 };
    int ActivePage() const;
    void SetActivePage(int page);

    // Puts the text at the top of the box's history (an entry equal but for letter case moves
    // there as stored) and into its edit field; an empty text changes nothing. Past
    // VXMaxHistoryEntries the oldest entry goes.
    static void AddHistory(QComboBox* box, const QString& text);
    // The box's entries become the file's first VXMaxHistoryEntries lines when the file exists
    // (ReadHistoryFile: the rest is not held); the edit field stays empty.
    // Throws EVXError when the file exists but cannot be read.
    static void LoadHistory(QComboBox* box, const QString& path);
    // Writes the entries, most recent first, as UTF-16 with a byte-order mark when the box has
    // any. Throws EVXError when the file cannot be written.
    static void SaveHistory(QComboBox* box, const QString& path);

    void ButtonOKClick();
    void ButtonDirClick();

    QTabWidget* PageControlFind = nullptr;
    QWidget* TabSheetItem = nullptr;
    QWidget* TabSheetFile = nullptr;
    QLabel* LabelItem = nullptr;
    QComboBox* ComboItemName = nullptr;
    QCheckBox* CheckFrameAll = nullptr;
    QLabel* LabelFileName = nullptr;
    QComboBox* ComboFileName = nullptr;
    QLabel* LabelFileDir = nullptr;
    QComboBox* ComboFileDir = nullptr;
    QPushButton* ButtonDir = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboTypes = nullptr; // a pure selection list: always one of the six types
    QCheckBox* CheckSub = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FitLabelColumn();
    void FormDestroy();
    // Writes the three histories; a file that cannot be written is reported, and the work goes on.
    void SaveHistories();
    // The same when a search changed them, where a Setting folder exists to hold them.
    void SaveChangedHistories();
    QString HistoryPath(const QString& fileName) const; // as written

    QString FExeDir;
    QString FStartDir;
    std::function<TVXPrompts&()> FPrompts;
};
