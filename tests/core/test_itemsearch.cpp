#include "TestSupport.h"
#include "VXConst.h"
#include "VXItemSearch.h"
#include "VXPicItems.h"

#include <gtest/gtest.h>

namespace {

// Frames of items named by their paths; a frame is made hidden with its items when hidden is set.
class ItemSearch : public ::testing::Test {
protected:
    TVXList* Frame(std::initializer_list<const char*> paths, bool hidden = false) {
        TVXList* frame = Frames.AddFrame(-1);
        frame->Visible = !hidden;
        for (const char* path : paths) {
            auto* item = new TVXItem;
            item->SetPath(QString::fromUtf8(path));
            frame->Add(item);
        }
        return frame;
    }

    // Title, then "f:i" per hit, then the summary.
    QStringList Run(int frameChoice, const QString& text) {
        const TVXInfoGroupId g = SearchItems(Infos, Frames, frameChoice, text);
        const TVXInfoFindParent* group = Infos.FindGroup(g);
        QStringList out{group->Text};
        for (const auto& c : group->Children) {
            if (c->Kind == ikFindItemSub) {
                const auto* hit = static_cast<const TVXInfoFindItemSub*>(c.get());
                EXPECT_EQ(Frames.Frames(hit->FrameIndex)->Items(hit->ItemIndex)->Id, hit->ItemId);
                out << QStringLiteral("%1:%2").arg(hit->FrameIndex).arg(hit->ItemIndex);
            } else {
                out << static_cast<const TVXInfoFindResultSub*>(c.get())->Text;
            }
        }
        return out;
    }

    TVXFrames Frames;
    TVXInfoList Infos;
};

} // namespace

TEST_F(ItemSearch, AsciiLettersOnlyAreFoldedAndOnlyTheFileNameCounts) {
    Frame({"/pics/PNG_dir/a.png", "/x/Ａ.bmp", "/x/ä.gif"}, true);
    struct Case {
        const char* Text;
        QStringList Hits;
    };
    const Case cases[] = {
        {"PNG", {"0:0"}},  {"ＰＮＧ", {}}, // full-width capitals are other letters
        {"_dir", {}},                      // the folder part is not searched
        {"ａ", {}},                        // full-width letters keep their case
        {"Ａ.B", {"0:1"}}, {"Ä", {}},      // letters outside ASCII keep their case
        {"ä", {"0:2"}},
    };
    for (const Case& c : cases) {
        QStringList lines = Run(-1, QString::fromUtf8(c.Text));
        EXPECT_EQ(lines.takeFirst(), rsItemSearchTitle + u'"' + QString::fromUtf8(c.Text) + u'"');
        EXPECT_EQ(lines.takeLast(),
                  c.Hits.isEmpty() ? rsNotFound : QString::number(c.Hits.size()) + rsFoundCount);
        EXPECT_EQ(lines, c.Hits) << c.Text;
    }
}

TEST_F(ItemSearch, FrameChoiceAndHitOrder) {
    Frame({"a1.png", "b.png", "a2.png", "a3.png"});
    Frame({"a4.png"});
    Frame({"c.png", "a5.png", "a6.png"}, true);
    const QString title = rsItemSearchTitle + QStringLiteral("\"a\"");
    EXPECT_EQ(Run(-1, "a"), QStringList({title, "0:0", "0:2", "0:3", "1:0", "2:1", "2:2",
                                         QStringLiteral("6") + rsFoundCount}));
    EXPECT_EQ(Run(1, "a"), QStringList({title, "1:0", QStringLiteral("1") + rsFoundCount}));
    EXPECT_EQ(Run(0, "A"), QStringList({rsItemSearchTitle + QStringLiteral("\"A\""), "0:0", "0:2",
                                        "0:3", QStringLiteral("3") + rsFoundCount}));
    EXPECT_EQ(Run(7, "a"), QStringList({title, rsNotFound})); // no such frame
    EXPECT_EQ(Run(-1, ""), QStringList({rsItemSearchTitle + QStringLiteral("\"\""), rsNotFound}));
    EXPECT_EQ(Infos.Count(), 5); // every search is a group of its own
}
