/*
 * Shows the store's sets and the session's frames in two lists and turns the buttons into calls on
 * the store. The handlers do not edit the list of sets themselves: the store's Changed signal
 * refills it, and CurrentChanged then tells listeners which row is chosen. Session and store are
 * held by reference and must outlive the window. Of the host's members, Hold and Tint may be left
 * empty, but Prompts must be set before a set is added, renamed or deleted.
 */
#include "VXSetsWindow.h"

#include "VXPrompt.h"
#include "VXSession.h"
#include "VXSetsStore.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString rsSetsAdd = QStringLiteral("現在の表示を追加");
const QString rsSetsRename = QStringLiteral("名前の変更");
const QString rsSetsDelete = QStringLiteral("削除");
const QString rsSetsApply = QStringLiteral("適用");
const QString rsSetsHold = QStringLiteral("押している間比較");
const QString rsSetsUp = QStringLiteral("上へ");
const QString rsSetsDown = QStringLiteral("下へ");
const QString rsSetsFramesNote = QStringLiteral("追加する枠（チェックなし: すべての枠）");
const QString rsSetsNamePrompt = QStringLiteral("セットの名前:");
const QString rsSetsNewName = QStringLiteral("セット%1");
const QString rsSetsDeleteAsk = QStringLiteral("差分セット「%1」を削除しますか？");

