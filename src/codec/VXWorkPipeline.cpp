#include "VXWorkPipeline.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

void VXRunPipeline(size_t n, int threads, const std::function<void(size_t)>& load,
                   const std::function<void(size_t)>& use, size_t ahead) {
    VXRunPipeline(n, threads, load, use, ahead, {}, 0);
}

void VXRunPipeline(size_t n, int threads, const std::function<void(size_t)>& load,
                   const std::function<void(size_t)>& use, size_t ahead,
                   const std::function<size_t(size_t)>& weight, size_t aheadBytes) {
    if (threads <= 1 || n <= 1) {
        for (size_t i = 0; i < n; ++i) {
            load(i);
            use(i);
        }
        return;
    }
    // Two conditions, each woken only when its sleeper can go on: with one shared condition every
    // piece woke every worker, which cost more than the pieces themselves when they are small
    // (20,000 pictures of 64 x 64 took five times as long on 15 workers as on two).
    std::mutex lock;
    std::condition_variable room;  // workers asleep for a piece to load
    std::condition_variable ready; // the consumer asleep for the piece it takes next
    std::vector<std::atomic<char>> done(n);
    constexpr size_t None = size_t(-1);
    size_t next = 0, consumed = 0, awaited = None;
    size_t inFlight = 0; // weight of the pieces taken and not yet used
    int idle = 0;        // workers asleep on `room`
    bool stop = false;
    const size_t window =
        ahead > 0 ? ahead : size_t(threads) + std::max<size_t>(size_t(threads) / 2, 2);
    // No more workers than pieces may be in flight by count: the others would mostly wait.
    threads = int(std::min(size_t(threads), window));
    // Workers that ran out of room sleep until a third of the window is free again, then go
    // together, rather than being woken one by one for every piece taken.
    const size_t refill = std::max<size_t>(window / 3, 1);
    auto weightOf = [&](size_t i) { return weight ? weight(i) : size_t(0); };
    // Room for piece `next`: within the window, or small enough to run further ahead.
    auto roomFor = [&] {
        return next < consumed + window || (weight && inFlight + weightOf(next) <= aheadBytes);
    };

    auto worker = [&] {
        for (;;) {
            size_t i;
            {
                std::unique_lock g(lock);
                while (!stop && next < n && !roomFor()) {
                    ++idle;
                    room.wait(g);
                    --idle;
                }
                if (stop || next >= n) return;
                i = next++;
                inFlight += weightOf(i);
            }
            load(i);
            bool wake;
            {
                std::lock_guard g(lock);
                done[i].store(1, std::memory_order_release);
                wake = i == awaited;
            }
            if (wake) ready.notify_one();
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(worker);
    auto finish = [&] {
        {
            std::lock_guard g(lock);
            stop = true;
        }
        room.notify_all();
        for (std::thread& w : workers)
            w.join();
    };
    try {
        for (size_t i = 0; i < n; ++i) {
            // A piece that is nearly done is waited for awake: falling asleep and being woken
            // for every small picture costs more than the picture.
            const auto spinEnd = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
            while (!done[i].load(std::memory_order_acquire) &&
                   std::chrono::steady_clock::now() < spinEnd)
                std::this_thread::yield();
            if (!done[i].load(std::memory_order_acquire)) {
                std::unique_lock g(lock);
                awaited = i;
                ready.wait(g, [&] { return done[i].load(std::memory_order_relaxed) != 0; });
                awaited = None;
            }
            use(i);
            bool wake;
            {
                std::lock_guard g(lock);
                consumed = i + 1;
                inFlight -= weightOf(i);
                const size_t free = consumed + window > next ? consumed + window - next : 0;
                wake = idle > 0 && next < n &&
                       (free >= refill ||
                        (weight && roomFor() && inFlight <= aheadBytes - aheadBytes / 3));
            }
            if (wake) room.notify_all();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
