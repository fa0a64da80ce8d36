/*
 * Fills a TVXInfoList through its add calls and reads it back as one flat run of lines, in which a
 * group is followed by its children and then by the next top entry. Groups are addressed by the
 * number their add call returned, not by pointer or position. So a late child still lands in its
 * own group, while one whose group was cleared is refused with -1. The two helpers turn the lines
 * into strings, which lets a test compare the whole order at once.
 */
#include "VXInfoList.h"
#include "VXPicItems.h"

#include <gtest/gtest.h>

namespace {

// The casts are unchecked, so each kind must be paired with its own class here. A kind that is not
// listed gives the fixed text of the default branch, so an item hit can stand in a line list
// without a text of its own.
QString TextOf(const TVXInfoItem* e) {
    switch (e->Kind) {
    case ikFindParent:
        return static_cast<const TVXInfoFindParent*>(e)->Text;
    case ikFindResultSub:
        return static_cast<const TVXInfoFindResultSub*>(e)->Text;
    case ikFindFileSub:
        return static_cast<const TVXInfoFindFileSub*>(e)->Text;
    case ikMessage:
        return static_cast<const TVXInfoMessage*>(e)->Text;
    case ikError:
        return static_cast<const TVXInfoError*>(e)->Text;
    default:
        return QStringLiteral("<hit>");
    }
}

// Trusts LineCount: a null from LineAt below that count would be dereferenced in TextOf.
QStringList Lines(const TVXInfoList& list) {
    QStringList out;
    for (int i = 0; i < list.LineCount(); ++i)
        out << TextOf(list.LineAt(i));
    return out;
}

} // namespace

TEST(InfoList, EmptyListHasNoLines) {
    TVXInfoList list;
    EXPECT_EQ(list.LineCount(), 0);
    EXPECT_EQ(list.LineAt(0), nullptr);
    EXPECT_EQ(list.LineAt(-1), nullptr);
}

TEST(InfoList, GroupsFlattenAndLateChildrenFollowTheirGroup) {
    TVXInfoList list;
    const TVXInfoGroupId g1 = list.AddItemSearch("G1");
    // A child's add call returns its place within the group, a top entry's its place among the top
    // entries. So "b" and "M" both get 1, and "E" gets 3 after G1, M and G2.
    EXPECT_EQ(list.AddResultLine(g1, "a"), 0);
    EXPECT_EQ(list.AddFileHit(g1, "b"), 1);
    EXPECT_EQ(list.AddMessage("M"), 1);
    const TVXInfoGroupId g2 = list.AddFileSearch("G2");
    EXPECT_EQ(list.AddError("E"), 3);
    // Four top entries and two children.
    EXPECT_EQ(list.LineCount(), 6);
    EXPECT_EQ(Lines(list), QStringList({"G1", "a", "b", "M", "G2", "E"}));
    EXPECT_EQ(list.LineAt(6), nullptr);
    EXPECT_EQ(list.LineAt(4)->Kind, ikFindParent);
    EXPECT_EQ(list.LineAt(5)->Kind, ikError);

    // A child added after M shows directly under G1's other children.
    list.AddResultLine(g1, "c");
    EXPECT_EQ(Lines(list), QStringList({"G1", "a", "b", "c", "M", "G2", "E"}));
    list.AddResultLine(g2, "d");
    EXPECT_EQ(Lines(list).last(2), QStringList({"d", "E"}));
}

TEST(InfoList, ClearFreesHitsButNeverTheItems) {
    TVXList frame;
    auto* item = new TVXItem;
    frame.Add(item);
    TVXInfoList list;
    const TVXInfoGroupId g = list.AddItemSearch("find");
    // The hit is given the item's Id and positions, not its pointer; the frame list is what holds
    // the item.
    EXPECT_EQ(list.AddItemHit(g, 300, 2, item->Id), 0);
    auto* hit = static_cast<TVXInfoFindItemSub*>(list.LineAt(1));
    EXPECT_EQ(hit->FrameIndex, 300); // the whole frame position is kept
    EXPECT_EQ(hit->ItemIndex, 2);
    EXPECT_EQ(hit->ItemId, item->Id);

    list.Clear();
    EXPECT_EQ(list.LineCount(), 0);
    EXPECT_EQ(frame.Items(0), item);
    // Positions start again at 0 after a clear, unlike group numbers.
    EXPECT_EQ(list.AddMessage("again"), 0);
}

TEST(InfoList, ChildOfMissingOrClearedGroupIsRefused) {
    TVXInfoList list;
    // No group has been added yet, so 0 names none.
    EXPECT_EQ(list.AddResultLine(0, "x"), -1);
    const TVXInfoGroupId g = list.AddFileSearch("search");
    list.Clear();
    list.AddMessage("M");
    EXPECT_EQ(list.AddFileHit(g, "/tmp/a.png"), -1);
    EXPECT_EQ(list.LineCount(), 1);
}

TEST(InfoList, ClearedGroupNeverReachesANewGroupMadeInItsPlace) {
    // The new group may well be allocated where the cleared one was; its number differs.
    TVXInfoList list;
    const TVXInfoGroupId first = list.AddFileSearch("first");
    // Kept only as an address to compare with; the group behind it is gone after Clear.
    const TVXInfoFindParent* firstAt = list.FindGroup(first);
    list.Clear();
    EXPECT_EQ(list.FindGroup(first), nullptr);
    TVXInfoGroupId second = 0;
    // Up to 64 tries to get a group at the old address, the case in which a pointer used as
    // identity would be mistaken. If the allocator never gives it, the checks below still hold for
    // the last group made.
    for (int i = 0; i < 64 && (second == 0 || list.FindGroup(second) != firstAt); ++i) {
        list.Clear();
        second = list.AddFileSearch("second");
    }
    EXPECT_NE(second, first);
    EXPECT_EQ(list.AddFileHit(first, "/late/hit.png"), -1);
    EXPECT_EQ(list.AddResultLine(first, "late summary"), -1);
    EXPECT_EQ(list.AddFileHit(second, "/new/hit.png"), 0);
    EXPECT_EQ(Lines(list), QStringList({"second", "/new/hit.png"}));

    // Numbers are never reused, also across lists.
    TVXInfoList other;
    EXPECT_GT(other.AddItemSearch("other"), second);
}
