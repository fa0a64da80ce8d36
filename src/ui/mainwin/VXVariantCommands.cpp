// "差分一括書き出し...", the sets window "差分セット" and the compare view of the preview.
#include "VXMain.h"

#include "VXPreview.h"
#include "VXSetsWindow.h"
#include "VXVariantDialog.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

namespace {

// Hands key releases and the window losing the focus to the main window.
class TCompareKeyWatch : public QObject {
public:
    TCompareKeyWatch(QObject* parent, std::function<bool(QEvent*)> handler)
        : QObject(parent), FHandler(std::move(handler)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease || event->type() == QEvent::WindowDeactivate)
            FHandler(event);
        return false;
    }

private:
    std::function<bool(QEvent*)> FHandler;
};

} // namespace

void TFormMain::menu_file_VariantsClick() {
    if (!VariantDialog)
        VariantDialog = new TVXVariantDialog(
            Session, [this]() -> TVXPrompts& { return *Prompts; }, this);
    VariantDialog->Open();
}

TVXSetsWindow& TFormMain::SetsWindow() {
    if (FormSets) return *FormSets;
    TVXSetsWindow::THost host;
    host.Prompts = [this]() -> TVXPrompts& { return *Prompts; };
    host.Hold = [this](bool held) { SetCompareHeld(held); };
    host.Tint = menu_show_CompareTint;
    // Held, not repeated: the key's release ends the view.
    menu_show_Compare->setAutoRepeat(false);
    FormSets = new TVXSetsWindow(Session, SetsStore, std::move(host), this);
    Preview->CompareList = [this] {
        return FormSets ? SetsStore.DrawList(FormSets->CurrentRow()) : TVXDrawList();
    };
    connect(FormSets, &TVXSetsWindow::CurrentChanged, this, [this](int row) {
        if (row < 0) {
            Preview->SetCompareShown(false);
            Preview->SetCompareTint(false);
            if (menu_show_CompareTint->isCheckable()) menu_show_CompareTint->setChecked(false);
        }
        Preview->update();
    });
    // A set changed or the document changed under the compare view: it is drawn again.
    connect(&SetsStore, &TVXSetsStore::Changed, Preview, [this] { Preview->update(); });
    FCompareKeys =
        new TCompareKeyWatch(this, [this](QEvent* event) { return CompareKeyReleased(event); });
    qApp->installEventFilter(FCompareKeys);
    return *FormSets;
}

void TFormMain::menu_show_SetsClick() {
    TVXSetsWindow& window = SetsWindow();
    window.show();
    window.raise();
}

bool TFormMain::CanCompare() const {
    return FormSets && FormSets->CurrentRow() >= 0;
}

void TFormMain::ReadComparedPictures() {
    // Items the project hides hold no picture; those the set shows are read now, keeping their
    // transparency as a read again does (a first read takes the picture's own, as showing would).
    for (TVXItem* item : SetsStore.DrawList(FormSets->CurrentRow()))
        if (item->Picture.IsEmpty()) Session.Pictures().ReadNow(*item);
}

void TFormMain::SetCompareHeld(bool held) {
    if (held && !CanCompare()) return;
    if (held) ReadComparedPictures();
    Preview->SetCompareShown(held);
}

void TFormMain::ToggleCompareTint() {
    const bool on = CanCompare() && !Preview->CompareTint();
    if (on) SetCompareHeld(false); // the tint shows over the project
    if (on) ReadComparedPictures();
    Preview->SetCompareTint(on);
    menu_show_CompareTint->setCheckable(true);
    menu_show_CompareTint->setChecked(on);
}

bool TFormMain::CompareKeyReleased(QEvent* event) {
    if (!Preview || !Preview->CompareShown()) return false;
    if (event->type() == QEvent::WindowDeactivate) {
        Preview->SetCompareShown(false);
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat()) return false;
    for (const QKeySequence& sequence : menu_show_Compare->shortcuts())
        if (!sequence.isEmpty() && sequence[0].key() == Qt::Key(key->key())) {
            Preview->SetCompareShown(false);
            return true;
        }
    return false;
}
