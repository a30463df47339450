// A worker's run over the hashed list on the ordered engine.
#include "app/list_worker.h"

#include "app/window_messages.h"
#include "app/worker_guard.h"
#include "verify/ordered_run.h"

namespace orvex::app {

// Feeds the list to the ordered engine and turns its callbacks into channel messages: one file's
// start goes out before the run, each later one after the result before it. Once a post or
// BeginFile returns false, `ended` stops the engine and suppresses the done message here.
void RunListWorker(WorkerChannel& channel, UINT doneMessage, const verify::HashList& list,
                   const std::u16string& baseFolder, unsigned threads, const ListResultPoster& post) {
  const auto total = static_cast<std::int32_t>(list.entries.size());
  std::int32_t failures = 0;
  std::int32_t posted = 0;
  bool ended = false;  // the window is closing, or the done message has gone
  if (total > 0 && !BeginFile(channel, WM_VERIFY_FILE_START, doneMessage, 0, total)) return;
  verify::OrderedRunOptions options;
  options.jobs = threads;
  options.nextFileProgress = [&channel](std::uint64_t done, std::uint64_t size) {
    channel.PostIfRoom(WM_VERIFY_FILE_PROGRESS, ByteProgress {done, size});
  };
  options.stopRequested = [&] { return ended ? verify::RunStop::kNow : WorkerRunStop(channel); };
  verify::VerifyInListOrder(list, baseFolder, options, [&](verify::FileResult&& result) {
    bool failed = false;
    ended = !post(std::move(result), failed);
    if (failed) ++failures;
    // A refused post skips the increment, and the last file announces no successor.
    ended = ended || (++posted < total && !BeginFile(channel, WM_VERIFY_FILE_START, doneMessage, posted, total));
  });
  if (ended) return;
  // Three of five posted means cancelled; five of five with two failures sends 2.
  channel.PostDone(doneMessage, static_cast<WPARAM>(posted == total ? failures : kDoneCancelled));
}

}  // namespace orvex::app
