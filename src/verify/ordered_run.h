// The verify run over a whole list on several threads, with its results handed
// on in list order, so that what is reported never depends on the thread count.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "verify/entry_verify.h"
#include "verify/hash_list.h"

namespace orvex::verify {

// Totals over every thread, readable at any time while the run goes on.
struct RunCounters {
  std::atomic<std::size_t> filesDone {0};
  std::atomic<std::uint64_t> bytesHashed {0};
};

// A caller's wish to end a run before the list's end.
enum class RunStop {
  kNone,
  // The result handed over next is still hashed to its end and handed over;
  // then the run ends.
  kAfterNext,
  // No further result is handed over.
  kNow,
};

// Reads one entry as a run without a gate does.
using EntryRead = std::function<FileResult()>;
// Wraps the read of `entry`, the list's entry `index`, on the thread that
// would read it: it may give a result without calling `read`, and sees what a
// read found. Called for different entries on several threads at once.
using EntryGate = std::function<FileResult(const HashListEntry& entry, std::size_t index, const EntryRead& read)>;

struct OrderedRunOptions {
  // Threads that hash; 1 hashes on the calling thread. More threads than
  // entries are never started.
  unsigned jobs = 1;
  // Kept up to date when given; costs a clock read per chunk hashed.
  RunCounters* counters = nullptr;
  // Called on the calling thread between results and at least every 100 ms
  // while it waits for one, e.g. to redraw a progress line.
  std::function<void()> onPulse;
  // Byte progress of the file whose result is handed over next, called on
  // the thread that hashes it (at most every 50 ms per file). A file's
  // reports come after its predecessor's result has been handed over and
  // before its own result.
  ProgressCallback nextFileProgress;
  // Asked on the calling thread after every result and at least every 100 ms.
  // Once it asks for a stop, no further entry is started and files whose
  // results are no longer wanted are given up part-way; the run then returns
  // normally, having handed over the results of a first part of the list.
  std::function<RunStop()> stopRequested;
  // Every entry's read goes through it when given (a quick check).
  EntryGate gate;
};

using ResultSink = std::function<void(FileResult&& result)>;

// Where a run takes its entries from, one after another in list order.
class EntrySource {
 public:
  virtual ~EntrySource() = default;
  // The next entry; false when there is none left. Called by any of the run's
  // threads, one call at a time.
  [[nodiscard]] virtual bool Next(HashListEntry& entry) = 0;
  // How many entries are still to come, as far as known: a run starts no
  // more threads than that.
  [[nodiscard]] virtual std::size_t Expected() const = 0;
};

// Verifies every entry of `list` and passes each result to `sink` on the
// calling thread, in list order. At most `jobs` files are open at once and at
// most a fixed number of results per thread wait to be handed on, whatever
// the list's size. An exception from a thread or the sink ends the run and is
// thrown here once every thread has stopped.
// A whole list in memory as a source; the list outlives it.
class ListSource final : public EntrySource {
 public:
  explicit ListSource(const HashList& list) : list_(list) {}
  [[nodiscard]] bool Next(HashListEntry& entry) override;
  [[nodiscard]] std::size_t Expected() const override { return list_.entries.size() - next_; }

 private:
  const HashList& list_;
  std::size_t next_ = 0;
};

void VerifyInListOrder(const HashList& list, const std::u16string& baseFolder, const OrderedRunOptions& options,
                       const ResultSink& sink);

// The same over the entries `source` gives, each taken only when a thread is
// ready for it, so the run holds a fixed number of entries at a time whatever
// the list's length. `readSize` as in HashList.
void VerifyInListOrder(EntrySource& source, std::uint64_t readSize, const std::u16string& baseFolder,
                       const OrderedRunOptions& options, const ResultSink& sink);

}  // namespace orvex::verify
