// A fixed number of independent pieces of work done on a few threads, for the
// steps of a batch of writes that wait on the disk.
#pragma once

#include <cstddef>
#include <functional>

namespace orvex::platform {

// Calls `work(i)` once for every i below `count`, on up to `threads` threads.
// With one thread (or one piece) everything runs on the calling thread;
// otherwise the calling thread only waits, and calls `pulse` (when given)
// about every 100 ms meanwhile. An exception from `work` stops the other
// pieces from being started and is thrown here once every thread has ended.
void SpreadWork(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work,
                const std::function<void()>& pulse = nullptr);

}  // namespace orvex::platform