QPushButton* Button(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The host is moved into FHost before the body runs, so the body must read FHost and not the
// emptied parameter.
TVXSetsWindow::TVXSetsWindow(TVXSession& session, TVXSetsStore& store, THost host, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FSession(session), FStore(store), FHost(std::move(host)) {
    setObjectName(QStringLiteral("FormSets"));
    setWindowTitle(rsSetsWindowCaption);
    resize(300, 380);

    ListSets = new QListWidget(this);
    ListSets->setObjectName(QStringLiteral("ListSets"));
    ButtonAdd = Button(QStringLiteral("ButtonAdd"), rsSetsAdd, this);
    ButtonApply = Button(QStringLiteral("ButtonApply"), rsSetsApply, this);
    ButtonRename = Button(QStringLiteral("ButtonRename"), rsSetsRename, this);
    ButtonDelete = Button(QStringLiteral("ButtonDelete"), rsSetsDelete, this);
    ButtonHold = Button(QStringLiteral("ButtonHold"), rsSetsHold, this);
    ButtonUp = new QToolButton(this);
    ButtonUp->setObjectName(QStringLiteral("ButtonUp"));
    ButtonUp->setArrowType(Qt::UpArrow);
    ButtonUp->setToolTip(rsSetsUp);
    ButtonDown = new QToolButton(this);
    ButtonDown->setObjectName(QStringLiteral("ButtonDown"));
    ButtonDown->setArrowType(Qt::DownArrow);
    ButtonDown->setToolTip(rsSetsDown);
    ButtonTint = new QToolButton(this);
    ButtonTint->setObjectName(QStringLiteral("ButtonTint"));
    // The action gives the button its text, checked and enabled state, and a click triggers it, so
    // no connection is made for it below.
    if (FHost.Tint) ButtonTint->setDefaultAction(FHost.Tint);
    ButtonTint->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ListFrames = new QListWidget(this);
    ListFrames->setObjectName(QStringLiteral("ListFrames"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(ListSets, 1);
    auto* arrows = new QVBoxLayout;
    arrows->addWidget(ButtonUp);
    arrows->addWidget(ButtonDown);
    arrows->addStretch(1);
    listRow->addLayout(arrows);
    // Spare height is shared 3 to 2 between this row and the frame list: of 100 extra pixels, the
    // sets get about 60 and the frames 40.
    layout->addLayout(listRow, 3);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(ButtonApply);
    row1->addWidget(ButtonRename);
    row1->addWidget(ButtonDelete);
    layout->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(ButtonHold, 1);
    row2->addWidget(ButtonTint);
    layout->addLayout(row2);
    layout->addWidget(new QLabel(rsSetsFramesNote, this));
    layout->addWidget(ListFrames, 2);
    layout->addWidget(ButtonAdd);

    connect(ButtonAdd, &QPushButton::clicked, this, [this] { AddCurrent(); });
    connect(ButtonRename, &QPushButton::clicked, this, [this] { RenameCurrent(); });
    connect(ButtonDelete, &QPushButton::clicked, this, [this] { DeleteCurrent(); });
    connect(ButtonUp, &QToolButton::clicked, this, [this] { MoveCurrent(-1); });
    connect(ButtonDown, &QToolButton::clicked, this, [this] { MoveCurrent(+1); });
    connect(ButtonApply, &QPushButton::clicked, this, [this] { ApplyRow(CurrentRow()); });
    connect(ListSets, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ApplyRow(ListSets->row(item)); });
    connect(ListSets, &QListWidget::currentRowChanged, this, [this](int row) {
        UpdateButtons();
        emit CurrentChanged(row);
    });
    // Held: the preview shows the set; let go (or the window losing the mouse): the project again.
    connect(ButtonHold, &QPushButton::pressed, this, [this] {
        if (FHost.Hold) FHost.Hold(true);
    });
    connect(ButtonHold, &QPushButton::released, this, [this] {
        if (FHost.Hold) FHost.Hold(false);
    });
    connect(&FStore, &TVXSetsStore::Changed, this, [this] { FillSets(); });
    // Only these two kinds of change rebuild the frame list; other edits of the document leave its
    // rows alone.
    connect(&FSession.Document(), &TVXDocument::Changed, this, [this](const TVXChange& change) {
        if (change.Kind == TVXChangeKind::Frames || change.Kind == TVXChangeKind::Replaced)
            FillFrames();
    });
    // The CurrentChanged sent by this first fill comes before an owner can connect to the window,
    // so an owner that needs the starting row asks CurrentRow.
    FillSets();
    FillFrames();
}

// The row is checked against the store because the list lags behind it until FillSets has run:
// with row 2 chosen and only two sets left in the store, the answer is -1.
int TVXSetsWindow::CurrentRow() const {
    const int row = ListSets->currentRow();
    return row >= 0 && row < FStore.Count() ? row : -1;
}

void TVXSetsWindow::SetCurrentRow(int row) {
    ListSets->setCurrentRow(row);
}

// Keeps the chosen position, not the chosen set. The list's own signals are blocked, as clearing
// it would otherwise report passing rows; one CurrentChanged follows at the end, even for an
// unchanged row number, since another set may now stand there.
void TVXSetsWindow::FillSets() {
    const int row = ListSets->currentRow();
    {
        const QSignalBlocker quiet(ListSets);
        ListSets->clear();
        for (const TVXVisSet& set : FStore.Sets())
            ListSets->addItem(set.Name);
        // With row 2 chosen and two sets left, min(2, 1) chooses the new last row; with no sets
        // left the result is -1, no choice.
        ListSets->setCurrentRow(std::min(row, FStore.Count() - 1));
    }
    UpdateButtons();
    emit CurrentChanged(CurrentRow());
}

void TVXSetsWindow::FillFrames() {
    // Ticks stay with their frames by id across a refill.
    QList<quint64> ticked;
    // The ticks must be gathered before the list is cleared, as they are stored nowhere else.
    for (int i = 0; i < ListFrames->count(); ++i)
        if (ListFrames->item(i)->checkState() == Qt::Checked)
            ticked << ListFrames->item(i)->data(Qt::UserRole).toULongLong();
    ListFrames->clear();
    for (const TVXList* frame : FSession.Frames().List()) {
        auto* item = new QListWidgetItem(frame->Name, ListFrames);
        item->setData(Qt::UserRole, QVariant::fromValue<quint64>(frame->Id));
        // Without the selectable flag a row can be ticked but not chosen.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The state is set for unticked frames too, because an item without one shows no check
        // box. A frame new to the list starts unticked.
        item->setCheckState(ticked.contains(frame->Id) ? Qt::Checked : Qt::Unchecked);
    }
}

void TVXSetsWindow::UpdateButtons() {
    const int row = CurrentRow();
    for (QWidget* w : {static_cast<QWidget*>(ButtonRename), static_cast<QWidget*>(ButtonDelete),
                       static_cast<QWidget*>(ButtonApply), static_cast<QWidget*>(ButtonHold)})
        w->setEnabled(row >= 0);
    // Of three sets, row 0 can only go down and row 2 only up (2 + 1 < 3 fails); a single set can
    // do neither.
    ButtonUp->setEnabled(row > 0);
    ButtonDown->setEnabled(row >= 0 && row + 1 < FStore.Count());
}

void TVXSetsWindow::AddCurrent() {
    // The suggested name carries the next number: with two sets stored it ends in 3. Cancelling
    // the prompt leaves before anything is captured.
    QString name = rsSetsNewName.arg(FStore.Count() + 1);
    if (!FHost.Prompts().InputQuery(rsSetsWindowCaption, rsSetsNamePrompt, name)) return;
    std::vector<TVXFrameId> only;
    for (int i = 0; i < ListFrames->count(); ++i)
        if (ListFrames->item(i)->checkState() == Qt::Checked)
            only.push_back(ListFrames->item(i)->data(Qt::UserRole).toULongLong());
    FStore.Add(FStore.Capture(name, only));
    // Relies on Add putting the set last and on the list having been refilled by then, so that the
    // row exists.
    SetCurrentRow(FStore.Count() - 1);
}

void TVXSetsWindow::RenameCurrent() {
    const int row = CurrentRow();
    // A negative row must leave here, before the cast to size_t below turns it into a huge index.
    if (row < 0) return;
    QString name = FStore.Sets()[size_t(row)].Name;
    if (!FHost.Prompts().InputQuery(rsSetsWindowCaption, rsSetsNamePrompt, name)) return;
    FStore.Rename(row, name);
}

void TVXSetsWindow::DeleteCurrent() {
    const int row = CurrentRow();
    if (row < 0) return;
    if (!FHost.Prompts().Confirm(rsSetsWindowCaption,
                                 rsSetsDeleteAsk.arg(FStore.Sets()[size_t(row)].Name)))
        return;
    // The refill keeps the row number, so the set after the deleted one becomes the chosen one, or
    // the new last set when the last was deleted.
    FStore.Remove(row);
}

void TVXSetsWindow::MoveCurrent(int step) {
    const int row = CurrentRow();
    // The target row goes to the store without a range check, and the choice follows only when
    // Move returns true. It has to be moved by hand: after row 2 goes up, the refill still has row
    // 2 chosen, which now holds the neighbour, so row 1 is chosen here.
    if (row >= 0 && FStore.Move(row, row + step)) SetCurrentRow(row + step);
}

// Passes the row on as it is. The Apply button is disabled while CurrentRow is -1, and a double
// click names a row of the list; other callers choose the row themselves.
void TVXSetsWindow::ApplyRow(int row) {
    FStore.Apply(row);
}

void TVXSetsWindow::showEvent(QShowEvent* event) {
    if (!FShownOnce && parentWidget()) {
        FShownOnce = true;
        QRect r = frameGeometry();
        // Lines up the right edges, then shifts 20 pixels left and 60 down: a main window with its
        // top right corner at (1000, 100) puts this one's at (980, 160). Later showings skip this
        // and keep the window's place.
        r.moveTopRight(parentWidget()->window()->frameGeometry().topRight() + QPoint(-20, 60));
        move(r.topLeft());
    }
    QWidget::showEvent(event);
}
