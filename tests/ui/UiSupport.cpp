/*
 * Plays the user for the widget tests and builds the window they work on. A prompt first adds a
 * line to Log, then takes its reply, if it gives one, from the front of its own queue, so a test
 * fills the queues before it runs a command and reads Log afterwards. Start must come before
 * AddFrame and AppendFrame, which work through Form.
 */
#include "UiSupport.h"

#include "VXListBox.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

namespace {

// The next answer into value; false, with value as it was, for none or a cancel (nullopt).
template <typename T> bool Take(std::deque<std::optional<T>>& queue, T& value) {
    // An empty queue and a queued nullopt both give false, but the nullopt is used up: with
    // {nullopt, "a"} the first call returns false and the second sets value to "a".
    if (queue.empty()) return false;
    const bool given = queue.front().has_value();
    if (given) value = *queue.front();
    queue.pop_front();
    return given;
}

} // namespace

bool TFakePrompts::Confirm(const QString& caption, const QString& text) {
    Log << QStringLiteral("Confirm|") + caption + u'|' + text;
    if (ConfirmAnswers.empty()) return false;
    const bool answer = ConfirmAnswers.front();
    ConfirmAnswers.pop_front();
    return answer;
}

bool TFakePrompts::InputQuery(const QString& caption, const QString& prompt, QString& value) {
    // The value is logged as it came in, before Take may overwrite it.
    Log << QStringLiteral("Input|") + caption + u'|' + prompt + u'|' + value;
    return Take(InputAnswers, value);
}

void TFakePrompts::ShowMessage(const QString& caption, const QString& text) {
    Log << QStringLiteral("Message|") + caption + u'|' + text;
}

bool TFakePrompts::ChooseColor(TVXColor& color) {
    Log << QStringLiteral("Color|") + QString::number(color);
    return Take(ColorAnswers, color);
}

bool TFakePrompts::FileDialog(const TVXFileDialogRequest& request, QString& path) {
    Log << QStringLiteral("File|") + request.Title + u'|' + request.FileName;
    return Take(FileAnswers, path);
}

bool TFakePrompts::SelectFolder(const QString& caption, QString& folder) {
    Log << QStringLiteral("Folder|") + caption + u'|' + folder;
    return Take(FolderAnswers, folder);
}

bool TFakePrompts::ExportOptions(TVXExportOptions& options) {
    Log << QStringLiteral("Export|") + QString::number(int(options.Canvas));
    // Unlike the other prompts, an empty queue accepts here and leaves options untouched.
    if (ExportAnswers.empty()) return true;
    const std::optional<TVXExportOptions> answer = ExportAnswers.front();
    ExportAnswers.pop_front();
    if (!answer) return false;
    const TVXExportFormat format = options.Format; // the file's name decides it
    options = *answer;
    options.Format = format;
    return true;
}

QString ToolTipAt(QWidget* widget, const QPoint& pos) {
    // A tip still fading out from an earlier event would read as this one's.
    QToolTip::hideText();
    // After a timeout the odd text makes a test fail, even one that expects no tip.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QStringLiteral("<stale>");
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TMainWindowFixture::TMainWindowFixture() = default;
TMainWindowFixture::~TMainWindowFixture() = default;

TFormMain& TMainWindowFixture::Start(const QStringList& args) {
    // The fake prompts are attached after construction, so a prompt raised inside the constructor
    // would not reach these queues.
    Form = std::make_unique<TFormMain>(args, Dir.path());
    Form->Prompts = &Prompts;
    return *Form;
}

TVXList* TMainWindowFixture::AddFrame() {
    TVXList* frame = Form->Session.AddFrame(-1); // made current
    Form->Session.ClearHistory();
    return frame;
}

TVXList* TMainWindowFixture::AppendFrame(const QString& name) {
    TVXSession& session = Form->Session;
    TVXList* current = session.CurFrame();
    // Read before AddFrame, which makes the new frame current.
    const int highlighted = Form->ListBoxFrames->ItemIndex();
    TVXList* frame = session.AddFrame(-1);
    session.RenameFrame(int(session.Frames().Count()) - 1, name);
    session.SelectFrame(current);
    Form->ListBoxFrames->SetItemIndex(highlighted);
    // Cleared last, so that neither the append nor the rename stays in the history.
    session.ClearHistory();
    return frame;
}

TVXItem* TMainWindowFixture::AddItem(TVXList* frame, const QString& path) {
    auto* item = new TVXItem;
    item->SetPath(path);
    frame->Add(item);
    // The item list is not refreshed; a test that selects rows calls RefreshItemList first.
    return item;
}
