// The count-only list: its model, selection kept across count changes, and the event hooks.
#include "VXListBox.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Exercises a list that knows a row count but no row contents, first through its model alone and
// then through the widget. The selection is changed by the list's own setters, by the Qt selection
// model underneath and by simulated clicks and keys, and what the list reports is compared
// afterwards. The random run checks those reports against the selection model row by row. The
// fixture further down shows a real window and records what the hooks deliver, so painting and
// input are covered too.
TEST(CountModel, RowsFollowTheCount) {
    TVXCountModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The counts cover an unchanged value, growing, shrinking, emptying and a negative count. The
    // tester is fatal, so a step that breaks the rules for item models ends the run there.
    for (int count : {3, 3, 10, 1, 0, -5, 2})
        model.SetCount(count);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
}

TEST(ListBox, CountChangesKeepTheRemainingSelection) {
    TVXListBox list(true);
    list.SetCount(4);
    list.SetSelected(1, true);
    list.SetSelected(3, true);
    // With multiple selection, moving the current row leaves the selection alone: rows 1 and 3 are
    // both still selected below.
    list.SetItemIndex(1);
    list.SetCount(8);
    EXPECT_EQ(list.SelectedRows(), (std::vector<int>{1, 3}));
    // Row 3 goes away with the count of 2, while row 1 stays both selected and current.
    list.SetCount(2);
    EXPECT_EQ(list.SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(list.ItemIndex(), 1);
    list.SetCount(0);
    EXPECT_EQ(list.SelCount(), 0);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_FALSE(list.Selected(0));
    list.SetSelected(5, true); // no such row: nothing happens
    EXPECT_EQ(list.SelCount(), 0);
}

TEST(ListBox, SingleSelectionItemIndexSelectsTheRow) {
    TVXListBox list(false);
    list.SetCount(3);
    list.SetItemIndex(2);
    EXPECT_EQ(list.SelectedRows(), std::vector<int>{2});
    list.SetItemIndex(0);
    EXPECT_EQ(list.SelectedRows(), std::vector<int>{0});
    // -1 stands for no current row, and with single selection it empties the selection as well.
    list.SetItemIndex(-1);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.SelCount(), 0);
}

// The rows the selection model itself reports selected, one at a time.
std::vector<int> ModelSelectedRows(const TVXListBox& list) {
    // Asks the selection model about each row, so the result does not rest on the runs the list
    // keeps. The rows come out ascending, which the binary search in the random run needs.
    std::vector<int> rows;
    for (int row = 0; row < list.Count(); ++row)
        if (list.selectionModel()->isSelected(list.model()->index(row, 0))) rows.push_back(row);
    return rows;
}

