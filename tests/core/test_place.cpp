// Placing parts without a window: the snap index, aligning and distributing as steps, and the
// view settings of the layout file.
#include "TestSupport.h"
#include "VXAlign.h"
#include "VXIniFile.h"
#include "VXLayoutFile.h"
#include "VXSession.h"
#include "VXSnap.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace {

TEST(Snap, NearestTargetWithinReach) {
    // A 10 x 10 box at (100, 50) and a 32 x 20 box at (200, 0): x lines 0, 100, 105, 110, 200,
    // 216, 232.
    const std::vector<TVXSnapBox> targets{{100, 50, 10, 10}, {200, 0, 32, 20}};
    TVXSnapIndex index;
    index.Build(targets);
    struct TCase {
        const char* What;
        TVXSnapBox Box;
        qint64 Reach;
        bool Found;
        qint64 Delta, Line;
    };
    const TCase cases[] = {
        {"left edge 4 right of a right edge", {114, 300, 8, 8}, 6, true, -4, 110},
        {"right edge 3 left of a left edge", {89, 300, 8, 8}, 6, true, 3, 100},
        {"centre onto a centre", {211, 300, 8, 8}, 6, true, 1, 216},
        {"the origin", {-4, 300, 40, 8}, 6, true, 4, 0},
        {"just out of reach", {117, 300, 8, 8}, 6, false, 0, 0},
        {"the nearest of two wins", {196, 300, 10, 8}, 6, true, -1, 200},
        {"no reach at a high zoom only takes exact lines", {110, 300, 8, 8}, 0, true, 0, 110},
    };
    for (const TCase& c : cases) {
        const TVXSnapHit hit = index.SnapX(c.Box, c.Reach);
        EXPECT_EQ(hit.Found, c.Found) << c.What;
        if (!c.Found) continue;
        EXPECT_EQ(hit.Delta, c.Delta) << c.What;
        EXPECT_EQ(hit.Line, c.Line) << c.What;
    }
    // Along y the same targets give 0, 10, 20, 50, 55, 60.
    // Along y: 0, 10, 20, 50, 55, 60. The middle 59 and the bottom 61 are one from 60; the top 57
    // is two from 55.
    EXPECT_EQ(index.SnapY({500, 57, 4, 4}, 6).Line, 60);
    EXPECT_EQ(VXSnapReach(6, 1, 8), 48);
    EXPECT_EQ(VXSnapReach(6, 2, 1), 3);
    EXPECT_EQ(VXSnapReach(6, 16, 1), 0);
}

TEST(Snap, GridSnapsTheEdgesEvenFarFromAnyItem) {
    TVXSnapIndex index;
    index.Build({});
    EXPECT_FALSE(index.SnapX({1000, 0, 10, 10}, 6).Found);
    index.SetGrid(16);
    // The right edge 1010 is two from 1008; below the origin the lines go on.
    const TVXSnapHit right = index.SnapX({1000, 0, 10, 10}, 6);
    EXPECT_EQ(std::pair(right.Delta, right.Line), std::pair(qint64(-2), qint64(1008)));
    const TVXSnapHit negative = index.SnapY({0, -21, 4, 4}, 6);
    EXPECT_EQ(std::pair(negative.Delta, negative.Line), std::pair(qint64(1), qint64(-16)));
    index.SetGrid(-5);
    EXPECT_EQ(index.Grid(), 0);
}

// Many targets, far apart and on both sides of the origin: the index finds what a walk over
// every line finds.
TEST(Snap, ManyTargetsFindWhatAWalkFinds) {
    std::vector<TVXSnapBox> boxes;
    std::vector<qint64> lines{0};
    quint32 seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < 2000; ++i) {
        const TVXSnapBox b{qint64(next() % 4000000) - 2000000 - (i % 7 == 0 ? qint64(1) << 40 : 0),
                           0, qint64(next() % 300), 0};
        boxes.push_back(b);
        lines.insert(lines.end(), {b.X, b.X + b.Width / 2, b.X + b.Width});
    }
    TVXSnapIndex index;
    index.Build(boxes);
    for (int i = 0; i < 2000; ++i) {
        const qint64 probe = qint64(next() % 4000000) - 2000000;
        qint64 best = -1;
        for (qint64 line : lines)
            if (std::llabs(line - probe) <= 40 && (best < 0 || std::llabs(line - probe) < best))
                best = std::llabs(line - probe);
        const TVXSnapHit hit = index.SnapX({probe, 0, 0, 0}, 40);
        ASSERT_EQ(hit.Found, best >= 0) << probe;
        if (hit.Found) {
            ASSERT_EQ(std::llabs(hit.Delta), best) << probe;
        }
    }
}

class Place : public ::testing::Test {
protected:
    // Items with sizes but no pictures, at their places in one frame.
    TVXList* Frame(const std::vector<TVXPlaceBox>& boxes) {
        TVXList* frame = S.AddFrame(-1);
        for (const TVXPlaceBox& b : boxes) {
            auto* item = new TVXItem;
            item->PosX = qint32(b.X);
            item->PosY = qint32(b.Y);
            item->Width = qint32(b.Width);
            item->Height = qint32(b.Height);
            frame->Add(item);
        }
        S.SelectFrame(frame);
        S.ClearHistory();
        return frame;
    }
    std::vector<std::pair<int, int>> Positions(const TVXList* frame) const {
        std::vector<std::pair<int, int>> p;
        for (const TVXItem* item : frame->List())
            p.emplace_back(item->PosX, item->PosY);
        return p;
    }
    TVXSession S{QStringLiteral("newfile.kvt")};
};

