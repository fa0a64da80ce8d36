#include "VXWorkPipeline.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

void VXRunPipeline(size_t n, int threads, const std::function<void(size_t)>& load,
                   const std::function<void(size_t)>& use, size_t ahead) {
    if (threads <= 1 || n <= 1) {
        for (size_t i = 0; i < n; ++i) {
            load(i);
            use(i);
        }
        return;
    }
    std::mutex lock;
    std::condition_variable changed;
    std::vector<char> ready(n, 0);
    size_t next = 0, consumed = 0;
    bool stop = false;
    const size_t window =
        ahead > 0 ? ahead : size_t(threads) + std::max<size_t>(size_t(threads) / 2, 2);
    // No more workers than pieces may be in flight: the others would only wait.
    threads = int(std::min(size_t(threads), window));

    auto worker = [&] {
        for (;;) {
            size_t i;
            {
                std::unique_lock g(lock);
                changed.wait(g, [&] { return stop || next >= n || next < consumed + window; });
                if (stop || next >= n) return;
                i = next++;
            }
            load(i);
            {
                std::lock_guard g(lock);
                ready[i] = 1;
            }
            changed.notify_all();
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
        changed.notify_all();
        for (std::thread& w : workers)
            w.join();
    };
    try {
        for (size_t i = 0; i < n; ++i) {
            {
                std::unique_lock g(lock);
                changed.wait(g, [&] { return ready[i] != 0; });
            }
            use(i);
            {
                std::lock_guard g(lock);
                consumed = i + 1;
            }
            changed.notify_all();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
