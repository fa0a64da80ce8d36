#pragma once
// Work done on worker threads and taken in order on the calling thread, a bounded number of
// pieces ahead: the export's decoding pipeline and the PNG writer's coding.
#include <cstddef>
#include <functional>

// Runs load(i) for i = 0 .. n - 1 on up to `threads` workers, never more than `threads` and a
// half (at least two more) pictures ahead of the consumer (so that a worker seldom waits for the
// drawing thread, while the pictures held do not grow much with the threads), or with `ahead`,
// never more than that many (and no more workers), and use(i) on the calling thread in order.
// load must not throw; what use throws ends the run and is thrown on once the workers have
// stopped.
void VXRunPipeline(size_t n, int threads, const std::function<void(size_t)>& load,
                   const std::function<void(size_t)>& use, size_t ahead = 0);
// The same, where a piece may also be loaded further ahead while the weights (bytes) of the pieces
// loaded and not yet used stay within aheadBytes: many small pictures then keep every worker busy
// without waking it for each one.
void VXRunPipeline(size_t n, int threads, const std::function<void(size_t)>& load,
                   const std::function<void(size_t)>& use, size_t ahead,
                   const std::function<size_t(size_t)>& weight, size_t aheadBytes);