// The kept runs follow every way the selection changes: the list's own setters, the selection
// model's toggles and overlapping ranges, and rows going away under it.
TEST(ListBox, KeptSelectionFollowsTheSelectionModel) {
    TVXListBox list(true);
    QItemSelectionModel& model = *list.selectionModel();
    // A fixed seed repeats the same steps on each run, so the step number in a failure can be
    // reproduced.
    QRandomGenerator rng(11);
    list.SetCount(40);
    for (int step = 0; step < 400; ++step) {
        const int count = list.Count();
        // Yields -1 to count: with 40 rows, bounded(42) gives 0 to 41, less one. Both ends lie
        // just outside the rows.
        const int a = int(rng.bounded(count + 2)) - 1, b = int(rng.bounded(count + 2)) - 1;
        const QModelIndex ia = list.model()->index(std::max(a, 0), 0);
        // When a equals count, ia is an invalid index and the range built from it is empty. The
        // clamp needs at least one row, since its upper bound must not be below 0.
        const QModelIndex ib = list.model()->index(std::clamp(std::max(a, b), 0, count - 1), 0);
        switch (rng.bounded(8)) {
        case 0:
            list.SetSelected(a, rng.bounded(2) == 0);
            break;
        case 1: {
            std::vector<int> rows;
            for (int row = std::min(a, b); row <= std::max(a, b); ++row)
                if (rng.bounded(3) != 0) rows.push_back(row); // may hold -1 or Count()
            list.SetSelectedRows(rows);
            break;
        }
        case 2:
            model.select(QItemSelection(ia, ib), QItemSelectionModel::Toggle);
            break;
        case 3:
            model.select(QItemSelection(ia, ib), QItemSelectionModel::Select);
            break;
        case 4: // the kind of update a drag over rows with Ctrl makes
            // Current makes this range replace the one of the previous Current update instead of
            // adding to it, so rows can flip back when the range shrinks.
            model.select(QItemSelection(ia, ib),
                         QItemSelectionModel::Toggle | QItemSelectionModel::Current);
            break;
        case 5:
            // Changes the count by -5 to +5 but keeps one row, as the clamp above requires.
            list.SetCount(std::max(count + int(rng.bounded(11)) - 5, 1));
            break;
        case 6:
            if (rng.bounded(10) == 0) list.ClearSelection();
            break;
        default:
            model.select(QItemSelection(ia, ib), QItemSelectionModel::Deselect);
            break;
        }
        const std::vector<int> expected = ModelSelectedRows(list);
        ASSERT_EQ(list.SelectedRows(), expected) << "step " << step;
        ASSERT_EQ(list.SelCount(), int(expected.size()));
        // Starts at -1 and ends at Count(), so the rows just outside the list must report as not
        // selected.
        for (int row = -1; row <= list.Count(); ++row)
            ASSERT_EQ(list.Selected(row), std::binary_search(expected.begin(), expected.end(), row))
                << "step " << step << " row " << row;
    }
}

// Setting a scattered selection over another one: the rows end as asked and the current row
// stays; an empty list of rows clears it.
TEST(ListBox, SetSelectedRowsReplacesAScatteredSelection) {
    TVXListBox list(true);
    list.SetCount(20000);
    // Alternate rows never touch, so either selection consists of 10000 separate runs of one row.
    std::vector<int> odd, even;
    for (int row = 0; row < 20000; ++row)
        (row % 2 ? odd : even).push_back(row);
    list.SetItemIndex(7);
    list.SetSelectedRows(odd);
    int changes = 0;
    // Connected after the odd rows are set, so the counter sees the replacement alone. How many
    // signals that takes is left open.
    QObject::connect(list.selectionModel(), &QItemSelectionModel::selectionChanged,
                     [&] { ++changes; });
    list.SetSelectedRows(even);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(list.SelectedRows(), even);
    EXPECT_EQ(list.SelCount(), 10000);
    EXPECT_TRUE(list.Selected(0));
    EXPECT_FALSE(list.Selected(19999));
    // Row 7 is odd and so no longer selected, yet it is still the current row.
    EXPECT_EQ(list.ItemIndex(), 7);
    list.SetSelectedRows({});
    EXPECT_EQ(list.SelCount(), 0);
    EXPECT_TRUE(ModelSelectedRows(list).empty());
}

class ListBoxEvents : public ::testing::Test {
protected:
    // The hooks are set before the window is shown, so the first paint is recorded too. Four rows
    // of 18 pixels take up 72 of the 120, which leaves blank space for pointing below the last
    // row.
    void SetUp() override {
        List.resize(200, 120);
        List.SetItemHeight(18);
        List.SetCount(4);
        List.OnClick = [this] { ++Clicks; };
        List.OnDblClick = [this] { ++DblClicks; };
        List.OnMouseUp = [this](Qt::MouseButton button, const QPoint& pos) {
            Ups.push_back({button, pos});
        };
        List.OnDrawItem() = [this](QPainter&, int index, const QRect& rect, TVXDrawItemState) {
            Drawn.push_back({index, rect});
        };
        List.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&List));
    }
    QPoint RowCentre(int row) { return List.ItemRect(row).center(); }

    TVXListBox List{true};
    int Clicks = 0;
    int DblClicks = 0;
    std::vector<std::pair<Qt::MouseButton, QPoint>> Ups;
    std::vector<std::pair<int, QRect>> Drawn;
};

