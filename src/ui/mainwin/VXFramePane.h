#pragma once
// The frame list panel (PanelFrame): the header and the frame list, their handlers and the frame
// commands. Rows are the frames of the session; the list's selected row is the frame row.
#include <QWidget>

class QHeaderView;
class QPainter;
class QPoint;
class QRect;
class TVXList;
class TVXListBox;
class TVXPaneHost;
class TVXSession;
struct TVXChange;
struct TVXDrawItemState;

class TVXFramePane : public QWidget {
    Q_OBJECT
public:
    // The name and the item count in parentheses start at this x coordinate of the list.
    static constexpr int TextLeft = 26;

    TVXFramePane(TVXSession& session, TVXPaneHost& host, QWidget* parent = nullptr);

    QHeaderView* HeaderFrames = nullptr;
    TVXListBox* ListBoxFrames = nullptr;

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
    // The whole line "name (count)" of a row whose width cuts it, empty otherwise.
    QString ListBoxFramesHint(int index, const QRect& rect) const;

private:
    // The selected frame row, -1 when none (or when it names no frame).
    int SelectedRow() const;
    void MoveSelected(int delta);
    // The rows follow the frames, the selected row the current frame's row, whatever moved it.
    void DocumentChanged(const TVXChange& change);
    void RefreshFrameList();
    void FollowCurFrame();

    TVXSession& FSession;
    TVXPaneHost& FHost;
};