TEST_F(Place, AlignIsOneStepNamedByWhatItDidAndUndoneAtOnce) {
    TVXList* frame = Frame({{40, 10, 32, 32}, {7, 90, 16, 8}, {120, 33, 10, 50}, {0, 0, 5, 5}});
    const auto scattered = Positions(frame);
    struct TCase {
        TVXAlign How;
        std::vector<std::pair<int, int>> Rows012;
    };
    // Bounds of rows 0-2: x 7..130, y 10..98; middle (68, 54).
    const TCase cases[] = {
        {TVXAlign::Left, {{7, 10}, {7, 90}, {7, 33}}},
        {TVXAlign::CenterH, {{52, 10}, {60, 90}, {63, 33}}},
        {TVXAlign::Right, {{98, 10}, {114, 90}, {120, 33}}},
        {TVXAlign::Top, {{40, 10}, {7, 10}, {120, 10}}},
        {TVXAlign::CenterV, {{40, 38}, {7, 50}, {120, 29}}},
        {TVXAlign::Bottom, {{40, 66}, {7, 90}, {120, 48}}},
    };
    for (const TCase& c : cases) {
        S.AlignItems({0, 1, 2}, c.How);
        auto expected = c.Rows012;
        expected.push_back({0, 0}); // not selected
        EXPECT_EQ(Positions(frame), expected) << VXAlignName(c.How).toStdString();
        EXPECT_EQ(S.UndoText(), VXAlignName(c.How));
        S.Undo();
        EXPECT_EQ(Positions(frame), scattered);
        EXPECT_FALSE(S.CanUndo());
    }
    // Aligned already: no step.
    S.AlignItems({3}, TVXAlign::Left);
    EXPECT_FALSE(S.CanUndo());
}

TEST_F(Place, OneItemAlignsOnTheOrigin) {
    TVXList* frame = Frame({{40, 10, 32, 21}});
    S.AlignItems({0}, TVXAlign::Right);
    EXPECT_EQ(Positions(frame), (std::vector<std::pair<int, int>>{{-32, 10}}));
    S.AlignItems({0}, TVXAlign::CenterV);
    EXPECT_EQ(Positions(frame), (std::vector<std::pair<int, int>>{{-32, -10}}));
}

TEST_F(Place, DistributeGivesEqualGapsBetweenTheFirstAndTheLast) {
    // Left to right by left edge: row 2 (0..10), row 0 (13..33), row 3 (50..55), row 1 (90..100).
    // Room: 100 - 45 = 55 over three gaps: 18, 18, 19.
    TVXList* frame = Frame({{13, 0, 20, 4}, {90, 5, 10, 4}, {0, 9, 10, 4}, {50, 2, 5, 4}});
    S.DistributeItems({0, 1, 2, 3}, true);
    EXPECT_EQ(Positions(frame),
              (std::vector<std::pair<int, int>>{{28, 0}, {90, 5}, {0, 9}, {66, 2}}));
    EXPECT_EQ(S.UndoText(), rsStepDistributeH);
    // Evenly divisible room gives exactly equal gaps, vertically too; overlapping boxes spread.
    TVXList* column = Frame({{0, 0, 4, 10}, {0, 5, 4, 10}, {0, 40, 4, 10}});
    S.DistributeItems({0, 1, 2}, false);
    EXPECT_EQ(Positions(column), (std::vector<std::pair<int, int>>{{0, 0}, {0, 20}, {0, 40}}));
    // Two items have no gap between others to share.
    TVXList* pair = Frame({{0, 0, 4, 4}, {30, 0, 4, 4}});
    S.DistributeItems({0, 1}, true);
    EXPECT_EQ(Positions(pair), (std::vector<std::pair<int, int>>{{0, 0}, {30, 0}}));
    EXPECT_FALSE(S.CanUndo());
}

TEST_F(Place, PositionsStopAtTheEndsOfTheRange) {
    // The bounds reach past the 32-bit range; the item that would go there stops at its end.
    TVXList* frame = Frame({{INT_MAX - 1, 0, 100, 4}, {0, 0, 4, 4}});
    S.AlignItems({0, 1}, TVXAlign::Right);
    EXPECT_EQ(Positions(frame), (std::vector<std::pair<int, int>>{{INT_MAX - 1, 0}, {INT_MAX, 0}}));
}

TEST(LayoutView, WrittenOnlyOnceSetAndReadBackWithBadValuesLeftOut) {
    TVXIniFile ini;
    TVXLayoutData layout;
    WriteLayoutIni(ini, layout);
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("View")));

    layout.ShowStatusBar = false;
    layout.GridSize = 16;
    WriteLayoutIni(ini, layout);
    EXPECT_EQ(ini.KeyNames(QStringLiteral("View")), (QStringList{"StatusBar", "Grid"}));
    TVXLayoutData read;
    ReadLayoutIni(ini, read);
    EXPECT_EQ(read, layout);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vextal2.ini"));
    WriteTestFile(path, "[View]\r\nStatusBar=yes\r\nSnap=0x1\r\nGrid=99999999\r\n");
    read = {};
    ASSERT_TRUE(ReadLayoutFile(path, read));
    EXPECT_EQ(read.ShowStatusBar, std::nullopt);
    EXPECT_EQ(read.Snap, true);
    EXPECT_EQ(read.GridSize, VXGridMax);
}

} // namespace
