// Placing parts: the entries of "表示" for the status bar, snapping and the grid, the entries of
// "整列", and the nudges by ten pixels.
#include "VXMain.h"

#include "VXItemPane.h"
#include "VXLayoutFile.h"
#include "VXListBox.h"
#include "VXPreview.h"
#include "VXPrompt.h"
#include "VXStatusBar.h"

#include <QAction>

namespace {

const QString rsSnapMenu = QStringLiteral("スナップ");
const QString rsGridMenu = QStringLiteral("グリッド...");
const QString rsGridCaption = QStringLiteral("グリッド");
const QString rsGridPrompt =
    QStringLiteral("グリッドの間隔 (ピクセル、0 でグリッドなし。スナップが ON のとき吸着します)");
// %1 takes the largest spacing allowed, %2 what the user typed.
const QString rsGridBad =
    QStringLiteral("グリッドの間隔は 0 から %1 までの整数で入力してください: %2");
const QString rsPosL10 = QStringLiteral("左へ10ピクセル移動");
const QString rsPosR10 = QStringLiteral("右へ10ピクセル移動");
const QString rsPosU10 = QStringLiteral("上へ10ピクセル移動");
const QString rsPosD10 = QStringLiteral("下へ10ピクセル移動");

} // namespace

// The one place where the stored settings reach the menu ticks, the status bar and the preview.
// The click handlers store a value and then call this. An unset setting means status bar shown,
// snapping off and no grid.
void TFormMain::ApplyViewSettings() {
    const bool statusBar = StatusBarSetting.value_or(true);
    // Off until the user turns it on: a drag moves by exactly the mouse's travel otherwise.
    const bool snap = SnapSetting.value_or(false);
    // The ticks and the status bar are skipped while they do not exist, but the preview has to be
    // there already. setChecked does not emit triggered, so the click handlers are not entered
    // again from here.
    if (menu_show_StatusBar) menu_show_StatusBar->setChecked(statusBar);
    if (menu_show_Snap) menu_show_Snap->setChecked(snap);
    if (StatusBar) StatusBar->setVisible(statusBar);
    Preview->SetSnapping(snap);
    Preview->SetGridSize(GridSetting.value_or(0));
}

// Qt flips the tick before it emits triggered, so isChecked already gives the state the user
// wants.
void TFormMain::menu_show_StatusBarClick() {
    StatusBarSetting = menu_show_StatusBar->isChecked();
    ApplyViewSettings();
    LayoutChanged();
}

void TFormMain::menu_show_SnapClick() {
    // From the first click on the setting holds a value, even when that is false, and the default
    // no longer applies.
    SnapSetting = menu_show_Snap->isChecked();
    ApplyViewSettings();
    LayoutChanged();
}

void TFormMain::menu_show_GridClick() {
    // The prompt opens with the current spacing and writes the answer back into the same string.
    QString text = QString::number(GridSetting.value_or(0));
    // Cancelling leaves the setting and the layout as they were.
    if (!Prompts->InputQuery(rsGridCaption, rsGridPrompt, text)) return;
    qint32 spacing = 0;
    // Both ends are allowed: 0 and VXGridMax pass, -1 and VXGridMax + 1 are refused, as is text
    // that does not read as a number.
    if (!VXReadTypedInt32(text, spacing) || spacing < 0 || spacing > VXGridMax) {
        // The typed text is cut to 40 characters and filled in last, so a %1 inside it is not
        // taken for a placeholder.
        Session.AddError(rsGridBad.arg(VXGridMax).arg(text.left(40)));
        return;
    }
    GridSetting = spacing;
    ApplyViewSettings();
    LayoutChanged();
}

// Checks the selection itself because the entry's enabled state is only as fresh as the last
// update.
void TFormMain::NudgeSelected(int dx, int dy) {
    if (NoItemSelected()) return;
    Session.NudgeItems(ItemPane->SelectedRows(), dx, dy);
}

// Builds the rows that PlainEntryTable appends to its own. The local lambdas fill the fields by
// position, so a change to the order of fields in TVXPlainEntryDef has to be followed here.
std::vector<TVXPlainEntryDef> TFormMain::PlaceEntryRows() {
    using enum TVXEntryPlace;
    const auto key = [](QKeyCombination combination) { return QKeySequence(combination); };
    const TVXCommandUpdate selected = [this] { return !NoItemSelected(); };
    const TVXCommandUpdate three = [this] {
        return ListBoxItems->SelCount() >= 3; // a count: asked at every idle moment
    };
    // The selected rows are read when the entry is clicked, not when the table is built.
    const auto align = [this, selected](const char* name, TVXAlign how) {
        return TVXPlainEntryDef{nullptr,
                                name,
                                VXAlignName(how),
                                {},
                                [this, how] { Session.AlignItems(ItemPane->SelectedRows(), how); },
                                selected,
                                Align};
    };
    // Enabled from three selected rows on; with two it stays grey.
    const auto distribute = [this, three](const char* name, bool horizontal) {
        return TVXPlainEntryDef{
            nullptr,
            name,
            horizontal ? rsStepDistributeH : rsStepDistributeV,
            {},
            [this, horizontal] { Session.DistributeItems(ItemPane->SelectedRows(), horizontal); },
            three,
            Align};
    };
    // Captures the local helpers by reference, which is fine as it is called only inside this
    // function. The handler it returns outlives the function and so copies dx and dy.
    const auto nudge = [&](QAction** bind, const char* name, const QString& caption, Qt::Key k,
                           int dx, int dy) {
        return TVXPlainEntryDef{bind,
                                name,
                                caption,
                                {key(Qt::CTRL | Qt::SHIFT | k)},
                                [this, dx, dy] { NudgeSelected(dx, dy); },
                                selected,
                                Edit};
    };
    // The last true makes the entry checkable. With no test given it is always enabled.
    const auto check = [](QAction** bind, const char* name, const QString& caption,
                          TVXCommandHandler handler) {
        return TVXPlainEntryDef{bind, name,  caption, {},  std::move(handler), {}, ShowView,
                                {},   false, false,   true};
    };
    return {
        nudge(&menu_edit_PosL10, "menu_edit_PosL10", rsPosL10, Qt::Key_Left, -10, 0),
        nudge(&menu_edit_PosR10, "menu_edit_PosR10", rsPosR10, Qt::Key_Right, +10, 0),
        nudge(&menu_edit_PosU10, "menu_edit_PosU10", rsPosU10, Qt::Key_Up, 0, -10),
        nudge(&menu_edit_PosD10, "menu_edit_PosD10", rsPosD10, Qt::Key_Down, 0, +10),
        check(&menu_show_StatusBar, "menu_show_StatusBar", rsStatusBarMenu,
              [this] { menu_show_StatusBarClick(); }),
        check(&menu_show_Snap, "menu_show_Snap", rsSnapMenu, [this] { menu_show_SnapClick(); }),
        {&menu_show_Grid,
         "menu_show_Grid",
         rsGridMenu,
         {},
         [this] { menu_show_GridClick(); },
         {},
         ShowView},
        align("menu_show_AlignLeft", TVXAlign::Left),
        align("menu_show_AlignCenterH", TVXAlign::CenterH),
        align("menu_show_AlignRight", TVXAlign::Right),
        align("menu_show_AlignTop", TVXAlign::Top),
        align("menu_show_AlignCenterV", TVXAlign::CenterV),
        align("menu_show_AlignBottom", TVXAlign::Bottom),
        distribute("menu_show_DistributeH", true),
        distribute("menu_show_DistributeV", false),
    };
}
