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

struct OrderedRunOptions {
  // Threads that hash; 1 hashes on the calling thread. More threads than
  // entries are never started.
  unsigned jobs = 1;
  // Kept up to date when given; costs a clock read per chunk hashed.
  RunCounters* counters = nullptr;
  // Called on the calling thread between results and at least every 100 ms
  // while it waits for one, e.g. to redraw a progress line.
  std::function<void()> onPulse;
  // When given and set, no further file is started and no further result
  // handed on: the run returns once the files being hashed are done.
  const std::atomic<bool>* cancel = nullptr;
};

using ResultSink = std::function<void(FileResult&& result)>;

// Verifies every entry of `list` and passes each result to `sink` on the
// calling thread, in list order. At most `jobs` files are open at once and at
// most a fixed number of results per thread wait to be handed on, whatever
// the list's size. A cancelled run hands on a part of the list only. An exception from a thread or the sink ends the run and is
// thrown here once every thread has stopped.
void VerifyInListOrder(const HashList& list, const std::u16string& baseFolder, const OrderedRunOptions& options,
                       const ResultSink& sink);

// The thread count `--jobs` takes when none is given: one per processor.
[[nodiscard]] unsigned DefaultJobCount() noexcept;

}  // namespace orvex::verify
