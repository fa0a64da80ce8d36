#pragma once
// Helpers shared by the widget tests: prompts answered from queues, and a main window started in
// a temporary program folder.
#include "TestSupport.h"
#include "VXMain.h"
#include "VXPrompt.h"

#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <optional>

// Answers every prompt from its queue (an empty queue answers Cancel, but the export's options
// answer OK on what they were given, as a user who accepts the last choice) and logs each call as
// "kind|caption|text".
class TFakePrompts : public TVXPrompts {
public:
    std::deque<bool> ConfirmAnswers;
    std::deque<std::optional<QString>> InputAnswers;
    std::deque<std::optional<TVXColor>> ColorAnswers;
    std::deque<std::optional<QString>> FileAnswers;
    std::deque<std::optional<QString>> FolderAnswers;
    std::deque<std::optional<TVXExportOptions>> ExportAnswers; // nullopt: Cancel
    QStringList Log;

    bool Confirm(const QString& caption, const QString& text) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    void ShowMessage(const QString& caption, const QString& text) override;
    bool ChooseColor(TVXColor& color) override;
    bool FileDialog(const TVXFileDialogRequest& request, QString& path) override;
    bool SelectFolder(const QString& caption, QString& folder) override;
    bool ExportOptions(TVXExportOptions& options) override;
};

// The tool tip that a help event at pos (widget coordinates) shows, empty when it shows none.
QString ToolTipAt(QWidget* widget, const QPoint& pos);

class TMainWindowFixture {
public:
    TMainWindowFixture();
    ~TMainWindowFixture();

    // Creates the main window with these command-line arguments in a temporary program folder.
    TFormMain& Start(const QStringList& args = {});
    // Appends a frame, refreshes the frame list and selects it.
    TVXList* AddFrame();
    // A frame appended under that name; the current frame and the highlighted row stay.
    TVXList* AppendFrame(const QString& name);
    // Appends an item with that path to the frame, without touching the disk.
    TVXItem* AddItem(TVXList* frame, const QString& path);

    QTemporaryDir Dir;
    TFakePrompts Prompts;
    std::unique_ptr<TFormMain> Form;
};
