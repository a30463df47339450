// Work spread over threads that the calling thread waits for.
#include "platform/work_spread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace orvex::platform {

void SpreadWork(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work,
                const std::function<void()>& pulse) {
  const std::size_t workers = std::min<std::size_t>(threads, count);
  if (workers <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::mutex lock;
  std::condition_variable ended;
  std::size_t running = 0;
  std::atomic<std::size_t> next {0};
  std::exception_ptr failure;
  const auto run = [&] {
    try {
      for (std::size_t i = next++; i < count; i = next++) work(i);
    } catch (...) {
      next = count;
      const std::lock_guard<std::mutex> held(lock);
      if (!failure) failure = std::current_exception();
    }
    const std::lock_guard<std::mutex> held(lock);
    --running;
    ended.notify_all();
  };
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < workers; ++t) {
    try {
      const std::lock_guard<std::mutex> held(lock);
      pool.emplace_back(run);
      ++running;
    } catch (const std::system_error&) {
      break;  // fewer threads than asked still do the whole job
    }
  }
  if (pool.empty()) {
    for (std::size_t i = next++; i < count; i = next++) work(i);
    return;
  }
  {
    std::unique_lock<std::mutex> held(lock);
    while (running != 0) {
      if (ended.wait_for(held, std::chrono::milliseconds(100), [&] { return running == 0; })) break;
      if (!pulse) continue;
      held.unlock();
      std::exception_ptr pulseFailure;
      try {
        pulse();
      } catch (...) {
        pulseFailure = std::current_exception();
        next = count;
      }
      held.lock();
      if (pulseFailure && !failure) failure = pulseFailure;
    }
  }
  for (std::thread& thread : pool) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace orvex::platform
