#pragma once
// What the panes of the main window ask of the window that holds them: the prompt service and
// the side windows. Everything else they take from the editing session.
#include <QString>

class TVXPrompts;

class TVXPaneHost {
public:
    // The prompt service in force (tests put their own in place).
    virtual TVXPrompts& PanePrompts() = 0;
    // Shows the picture at path in the image view when its extension is a picture's.
    virtual void ShowInImageView(const QString& path) = 0;

protected:
    ~TVXPaneHost() = default;
};
