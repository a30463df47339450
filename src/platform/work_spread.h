// A fixed number of independent pieces of work done on a few threads, for the
// steps of a batch of writes that wait on the disk.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace orvex::platform {

// Threads made once for a whole run and handed the pieces of one step after
// another (each batch's copies and flushes), so a run of many small batches
// does not pay for new threads each time. A thread is made only when a step
// first asks for that many. For one calling thread at a time.
class WorkPool {
 public:
  WorkPool();
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // Calls `work(i)` once for every i below `count`, on up to `threads` of the
  // pool's threads. With one thread (or one piece) everything runs on the
  // calling thread; otherwise the calling thread only waits, and calls
  // `pulse` (when given) about every 100 ms meanwhile. An exception from
  // `work` stops the other pieces from being started and is thrown here once
  // every piece under way has ended.
  void Spread(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work,
              const std::function<void()>& pulse = nullptr);

  // Threads made so far.
  [[nodiscard]] std::size_t Threads() const noexcept;

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

}  // namespace orvex::platform
