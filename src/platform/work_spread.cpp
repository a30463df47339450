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
#include <utility>
#include <vector>

namespace orvex::platform {

struct WorkPool::Shared {
  std::mutex lock;
  std::condition_variable wake;   // a step to help with, or the pool's end
  std::condition_variable ended;  // a helper left the step
  std::vector<std::thread> threads;
  bool closing = false;
  // The step under way; `work` is null between steps.
  const std::function<void(std::size_t)>* work = nullptr;
  std::size_t count = 0;
  std::atomic<std::size_t> next {0};
  unsigned wanted = 0;   // helpers the step may still take
  unsigned helping = 0;  // helpers inside the step
  std::exception_ptr failure;

  // Takes pieces until none is left; the first exception stops the others.
  void TakePieces() {
    try {
      for (std::size_t i = next++; i < count; i = next++) (*work)(i);
    } catch (...) {
      next = count;
      const std::lock_guard<std::mutex> held(lock);
      if (!failure) failure = std::current_exception();
    }
  }

  void Help() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      wake.wait(held, [this] { return closing || (work != nullptr && wanted != 0); });
      if (closing) return;
      --wanted;
      ++helping;
      held.unlock();
      TakePieces();
      held.lock();
      --helping;
      ended.notify_all();
    }
  }
};

WorkPool::WorkPool() : shared_(std::make_unique<Shared>()) {}

WorkPool::~WorkPool() {
  {
    const std::lock_guard<std::mutex> held(shared_->lock);
    shared_->closing = true;
  }
  shared_->wake.notify_all();
  for (std::thread& thread : shared_->threads) thread.join();
}

std::size_t WorkPool::Threads() const noexcept { return shared_->threads.size(); }

void WorkPool::Spread(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work,
                      const std::function<void()>& pulse) {
  const std::size_t helpers = std::min<std::size_t>(threads, count);
  if (helpers <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  Shared& shared = *shared_;
  while (shared.threads.size() < helpers) {
    try {
      shared.threads.emplace_back([&shared] { shared.Help(); });
    } catch (const std::system_error&) {
      break;  // fewer threads than asked still do the whole job
    }
  }
  if (shared.threads.empty()) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  {
    const std::lock_guard<std::mutex> held(shared.lock);
    shared.work = &work;
    shared.count = count;
    shared.next = 0;
    shared.wanted = static_cast<unsigned>(std::min(helpers, shared.threads.size()));
    shared.failure = nullptr;
  }
  shared.wake.notify_all();
  std::unique_lock<std::mutex> held(shared.lock);
  // The step is over once no piece is left and no helper is inside it; a
  // helper that wakes later finds no step.
  const auto over = [&shared] { return shared.next >= shared.count && shared.helping == 0; };
  while (!shared.ended.wait_for(held, std::chrono::milliseconds(100), over)) {
    if (!pulse) continue;
    held.unlock();
    std::exception_ptr pulseFailure;
    try {
      pulse();
    } catch (...) {
      pulseFailure = std::current_exception();
      shared.next = count;
    }
    held.lock();
    if (pulseFailure && !shared.failure) shared.failure = pulseFailure;
  }
  shared.work = nullptr;
  shared.wanted = 0;
  const std::exception_ptr failure = std::exchange(shared.failure, nullptr);
  held.unlock();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace orvex::platform
