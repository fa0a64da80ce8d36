// Ownership in the document's lists: every entry is freed exactly once, entries handed over are
// not freed by the list, and a failed allocation neither loses an entry nor changes the list.
#include "TestSupport.h"
#include "VXError.h"
#include "VXOwnedList.h"
#include "VXPicItems.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// Allocation probe for this test program: counts the blocks that operator new hands out on this
// thread and, when armed, fails the n-th allocation from now. (Qt's own strings use malloc and are
// not seen; the lists' entries and their tables are.)
namespace {
thread_local long ProbeLive = 0;
thread_local long ProbeFailIn = -1;
} // namespace

void* operator new(std::size_t size) {
    if (ProbeFailIn >= 0 && ProbeFailIn-- == 0) throw std::bad_alloc();
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    ++ProbeLive;
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    --ProbeLive;
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
// The other forms go through the two above, so every block is freed the way it was taken (also
// under AddressSanitizer, which replaces whatever forms a program leaves alone).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    operator delete(p);
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    operator delete(p);
}

namespace {

// An entry that logs its own end.
struct TProbe {
    explicit TProbe(int id, std::vector<int>& freed) : Id(id), Freed(freed) {}
    ~TProbe() { Freed.push_back(Id); }
    int Id;
    std::vector<int>& Freed;
};

struct TProbeList : TVXOwnedList<TProbe> {
    using TVXOwnedList::At;
    using TVXOwnedList::ExtractAll;
    using TVXOwnedList::FreeAll;
    using TVXOwnedList::FreeAt;
};

std::vector<int> Ids(const TProbeList& list) {
    std::vector<int> ids;
    for (const TProbe* p : list.List())
        ids.push_back(p->Id);
    return ids;
}

// Runs op with the k-th allocation failing, for k = 0, 1, ... until op gets through; after each
// failure the list must be as it was and every block allocated on the way freed again.
template <typename Op, typename State> int FailEachAllocation(Op op, State state) {
    for (int k = 0; k < 1000; ++k) {
        const auto before = state();
        const long live = ProbeLive;
        ProbeFailIn = k;
        bool failed = false;
        try {
            op();
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        ProbeFailIn = -1;
        if (!failed) return k;
        EXPECT_EQ(state(), before) << "allocation " << k;
        EXPECT_EQ(ProbeLive, live) << "allocation " << k;
    }
    ADD_FAILURE() << "never got through";
    return -1;
}

} // namespace

TEST(OwnedList, EachEntryIsFreedOnceAndHandedOverEntriesAreNot) {
    std::vector<int> freed;
    {
        TProbeList list;
        for (int id = 0; id < 5; ++id)
            list.Add(new TProbe(id, freed));
        list.FreeAt(1);
        list.FreeAt(-1);
        list.FreeAt(list.Count());
        EXPECT_EQ(freed, std::vector<int>{1});

        std::unique_ptr<TProbe> taken = list.Extract(0);
        EXPECT_EQ(list.IndexOf(taken.get()), -1);
        EXPECT_EQ(Ids(list), (std::vector<int>{2, 3, 4}));
        EXPECT_EQ(freed, std::vector<int>{1}); // the caller holds it now
        list.Insert(1, std::move(taken));
        EXPECT_EQ(Ids(list), (std::vector<int>{2, 0, 3, 4}));

        std::vector<std::unique_ptr<TProbe>> all = list.ExtractAll();
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(all.size(), 4u);
        for (auto& p : all)
            list.Add(std::move(p));
        EXPECT_EQ(freed, std::vector<int>{1});
    }
    // The destructor frees from the last entry to the first.
    EXPECT_EQ(freed, (std::vector<int>{1, 4, 3, 0, 2}));
}

TEST(OwnedList, MovesAndRefusedIndexesLoseNothing) {
    std::vector<int> freed;
    TProbeList list;
    for (int id = 0; id < 4; ++id)
        list.Add(new TProbe(id, freed));
    list.Move(0, 3);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3, 0}));
    list.Move(3, 1);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 0, 2, 3}));
    list.Move(2, 2);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 0, 2, 3}));

    EXPECT_THROW(list.Move(0, 4), EVXError);
    EXPECT_THROW(list.Move(-1, 0), EVXError);
    EXPECT_THROW((void)list.Extract(4), EVXError);
    EXPECT_THROW(list.At(-1), EVXError);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 0, 2, 3}));
    EXPECT_TRUE(freed.empty());

    // An entry offered at an index the list refuses is still taken over, and so freed.
    EXPECT_THROW(list.Insert(5, new TProbe(9, freed)), EVXError);
    EXPECT_EQ(freed, std::vector<int>{9});
    list.Insert(4, new TProbe(8, freed)); // at the end
    EXPECT_EQ(list.At(4)->Id, 8);
    EXPECT_EQ(list.List().size(), 5u);
    EXPECT_EQ(list.List()[2]->Id, 2);
}

TEST(OwnedList, FailedAllocationsLeaveFramesAndFrameSetsAsTheyWere) {
    // The first allocation of an append to an empty frame is its table: the item offered is freed.
    {
        TVXList frame;
        auto* item = new TVXItem;
        const long live = ProbeLive;
        ProbeFailIn = 0;
        EXPECT_THROW(frame.Add(item), std::bad_alloc);
        ProbeFailIn = -1;
        EXPECT_EQ(frame.Count(), 0);
        EXPECT_EQ(ProbeLive, live - 1);
    }

    TVXFrames frames;
    frames.AddFrame(-1);
    frames.AddFrame(-1);
    auto names = [&] {
        QStringList n;
        for (const TVXList* f : frames.List())
            n << f->Name + (f->Visible ? "" : "(hidden)");
        return n;
    };
    EXPECT_GT(FailEachAllocation([&] { frames.AddFrame(0); }, names), 0);
    EXPECT_EQ(names(), (QStringList{"Frame1", "Frame3", "Frame2"}));
    EXPECT_GT(FailEachAllocation([&] { frames.AddFrame(-1); }, names), 0);
    EXPECT_EQ(frames.Count(), 4);

    // AddPictureItem turns every failure into -1 and adds nothing.
    QTemporaryDir dir;
    const QString pic = MakePicture(dir.path(), QStringLiteral("a.png"));
    TVXList* frame = frames.Frames(0);
    auto count = [&] { return frame->Count(); };
    for (int k = 0; k < 100; ++k) {
        const long live = ProbeLive;
        ProbeFailIn = k;
        const qsizetype at = AddPictureItem(frame, pic);
        ProbeFailIn = -1;
        if (at >= 0) break;
        EXPECT_EQ(count(), 0);
        EXPECT_EQ(ProbeLive, live);
    }
    EXPECT_EQ(count(), 1);
}
