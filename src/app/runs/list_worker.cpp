// A worker's run over the hashed list on the ordered engine.
#include "app/runs/list_worker.h"

#include "app/frame/window_messages.h"
#include "app/runs/worker_guard.h"
#include "verify/ordered_run.h"

namespace orvex::app {

std::optional<std::int32_t> RunListInOrder(WorkerChannel& channel, const ListRunMessages& messages,
                                           const verify::HashList& list, const std::u16string& baseFolder,
                                           unsigned threads, const ListResultPoster& post,
                                           const verify::EntryGate& gate) {
  const auto total = static_cast<std::int32_t>(list.entries.size());
  std::int32_t failures = 0;
  std::int32_t posted = 0;
  bool ended = false;  // the window is closing, or the done message has gone
  if (total > 0 && !BeginFile(channel, messages.start, messages.done, 0, total)) return std::nullopt;
  verify::OrderedRunOptions options;
  options.jobs = threads;
  options.gate = gate;
  if (messages.progress) {
    options.nextFileProgress = [&channel](std::uint64_t done, std::uint64_t size) {
      channel.PostIfRoom(WM_VERIFY_FILE_PROGRESS, ByteProgress {done, size});
    };
  }
  options.stopRequested = [&] { return ended ? verify::RunStop::kNow : WorkerRunStop(channel); };
  verify::VerifyInListOrder(list, baseFolder, options, [&](verify::FileResult&& result) {
    bool failed = false;
    ended = !post(std::move(result), failed);
    if (failed) ++failures;
    ended = ended || (++posted < total && !BeginFile(channel, messages.start, messages.done, posted, total));
  });
  if (ended) return std::nullopt;
  if (posted < total) {
    channel.PostDone(messages.done, static_cast<WPARAM>(kDoneCancelled));
    return std::nullopt;
  }
  return failures;
}

void RunListWorker(WorkerChannel& channel, UINT doneMessage, const verify::HashList& list,
                   const std::u16string& baseFolder, unsigned threads, const ListResultPoster& post) {
  const std::optional<std::int32_t> failures =
      RunListInOrder(channel, {WM_VERIFY_FILE_START, doneMessage, true}, list, baseFolder, threads, post);
  if (failures) channel.PostDone(doneMessage, static_cast<WPARAM>(*failures));
}

}  // namespace orvex::app
