/*
 * Lets the user set up a batch export of picture variants, previews the resulting names and runs
 * the export on a worker thread. Both the preview and the run work on a copy of the project
 * written to a temporary folder, so they reflect the project in memory and the worker does not
 * read the live document. Edits restart a short timer that leads to Recount, which also decides
 * whether export is allowed. Start launches the worker, which reports back through a queued call
 * to Finish on the dialog's thread; that joins the worker, reports the outcome and recounts.
 */
#include "VXVariantDialog.h"

#include "VXError.h"
#include "VXProject.h"
#include "VXPrompt.h"
#include "VXSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString rsVariantCaption = QStringLiteral("差分一括書き出し");
const QString rsVariantFolder = QStringLiteral("出力フォルダー:");
const QString rsVariantBrowse = QStringLiteral("参照...");
const QString rsVariantTemplate = QStringLiteral("ファイル名:");
const QString rsVariantTrim = QStringLiteral("画像の範囲:");
const QString rsVariantTrimUnion = QStringLiteral("すべての差分を含む共通の範囲");
const QString rsVariantTrimEach = QStringLiteral("差分ごとに透明部分を切り詰める");
const QString rsVariantTrimNone = QStringLiteral("原点からの範囲（画像として書き出しと同じ）");
const QString rsVariantScale = QStringLiteral("縮小:");
const QString rsVariantNone = QStringLiteral("各グループに「なし」を加える");
const QString rsVariantExport = QStringLiteral("書き出し");
const QString rsVariantCancel = QStringLiteral("中止");
const QString rsVariantClose = QStringLiteral("閉じる");
const QString rsVariantCount = QStringLiteral("%1通り");
const QString rsVariantNoGroups =
    QStringLiteral("%1通り（名前が「*」で始まる枠が選択グループになります）");
const QString rsVariantFolderSuffix = QStringLiteral("_差分");
const QString rsVariantDone = QStringLiteral("差分を%1枚書き出しました: %2 (%3秒)");
const QString rsVariantStopped =
    QStringLiteral("差分の書き出しを中止しました: %1枚中%2枚を書き出し済み %3 (%4秒)");
const QString rsVariantCopyFailed = QStringLiteral("書き出す内容を用意できません: %1");

// One decimal is kept: 1234 ms gives "1.2".
QString Seconds(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'f', 1);
}

} // namespace

