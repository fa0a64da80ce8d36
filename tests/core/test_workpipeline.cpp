// The work pipeline: pieces used in order on the calling thread, each loaded once, never more
// loaded and unused than the window (or the weights) allow, and a failure of use thrown on.
#include "VXWorkPipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

struct TCase {
    size_t N;
    int Threads;
    bool Weighted;
};

TEST(WorkPipeline, UsesEveryPieceOnceInOrderWithinItsBounds) {
    const TCase cases[] = {{0, 4, false},     {1, 4, false},    {7, 1, false}, {500, 2, false},
                           {5000, 15, false}, {5000, 15, true}, {300, 8, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.N << " pieces, " << c.Threads << " threads"
                                        << (c.Weighted ? ", weighted" : ""));
        std::vector<std::atomic<int>> loaded(c.N);
        std::vector<size_t> used;
        std::atomic<size_t> ahead{0}, mostAhead{0};
        std::atomic<size_t> bytes{0}, mostBytes{0};
        // Every tenth piece is heavy: the light ones may run ahead, the heavy ones may not.
        auto weight = [](size_t i) -> size_t { return i % 10 == 0 ? 1000 : 10; };
        auto load = [&](size_t i) {
            ++loaded[i];
            const size_t now = ++ahead;
            size_t most = mostAhead.load();
            while (now > most && !mostAhead.compare_exchange_weak(most, now)) {
            }
            const size_t b = bytes += weight(i);
            size_t mb = mostBytes.load();
            while (b > mb && !mostBytes.compare_exchange_weak(mb, b)) {
            }
        };
        auto use = [&](size_t i) {
            used.push_back(i);
            --ahead;
            bytes -= weight(i);
        };
        if (c.Weighted)
            VXRunPipeline(c.N, c.Threads, load, use, 0, weight, 2000);
        else
            VXRunPipeline(c.N, c.Threads, load, use);
        ASSERT_EQ(used.size(), c.N);
        for (size_t i = 0; i < c.N; ++i) {
            EXPECT_EQ(used[i], i);
            EXPECT_EQ(loaded[i].load(), 1);
        }
        const size_t window = size_t(c.Threads) + std::max<size_t>(size_t(c.Threads) / 2, 2);
        if (!c.Weighted) {
            EXPECT_LE(mostAhead.load(), std::max<size_t>(window, 1));
        } else {
            // Beyond the window only while the weights stay within their bound.
            EXPECT_LE(mostBytes.load(), std::max<size_t>(2000, window * 1000));
            EXPECT_GT(mostAhead.load(), 0u);
        }
    }
}

TEST(WorkPipeline, AFailureOfUseStopsTheWorkersAndIsThrownOn) {
    std::atomic<size_t> loads{0};
    EXPECT_THROW(VXRunPipeline(
                     100000, 8, [&](size_t) { ++loads; },
                     [](size_t i) {
                         if (i == 50) throw std::runtime_error("disk full");
                     },
                     0, [](size_t) -> size_t { return 1; }, 64),
                 std::runtime_error);
    // The workers stopped soon after: far fewer than all pieces were loaded.
    EXPECT_LT(loads.load(), 1000u);
}

} // namespace
