// Parallel verification with in-order hand-over: a ring of result slots, filled
// by the hashing threads and emptied in list order by the calling thread.
#include "verify/ordered_run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace orvex::verify {
namespace {

constexpr std::size_t kSlotsPerJob = 64;
constexpr std::size_t kLongestRun = 32;
constexpr auto kPulseInterval = std::chrono::milliseconds(100);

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

// Both callbacks in turn; either may be empty.
ProgressCallback BothOf(ProgressCallback first, ProgressCallback second) {
  if (!first) return second;
  if (!second) return first;
  return [first = std::move(first), second = std::move(second)](std::uint64_t done, std::uint64_t total) {
    first(done, total);
    second(done, total);
  };
}

// The end of the wanted entries after a stop asked for while the result of
// entry `next` is the one to be handed over next.
std::size_t WantedEndAfter(RunStop stop, std::size_t next, std::size_t wantedEnd) {
  switch (stop) {
    case RunStop::kNone: return wantedEnd;
    case RunStop::kAfterNext: return std::min(wantedEnd, next + 1);
    case RunStop::kNow: return std::min(wantedEnd, next);
  }
  return wantedEnd;
}

// Nothing is known to end a list before its source runs dry.
constexpr std::size_t kUnknownEnd = std::numeric_limits<std::size_t>::max();

// VerifyEntry of the list's entry `index`, through the gate when there is one.
FileResult GatedVerifyEntry(HashListEntry&& entry, std::size_t index, std::uint64_t readSize,
                            const std::u16string& baseFolder, FileHasher& hasher, const ProgressCallback& callback,
                            const EntryGate& gate) {
  if (!gate) return VerifyEntry(std::move(entry), readSize, baseFolder, hasher, callback);
  return gate(entry, index, [&] { return VerifyEntry(entry, readSize, baseFolder, hasher, callback); });
}

void VerifyOnThisThread(EntrySource& source, std::uint64_t readSize, const std::u16string& baseFolder,
                        const OrderedRunOptions& options, const ResultSink& sink) {
  FileHasher hasher;
  ByteCounter bytes(options.counters);
  std::size_t wantedEnd = kUnknownEnd;
  const auto askStop = [&](std::size_t next) {
    if (options.stopRequested) wantedEnd = WantedEndAfter(options.stopRequested(), next, wantedEnd);
  };
  ProgressCallback callback = BothOf(bytes.Callback(), options.nextFileProgress);
  if (callback && options.onPulse) {
    callback = BothOf(std::move(callback), [&options](std::uint64_t, std::uint64_t) { options.onPulse(); });
  }
  std::size_t index = 0;
  // Lives as long as the hasher that asks through it.
  auto lastAsked = std::chrono::steady_clock::now();
  if (options.stopRequested) {
    // Asked while a file is hashed too, at the pulse's pace: a large file
    // must not hold up a stop.
    hasher.SetGiveUpCheck([&] {
      const auto now = std::chrono::steady_clock::now();
      if (now - lastAsked >= kPulseInterval) {
        lastAsked = now;
        askStop(index);
      }
      return index >= wantedEnd;
    });
  }
  askStop(0);
  HashListEntry entry;
  for (; index < wantedEnd && source.Next(entry); ++index) {
    FileResult result =
        GatedVerifyEntry(std::move(entry), index, readSize, baseFolder, hasher, callback, options.gate);
    bytes.FileDone();
    if (index >= wantedEnd) break;  // given up part-way
    sink(std::move(result));
    if (options.onPulse) options.onPulse();
    askStop(index + 1);
  }
}

class ParallelRun {
 public:
  ParallelRun(EntrySource& source, std::uint64_t readSize, const std::u16string& baseFolder,
              const OrderedRunOptions& options)
      : source_(source),
        readSize_(readSize),
        baseFolder_(baseFolder),
        options_(options),
        slots_(kSlotsPerJob * options.jobs),
        wantedEnd_(kUnknownEnd) {}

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
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;  // threads still hashing ahead of a stop end now
      room_.notify_all();
    }
    for (std::thread& thread : threads) thread.join();
    if (failure_) std::rethrow_exception(failure_);
    return true;
  }

 private:
  [[nodiscard]] std::optional<FileResult>& Slot(std::size_t index) { return slots_[index % slots_.size()]; }
  [[nodiscard]] std::size_t WantedEnd() const noexcept { return wantedEnd_.load(std::memory_order_relaxed); }
  [[nodiscard]] bool HeadReady() { return nextOut_ < WantedEnd() && Slot(nextOut_).has_value(); }
  // Waking the handing-over thread for every result would cost more than
  // hashing a small file; it is woken when half the slots are full, when
  // nothing is left to start, or by its own pulse.
  [[nodiscard]] bool WorthWaking() {
    return HeadReady() && (ready_ >= slots_.size() / 2 || nextClaim_ >= WantedEnd());
  }

  void Fail(std::exception_ptr error) {
    const std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::move(error);
    stopping_ = true;
    room_.notify_all();
    head_.notify_one();
  }

  // The callback of a thread hashing entry `index`: its byte counts, and the
  // caller's reports while that entry's result is the next to hand over.
  ProgressCallback ThreadCallback(ByteCounter& bytes, const std::size_t& index) {
    ProgressCallback next;
    if (options_.nextFileProgress) {
      next = [this, &index](std::uint64_t done, std::uint64_t total) {
        if (index == nextToSink_.load(std::memory_order_acquire)) options_.nextFileProgress(done, total);
      };
    }
    return BothOf(bytes.Callback(), std::move(next));
  }

  // The source has run dry at the next entry to claim; called under the lock.
  void EndOfList() {
    wantedEnd_.store(std::min(WantedEnd(), nextClaim_), std::memory_order_relaxed);
    room_.notify_all();
    head_.notify_one();
  }

  // Takes up to `most` entries as one run, within the free slots; called
  // under the lock. False when the source had none left.
  bool ClaimRun(std::size_t most, std::vector<HashListEntry>& run, std::size_t& first) {
    run.clear();
    first = nextClaim_;
    const std::size_t room = std::min(nextOut_ + slots_.size(), WantedEnd()) - nextClaim_;
    while (run.size() < std::min(most, room)) {
      HashListEntry& entry = run.emplace_back();
      if (!source_.Next(entry)) {
        run.pop_back();
        EndOfList();
        break;
      }
      ++nextClaim_;
    }
    return !run.empty();
  }

  void Work() {
    try {
      FileHasher hasher;
      std::vector<HashListEntry> run;
      std::vector<FileResult> results;
      ByteCounter bytes(options_.counters);
      std::size_t index = 0;
      std::size_t first = 0;
      std::size_t most = 1;
      const ProgressCallback callback = ThreadCallback(bytes, index);
      hasher.SetGiveUpCheck([this, &index] { return index >= WantedEnd(); });
      std::unique_lock lock(mutex_);
      for (;;) {
        room_.wait(lock, [this] {
          return stopping_ || nextClaim_ >= WantedEnd() || nextClaim_ < nextOut_ + slots_.size();
        });
        if (stopping_ || nextClaim_ >= WantedEnd() || !ClaimRun(most, run, first)) return;
        lock.unlock();
        results.clear();
        bool noneRead = true;
        for (index = first; index < first + run.size() && index < WantedEnd(); ++index) {
          results.push_back(GatedVerifyEntry(std::move(run[index - first]), index, readSize_, baseFolder_, hasher,
                                             callback, options_.gate));
          bytes.FileDone();
          noneRead = noneRead && !results.back().contentRead;
        }
        // Entries a gate answers without reading them cost less than the
        // lock each would take: such a thread takes longer runs.
        most = noneRead ? std::min(most * 2, kLongestRun) : 1;
        lock.lock();
        for (std::size_t i = 0; i < results.size(); ++i) Slot(first + i) = std::move(results[i]);
        ready_ += results.size();
        if (WorthWaking()) head_.notify_one();
      }
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  // Asks the caller whether to stop; called without the lock.
  void AskStop() {
    if (!options_.stopRequested) return;
    const RunStop stop = options_.stopRequested();
    if (stop == RunStop::kNone) return;
    const std::lock_guard lock(mutex_);
    wantedEnd_.store(WantedEndAfter(stop, nextToSink_.load(std::memory_order_relaxed), WantedEnd()),
                     std::memory_order_relaxed);
    room_.notify_all();  // threads waiting for room see that nothing more is wanted
  }

  void HandOver(const ResultSink& sink) {
    std::vector<FileResult> batch;
    AskStop();
    std::unique_lock lock(mutex_);
    while (nextOut_ < WantedEnd() && !stopping_) {
      head_.wait_for(lock, kPulseInterval, [this] { return stopping_ || WorthWaking(); });
      while (HeadReady()) {
        batch.push_back(std::move(*Slot(nextOut_)));
        Slot(nextOut_).reset();
        ++nextOut_;
        --ready_;
      }
      if (!batch.empty()) room_.notify_all();
      lock.unlock();
      SinkBatch(batch, sink);
      if (options_.onPulse) options_.onPulse();
      lock.lock();
    }
  }

  // Hands over the results taken from the slots, each while it is still wanted.
  void SinkBatch(std::vector<FileResult>& batch, const ResultSink& sink) {
    if (batch.empty()) AskStop();
    for (FileResult& result : batch) {
      const std::size_t index = nextToSink_.load(std::memory_order_relaxed);
      if (index >= WantedEnd()) break;
      sink(std::move(result));
      nextToSink_.store(index + 1, std::memory_order_release);
      AskStop();
    }
    batch.clear();
  }

  EntrySource& source_;  // read under the lock
  const std::uint64_t readSize_;
  const std::u16string& baseFolder_;
  const OrderedRunOptions& options_;

  std::mutex mutex_;
  std::condition_variable room_;  // a slot was emptied, or the run stops
  std::condition_variable head_;  // results are ready to hand over, or the run stops
  std::vector<std::optional<FileResult>> slots_;
  std::size_t nextClaim_ = 0;  // the next entry a thread takes
  std::size_t nextOut_ = 0;    // the next entry taken from the slots
  std::size_t ready_ = 0;       // results in slots, not yet taken
  bool stopping_ = false;
  std::exception_ptr failure_;
  // Written under the lock, read without it by the hashing threads: entries
  // from here on are not wanted (a stop lowers it).
  std::atomic<std::size_t> wantedEnd_;
  // The entry whose result the sink gets next; written by the calling thread only.
  std::atomic<std::size_t> nextToSink_ {0};
};

}  // namespace

bool ListSource::Next(HashListEntry& entry) {
  if (next_ >= list_.entries.size()) return false;
  entry = list_.entries[next_++];
  return true;
}

void VerifyInListOrder(EntrySource& source, std::uint64_t readSize, const std::u16string& baseFolder,
                       const OrderedRunOptions& options, const ResultSink& sink) {
  const std::size_t threads = std::min<std::size_t>(options.jobs, source.Expected());
  if (threads > 1) {
    OrderedRunOptions parallel = options;
    parallel.jobs = static_cast<unsigned>(threads);
    if (ParallelRun(source, readSize, baseFolder, parallel).Run(sink)) return;
  }
  VerifyOnThisThread(source, readSize, baseFolder, options, sink);
}

void VerifyInListOrder(const HashList& list, const std::u16string& baseFolder, const OrderedRunOptions& options,
                       const ResultSink& sink) {
  ListSource source(list);
  VerifyInListOrder(source, list.readSize, baseFolder, options, sink);
}

}  // namespace orvex::verify