TVXVariantDialog::TVXVariantDialog(TVXSession& session, std::function<TVXPrompts&()> prompts,
                                   QWidget* parent)
    : QDialog(parent), FSession(session), FPrompts(std::move(prompts)) {
    setObjectName(QStringLiteral("VariantDialog"));
    setWindowTitle(rsVariantCaption);
    // The project can be edited while the dialog is open, which is why document changes are
    // watched below.
    setModal(false);

    EditFolder = new QLineEdit(this);
    EditFolder->setObjectName(QStringLiteral("EditFolder"));
    ButtonFolder = new QPushButton(rsVariantBrowse, this);
    ButtonFolder->setObjectName(QStringLiteral("ButtonFolder"));
    // Without this a focused button in a dialog takes over the Enter key; here Enter stays with
    // the export button.
    ButtonFolder->setAutoDefault(false);
    EditTemplate = new QLineEdit(VXDefaultVariantName, this);
    EditTemplate->setObjectName(QStringLiteral("EditTemplate"));
    EditTemplate->setToolTip(
        QStringLiteral("{project} {choices} {choice:グループ} {n} {n:04}、「/」でフォルダー"));
    ComboTrim = new QComboBox(this);
    ComboTrim->setObjectName(QStringLiteral("ComboTrim"));
    // Options() maps these entries by index, so their order must match the tests there.
    ComboTrim->addItems({rsVariantTrimUnion, rsVariantTrimEach, rsVariantTrimNone});
    SpinScale = new QSpinBox(this);
    SpinScale->setObjectName(QStringLiteral("SpinScale"));
    SpinScale->setRange(1, 100);
    SpinScale->setValue(100);
    SpinScale->setSuffix(QStringLiteral(" %"));
    CheckNone = new QCheckBox(rsVariantNone, this);
    CheckNone->setObjectName(QStringLiteral("CheckNone"));
    LabelCount = new QLabel(this);
    LabelCount->setObjectName(QStringLiteral("LabelCount"));
    LabelCount->setWordWrap(true);
    LabelCount->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ListNames = new QListWidget(this);
    ListNames->setObjectName(QStringLiteral("ListNames"));
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    // A range of 0 to 0 would make the bar show a busy animation, so the maximum starts at 1.
    Progress->setRange(0, 1);
    Progress->setValue(0);
    ButtonExport = new QPushButton(rsVariantExport, this);
    ButtonExport->setObjectName(QStringLiteral("ButtonExport"));
    ButtonExport->setDefault(true);
    ButtonCancel = new QPushButton(rsVariantCancel, this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setAutoDefault(false);
    ButtonClose = new QPushButton(rsVariantClose, this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setAutoDefault(false);

    auto* form = new QFormLayout;
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(EditFolder, 1);
    folderRow->addWidget(ButtonFolder);
    form->addRow(rsVariantFolder, folderRow);
    form->addRow(rsVariantTemplate, EditTemplate);
    form->addRow(rsVariantTrim, ComboTrim);
    form->addRow(rsVariantScale, SpinScale);
    form->addRow(QString(), CheckNone);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Progress, 1);
    buttons->addWidget(ButtonExport);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(LabelCount);
    layout->addWidget(ListNames, 1);
    layout->addLayout(buttons);
    resize(520, 400);

    // Each change restarts the 250 ms wait, so a burst of typing leads to one recount after the
    // last key.
    FRecount.setSingleShot(true);
    FRecount.setInterval(250);
    connect(&FRecount, &QTimer::timeout, this, [this] { Recount(); });
    const auto later = [this] { FRecount.start(); };
    connect(EditFolder, &QLineEdit::textChanged, this, later);
    connect(EditTemplate, &QLineEdit::textChanged, this, later);
    connect(ComboTrim, &QComboBox::currentIndexChanged, this, later);
    connect(SpinScale, &QSpinBox::valueChanged, this, later);
    connect(CheckNone, &QCheckBox::toggled, this, later);
    connect(&FSession.Document(), &TVXDocument::Changed, this, [this](const TVXChange& change) {
        // A hidden dialog skips the work, since Open() recounts when it is shown again.
        if ((change.Edit() || change.Kind == TVXChangeKind::Replaced) && isVisible())
            FRecount.start();
    });
    FProgress.setInterval(100);
    connect(&FProgress, &QTimer::timeout, this, [this] { ShowProgress(); });
    connect(ButtonFolder, &QPushButton::clicked, this, [this] {
        QString folder = EditFolder->text();
        if (FPrompts().SelectFolder(rsVariantCaption, folder)) EditFolder->setText(folder);
    });
    connect(ButtonExport, &QPushButton::clicked, this, [this] { Start(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    // Closing hides the dialog; a running export goes on and still reports through Finish.
    connect(ButtonClose, &QPushButton::clicked, this, [this] { hide(); });
    UpdateControls();
}

// The worker uses members of this object, so it must end before they are destroyed, and destroying
// a joinable std::thread would terminate the program. The flag is set first to shorten the wait in
// join.
TVXVariantDialog::~TVXVariantDialog() {
    FCancel = true;
    if (FWorker.joinable()) FWorker.join();
}

void TVXVariantDialog::Open() {
    const QFileInfo project(FSession.ProjectFile());
    // A folder the user typed stays while the project's directory is the same. For a project
    // art.v2.kvt the proposal ends in "art.v2_差分", as completeBaseName drops just the last suffix.
    if (EditFolder->text().isEmpty() || FProjectDir != project.absolutePath()) {
        // Proposed again for each project: a folder beside it, named after it.
        FProjectDir = project.absolutePath();
        EditFolder->setText(QDir::toNativeSeparators(
            FProjectDir + QLatin1Char('/') + project.completeBaseName() + rsVariantFolderSuffix));
    }
    show();
    raise();
    activateWindow();
    Recount();
}

TVXVariantOptions TVXVariantDialog::Options() const {
    TVXVariantOptions options;
    const QString folder = QDir::fromNativeSeparators(EditFolder->text().trimmed());
    const QString base = QFileInfo(FSession.ProjectFile()).absolutePath();
    // A relative folder counts from the project's directory, so "../out" lands beside that
    // directory. An empty field must stay empty: resolved, it would become the project's directory
    // itself, and Recount could no longer tell that no folder was given.
    options.OutDir =
        folder.isEmpty() ? QString() : QDir::cleanPath(QDir(base).absoluteFilePath(folder));
    options.NameTemplate = EditTemplate->text();
    options.Trim = ComboTrim->currentIndex() == 1   ? TVXTrimMode::Each
                   : ComboTrim->currentIndex() == 2 ? TVXTrimMode::None
                                                    : TVXTrimMode::Union;
    // The percentage becomes a factor: 50 gives 0.5, and the spin box range keeps it between 0.01
    // and 1.
    options.Scale = SpinScale->value() / 100.0;
    options.AllowNone = CheckNone->isChecked();
    return options;
}

// Writes the project as it is in memory, unsaved edits included, into dir and returns the file's
// path. On failure it returns an empty string and puts the reason in why; it throws no EVXError
// itself.
QString TVXVariantDialog::WriteCopy(const QString& dir, QString& why) const {
    if (!FTemp.isValid()) {
        why = rsVariantCopyFailed.arg(FTemp.errorString());
        return {};
    }
    // The copy keeps the project's file name; a project without one still needs a name to be
    // written under.
    QString name = QFileInfo(FSession.ProjectFile()).fileName();
    if (name.isEmpty()) name = QStringLiteral("project.kvt");
    if (!QDir().mkpath(dir)) {
        why = rsVariantCopyFailed.arg(VXWriteError(dir));
        return {};
    }
    const QString path = dir + QLatin1Char('/') + name;
    try {
        // Names of items are written whole here, so the copy names the same files.
        WriteProjectFile(FSession.Frames(), path);
    } catch (const EVXError& e) {
        why = rsVariantCopyFailed.arg(e.Message);
        return {};
    }
    return path;
}

// Runs the export as a dry run and shows its count and names. It does nothing during a run, so the
// controls and FTotal stay those of that run.
void TVXVariantDialog::Recount() {
    // A recount called directly makes a waiting one needless.
    FRecount.stop();
    if (Running()) return;
    ListNames->clear();
    TVXVariantOptions options = Options();
    options.DryRun = true;
    QString why;
    const QString copy = WriteCopy(FTemp.path() + QStringLiteral("/count"), why);
    // Without an output folder the count is still shown, but export stays disabled.
    bool ok = !copy.isEmpty() && !options.OutDir.isEmpty();
    if (!copy.isEmpty()) {
        try {
            const TVXVariantResult result = ExportVariants(copy, options);
            FTotal = result.Count;
            // With one variant or none, the label also tells how to mark a frame as a choice
            // group.
            LabelCount->setText(
                (result.Count > 1 ? rsVariantCount : rsVariantNoGroups).arg(result.Count));
            ListNames->addItems(result.Names);
            // The result may list fewer names than it counts; the extra row shows that the list
            // goes on.
            if (result.Count > result.Names.size()) ListNames->addItem(QStringLiteral("…"));
        } catch (const EVXError& e) {
            why = e.Message;
            ok = false;
        }
    }
    // An error replaces the count text; with no error the text set above stays.
    if (!why.isEmpty()) LabelCount->setText(why);
    ButtonExport->setEnabled(ok);
}

// Returns true once the worker is launched, not when the export is done.
bool TVXVariantDialog::Start() {
    if (Running()) return false;
    // Recounting now, without waiting for the timer, makes the button state and FTotal match the
    // fields as they are at this moment.
    Recount();
    if (!ButtonExport->isEnabled()) return false;
    QString why;
    // Each run gets its own directory (run1, run2 and so on), apart from the one Recount writes
    // to, so the worker can remove its directory whole.
    const QString copy =
        WriteCopy(FTemp.path() + QStringLiteral("/run") + QString::number(++FRuns), why);
    if (copy.isEmpty()) {
        LabelCount->setText(why);
        return false;
    }
    TVXVariantOptions options = Options();
    // The flag and counter still hold values from the last run and must be reset before the thread
    // starts; a leftover true would stop the new run.
    FCancel = false;
    FWritten = 0;
    options.Cancel = &FCancel;
    // The worker just stores the number; the FProgress timer reads it on the dialog's thread,
    // where widgets may be touched.
    options.Progress = [this](qint64 written) { FWritten = written; };
    {
        std::lock_guard guard(FLock);
        FWarnings.clear();
    }
    FClock.start();
    // The copy's path and the options are captured by value because Start returns while the thread
    // runs. FCancel and FWarnings are reached through this, which the join in the destructor keeps
    // valid.
    FWorker = std::thread([this, copy, options] {
        TVXVariantResult result;
        QString error;
        try {
            result = ExportVariants(copy, options, [this](const QString& warning) {
                std::lock_guard guard(FLock);
                FWarnings << warning;
            });
        } catch (const EVXError& e) {
            error = e.Message;
        } catch (...) {
            error = rsVariantCopyFailed.arg(QString());
        }
        // The export is over on every path here, failed ones included, so the run's copy can go.
        QDir(QFileInfo(copy).absolutePath()).removeRecursively();
        const qint64 ms = FClock.elapsed();
        // Queued so that Finish runs on the dialog's thread: it touches widgets and joins this
        // thread, which could not join itself.
        QMetaObject::invokeMethod(
            this, [this, result, error, ms] { Finish(result, error, ms); }, Qt::QueuedConnection);
    });
    FProgress.start();
    UpdateControls();
    return true;
}

// Sets the flag and returns at once; the controls change when the worker has ended and Finish
// runs.
void TVXVariantDialog::Cancel() {
    if (Running()) FCancel = true;
}

void TVXVariantDialog::ShowProgress() {
    // The lower bound avoids the busy animation for a total of 0, and the upper one keeps the
    // value within int. With 12 variants and 5 written the bar stands at 5 of 12.
    Progress->setRange(0, int(std::clamp<qint64>(FTotal, 1, 1 << 30)));
    Progress->setValue(int(std::min<qint64>(FWritten, FTotal)));
}

void TVXVariantDialog::Finish(const TVXVariantResult& result, const QString& error, qint64 ms) {
    // The worker posted this call as its last step, so the wait is short. Joining comes before
    // UpdateControls and Recount, which both ask Running().
    if (FWorker.joinable()) FWorker.join();
    FProgress.stop();
    FLast = result;
    QStringList warnings;
    {
        std::lock_guard guard(FLock);
        // Taking the list under the lock leaves FWarnings empty and lets the messages be added
        // without holding it.
        warnings.swap(FWarnings);
    }
    TVXInfoList& infos = FSession.Infos();
    for (const QString& warning : std::as_const(warnings))
        infos.AddError(warning);
    const QString folder = QDir::toNativeSeparators(Options().OutDir);
    // Warnings are already listed at this point, so the outcome comes last. An error takes
    // precedence over a cancelled result; after a stop at 5 of 12, Count supplies the 12 and the
    // number of names the 5.
    if (!error.isEmpty())
        infos.AddError(error);
    else if (result.Cancelled)
        infos.AddMessage(
            rsVariantStopped.arg(result.Count).arg(result.Names.size()).arg(folder, Seconds(ms)));
    else
        infos.AddMessage(rsVariantDone.arg(result.Count).arg(folder, Seconds(ms)));
    FSession.RefreshInfoList();
    ShowProgress();
    UpdateControls();
    // Needed to enable export again, as UpdateControls does not do that; it also picks up edits
    // made during the run.
    Recount();
    emit Finished();
}

// Locks the inputs during a run. The export button is only ever disabled here, because enabling it
// depends on the checks in Recount.
void TVXVariantDialog::UpdateControls() {
    const bool running = Running();
    for (QWidget* w : std::initializer_list<QWidget*>{EditFolder, ButtonFolder, EditTemplate,
                                                      ComboTrim, SpinScale, CheckNone})
        w->setEnabled(!running);
    ButtonCancel->setEnabled(running);
    if (running) ButtonExport->setEnabled(false);
}
