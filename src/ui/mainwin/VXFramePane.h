#pragma once
// The frame list panel: handlers of the frame list and the frame commands.
#include <QObject>

class QPainter;
class QPoint;
class QRect;
class TFormMain;
struct TVXDrawItemState;

class TVXFramePane : public QObject {
    Q_OBJECT
public:
    explicit TVXFramePane(TFormMain& form);

    TFormMain& Form;

    // A left click left of this x coordinate of the list toggles the frame's visibility.
    static constexpr int BoxRight = 24;

    void Act_frame_AddExecute();
    void Act_frame_DeleteExecute();
    void Act_frame_MoveUpExecute();
    void Act_frame_MoveDownExecute();
    void Act_frame_RenameExecute();

    // Enabling tests; delete and rename share the first.
    bool Act_frame_DeleteUpdate() const;
    bool Act_frame_MoveUpUpdate() const;
    bool Act_frame_MoveDownUpdate() const;

    // List events.
    void ListBoxFramesDrawItem(QPainter& canvas, int index, const QRect& rect,
                               TVXDrawItemState state);
    void ListBoxFramesClick();
    void ListBoxFramesMouseUp(Qt::MouseButton button, const QPoint& pos);

private:
    // The selected frame row, -1 when none (or when it names no frame).
    int SelectedRow() const;
    void MoveSelected(int delta);
};
