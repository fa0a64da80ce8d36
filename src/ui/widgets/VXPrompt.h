#pragma once
// The prompt service: confirmations, text prompts, messages, the colour dialog, the file dialogs
// and the folder picker behind one small interface, so that tests can answer them.
#include "VXExport.h"
#include "VXPicture.h"

#include <QColor>
#include <QPointer>
#include <QString>

class QWidget;

// Longest text a text prompt accepts.
inline constexpr int VXInputMaxLength = 255;

enum class TVXFileDialogKind { Open, Save };

struct TVXFileDialogRequest {
    TVXFileDialogKind Kind = TVXFileDialogKind::Open;
    QString Title;
    QString Filter;     // "desc|pattern|desc|pattern"
    QString DefaultExt; // without the dot; appended to a chosen name that has no extension
    QString InitialDir;
    QString FileName; // preset name (may be a full path)
};

class TVXPrompts {
public:
    virtual ~TVXPrompts() = default;

    // OK and Cancel; true only for OK.
    virtual bool Confirm(const QString& caption, const QString& text) = 0;
    // A one-line entry pre-filled with value; typing stops at VXInputMaxLength characters or the
    // length of value, whichever is more, so OK on a longer value unchanged keeps it whole. On OK
    // the entered text is stored in value and the result is true. Cancel leaves value alone.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // An information box with one OK button; a CR (or CR LF) in the text breaks the line.
    virtual void ShowMessage(const QString& caption, const QString& text) = 0;
    // The colour dialog, starting at color (0x00BBGGRR); on OK color holds the choice.
    virtual bool ChooseColor(TVXColor& color) = 0;
    // The file open or save dialog; on OK path holds the chosen name with the default extension
    // added where it had none. Neither asks before overwriting nor requires an existing file.
    virtual bool FileDialog(const TVXFileDialogRequest& request, QString& path) = 0;
    // The folder picker, starting at folder; on OK folder holds the choice.
    virtual bool SelectFolder(const QString& caption, QString& folder) = 0;
    // The export's canvas, background and, for options.Format JPEG, quality, starting at
    // options; on OK options holds the choice.
    virtual bool ExportOptions(TVXExportOptions& options) = 0;
};

// The Qt dialogs. Each dialog is owned by the active modal window, else the active window, else
// the given owner, so that it stays in front of whatever asked for it.
class TVXQtPrompts : public TVXPrompts {
public:
    explicit TVXQtPrompts(QWidget* owner = nullptr);

    bool Confirm(const QString& caption, const QString& text) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    void ShowMessage(const QString& caption, const QString& text) override;
    bool ChooseColor(TVXColor& color) override;
    bool FileDialog(const TVXFileDialogRequest& request, QString& path) override;
    bool SelectFolder(const QString& caption, QString& folder) override;
    bool ExportOptions(TVXExportOptions& options) override; // VXExportDialog.cpp

private:
    QWidget* Owner() const;
    QPointer<QWidget> FOwner;
};

// "desc|pattern|desc|pattern" -> Qt's "desc (pattern);;desc (pattern)"; patterns separated by ";"
// become blank-separated.
QString VXFilterToQt(const QString& filter);
// The path with "." + defaultExt appended when its file name has no extension.
QString VXAddDefaultExt(const QString& path, const QString& defaultExt);
// Line breaks written as CR or CR LF, as Qt shows them.
QString VXLineBreaks(const QString& text);

// Colours 0x00BBGGRR <-> QColor (the top byte, flags included, is ignored).
QColor VXColorToQColor(TVXColor color);
TVXColor QColorToVXColor(const QColor& color);
