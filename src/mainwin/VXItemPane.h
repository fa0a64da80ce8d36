#pragma once
// The item list panel: handlers of the item list, the item editing commands, the panel switches
// and the commands that show the file browser and the image view.
#include <QObject>

class QAction;
class TFormMain;

class TVXItemPane : public QObject {
    Q_OBJECT
public:
    explicit TVXItemPane(TFormMain& form);

    TFormMain& Form;

    void Act_item_AddExecute(); // also Act_tool_FileBrowser
    void Act_item_DeleteExecute();
    void Act_item_CutExecute();
    void Act_item_CopyExecute();
    void Act_item_PasteExecute();
    void Act_item_MoveUpExecute();
    void Act_item_MoveDownExecute();
    void Act_item_PosLExecute();
    void Act_item_PosRExecute();
    void Act_item_PosUExecute();
    void Act_item_PosDExecute();
    void Act_item_InputXExecute();
    void Act_item_InputYExecute();
    void Act_item_VisibleOnExecute();
    void Act_item_VisibleOffExecute();
    void Act_item_TransOnExecute();
    void Act_item_TransOffExecute();
    void Act_item_TransColorExecute();
    void Act_item_InputMemo1Execute();
    void Act_item_InputMemo2Execute();
    void Act_item_InputMemo3Execute();
    void pop_item_FileNameAllClick(QAction* sender); // both file-name lists

    // The panel switches: Qt has already inverted the checked state when these run.
    void Act_show_FrameListExecute();
    void Act_show_ItemListExecute();
    void Act_show_InfoListExecute();
    void Act_tool_ImageViewExecute();

    // Enabling tests.
    bool Act_item_AddUpdate() const;
    bool Act_item_DeleteUpdate() const; // shared by every command that needs a selection
    bool Act_item_PasteUpdate() const;
    bool Act_item_MoveUpUpdate() const;
    bool Act_item_MoveDownUpdate() const;
};
