// Parallel verification with in-order hand-over: a ring of result slots, filled
// by the hashing threads and emptied in list order by the calling thread.
#include "verify/ordered_run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace orvex::verify {
namespace {

constexpr std::size_t kSlotsPerJob = 64;
constexpr auto kPulseInterval = std::chrono::milliseconds(100);

bool Cancelled(const OrderedRunOptions& options) {
  return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
}

// A per-thread byte reporter: adds what each progress report has newly
// hashed to the shared total.
class ByteCounter {
 public:
  explicit ByteCounter(RunCounters* counters) : counters_(counters) {}
  [[nodiscard]] ProgressCallback Callback() {
    if (counters_ == nullptr) return nullptr;
    return [this](std::uint64_t done, std::uint64_t) {
      counters_->bytesHashed.fetch_add(done - reported_, std::memory_order_relaxed);
      reported_ = done;
    };
  }
  void FileDone() {
    reported_ = 0;
    if (counters_ != nullptr) counters_->filesDone.fetch_add(1, std::memory_order_relaxed);
  }

 private:
  RunCounters* counters_;
  std::uint64_t reported_ = 0;
};

void VerifyOnThisThread(const HashList& list, const std::u16string& baseFolder, const OrderedRunOptions& options,
                        const ResultSink& sink) {
  FileHasher hasher;
  ByteCounter bytes(options.counters);
  ProgressCallback callback = bytes.Callback();
  if (callback && options.onPulse) {
    callback = [inner = std::move(callback), &options](std::uint64_t done, std::uint64_t total) {
      inner(done, total);
      options.onPulse();
    };
  }
  for (std::size_t i = 0; i < list.entries.size() && !Cancelled(options); ++i) {
    FileResult result = VerifyListEntry(list, baseFolder, i, hasher, callback);
    bytes.FileDone();
    sink(std::move(result));
    if (options.onPulse) options.onPulse();
  }
}

class ParallelRun {
 public:
  ParallelRun(const HashList& list, const std::u16string& baseFolder, const OrderedRunOptions& options)
      : list_(list),
        baseFolder_(baseFolder),
        options_(options),
        total_(list.entries.size()),
        slots_(kSlotsPerJob * options.jobs) {}

  // False when not one thread could be started.
  bool Run(const ResultSink& sink) {
    std::vector<std::thread> threads;
    try {
      for (unsigned i = 0; i < options_.jobs; ++i) threads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      if (threads.empty()) return false;  // fewer threads than asked still do the whole job
    }
    try {
      HandOver(sink);
    } catch (...) {
      Fail(std::current_exception());
    }
    for (std::thread& thread : threads) thread.join();
    if (failure_) std::rethrow_exception(failure_);
    return true;
  }

 private:
  [[nodiscard]] std::optional<FileResult>& Slot(std::size_t index) { return slots_[index % slots_.size()]; }
  [[nodiscard]] bool HeadReady() { return nextOut_ < total_ && Slot(nextOut_).has_value(); }
  // Waking the handing-over thread for every result would cost more than
  // hashing a small file; it is woken when half the slots are full, when
  // nothing is left to start, or by its own pulse.
  [[nodiscard]] bool WorthWaking() {
    return HeadReady() && (ready_ >= slots_.size() / 2 || nextClaim_ == total_);
  }

  void Fail(std::exception_ptr error) {
    const std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::move(error);
    stopping_ = true;
    room_.notify_all();
    head_.notify_one();
  }

  void Work() {
    try {
      FileHasher hasher;
      ByteCounter bytes(options_.counters);
      const ProgressCallback callback = bytes.Callback();
      std::unique_lock lock(mutex_);
      for (;;) {
        room_.wait(lock, [this] { return stopping_ || nextClaim_ == total_ || nextClaim_ < nextOut_ + slots_.size(); });
        if (stopping_ || nextClaim_ == total_ || Cancelled(options_)) return;
        const std::size_t index = nextClaim_++;
        lock.unlock();
        FileResult result = VerifyListEntry(list_, baseFolder_, index, hasher, callback);
        bytes.FileDone();
        lock.lock();
        Slot(index) = std::move(result);
        ++ready_;
        if (WorthWaking()) head_.notify_one();
      }
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  void HandOver(const ResultSink& sink) {
    std::vector<FileResult> batch;
    std::unique_lock lock(mutex_);
    while (nextOut_ < total_ && !stopping_) {
      head_.wait_for(lock, kPulseInterval, [this] { return stopping_ || WorthWaking(); });
      while (HeadReady()) {
        batch.push_back(std::move(*Slot(nextOut_)));
        Slot(nextOut_).reset();
        ++nextOut_;
        --ready_;
      }
      if (!batch.empty()) room_.notify_all();
      lock.unlock();
      for (FileResult& result : batch) {
        if (Cancelled(options_)) break;
        sink(std::move(result));
      }
      batch.clear();
      if (options_.onPulse) options_.onPulse();
      lock.lock();
      if (Cancelled(options_)) {
        stopping_ = true;
        room_.notify_all();
      }
    }
  }

  const HashList& list_;
  const std::u16string& baseFolder_;
  const OrderedRunOptions& options_;
  const std::size_t total_;

  std::mutex mutex_;
  std::condition_variable room_;  // a slot was emptied, or the run stops
  std::condition_variable head_;  // results are ready to hand over, or the run stops
  std::vector<std::optional<FileResult>> slots_;
  std::size_t nextClaim_ = 0;  // the next entry a thread takes
  std::size_t nextOut_ = 0;    // the next entry handed over
  std::size_t ready_ = 0;       // results in slots, not yet handed over
  bool stopping_ = false;
  std::exception_ptr failure_;
};

}  // namespace

void VerifyInListOrder(const HashList& list, const std::u16string& baseFolder, const OrderedRunOptions& options,
                       const ResultSink& sink) {
  const std::size_t threads = std::min<std::size_t>(options.jobs, list.entries.size());
  if (threads > 1) {
    OrderedRunOptions parallel = options;
    parallel.jobs = static_cast<unsigned>(threads);
    if (ParallelRun(list, baseFolder, parallel).Run(sink)) return;
  }
  VerifyOnThisThread(list, baseFolder, options, sink);
}

unsigned DefaultJobCount() noexcept { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace orvex::verify