TEST_F(ListBoxEvents, RowsAreDrawnByTheHookAtTheRowHeight) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Drawn.empty(); }));
    for (const auto& [index, rect] : Drawn) {
        EXPECT_EQ(rect.height(), 18);
        EXPECT_EQ(rect.top(), index * 18);
        EXPECT_EQ(rect.width(), List.viewport()->width());
    }
    // 39 lies in row 2, which spans 36 to 53. 75 is past the end of the rows at 72 and belongs to
    // none.
    EXPECT_EQ(List.ItemAtPos(QPoint(5, 18 * 2 + 3)), 2);
    EXPECT_EQ(List.ItemAtPos(QPoint(5, 18 * 4 + 3)), -1);
}

TEST_F(ListBoxEvents, ClicksByTheUserOnly) {
    // Changes made by the program move the current row and the selection without counting as
    // clicks.
    List.SetItemIndex(2);
    List.SetSelected(2, true);
    EXPECT_EQ(Clicks, 0);

    QTest::mouseClick(List.viewport(), Qt::LeftButton, {}, RowCentre(1));
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(List.SelectedRows(), std::vector<int>{1});
    ASSERT_EQ(Ups.size(), 1u);
    EXPECT_EQ(Ups[0].first, Qt::LeftButton);
    EXPECT_EQ(Ups[0].second, RowCentre(1));

    QTest::mouseClick(List.viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(3));
    EXPECT_EQ(List.SelectedRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(Clicks, 2);

    // A right click leaves the selection alone but still reports the release.
    QTest::mouseClick(List.viewport(), Qt::RightButton, {}, RowCentre(0));
    EXPECT_EQ(List.SelectedRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(Clicks, 2);
    EXPECT_EQ(Ups.back().first, Qt::RightButton);

    QTest::keyClick(List.viewport(), Qt::Key_Down);
    // The current row is still 3 from the Ctrl click, so the right click on row 0 did not move it.
    EXPECT_EQ(List.ItemIndex(), 3 + 0); // already on the last row: nothing changes
    QTest::keyClick(List.viewport(), Qt::Key_Up);
    EXPECT_EQ(List.ItemIndex(), 2);
    // Up moved the current row, and that counts as a click although no mouse button was involved.
    EXPECT_EQ(Clicks, 3);

    // 110 lies below the last row, so a double click is reported even where there is no row.
    QTest::mouseDClick(List.viewport(), Qt::LeftButton, {}, QPoint(5, 110));
    EXPECT_EQ(DblClicks, 1);
}

TEST_F(ListBoxEvents, KeyHookCanConsumeAKey) {
    int enters = 0;
    // Returning true keeps the key from the list, false lets the list handle it: Return is just
    // counted, while Down still moves from row 1 to 2.
    List.OnKeyPress = [&](QKeyEvent* e) {
        if (e->key() != Qt::Key_Return) return false;
        ++enters;
        return true;
    };
    List.SetItemIndex(1);
    QTest::keyClick(List.viewport(), Qt::Key_Return);
    QTest::keyClick(List.viewport(), Qt::Key_Down);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(List.ItemIndex(), 2);
}

TEST(ListBoxSingle, CtrlClickKeepsTheSelectedRow) {
    TVXListBox list(false);
    list.resize(200, 100);
    list.SetItemHeight(16);
    list.SetCount(3);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QPoint row1 = list.ItemRect(1).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row1);
    // Qt's own single selection drops a selected row on a Ctrl click; here the row has to stay
    // selected.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, row1);
    EXPECT_EQ(list.SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(list.ItemIndex(), 1);
}

} // namespace
