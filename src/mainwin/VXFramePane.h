#pragma once
// The frame list panel: handlers of the frame list and the frame commands.
#include <QObject>

class TFormMain;

class TVXFramePane : public QObject {
    Q_OBJECT
public:
    explicit TVXFramePane(TFormMain& form);

    TFormMain& Form;

    void Act_frame_AddExecute();
    void Act_frame_DeleteExecute();
    void Act_frame_MoveUpExecute();
    void Act_frame_MoveDownExecute();
    void Act_frame_RenameExecute();

    // Enabling tests; delete and rename share the first.
    bool Act_frame_DeleteUpdate() const;
    bool Act_frame_MoveUpUpdate() const;
    bool Act_frame_MoveDownUpdate() const;
};
