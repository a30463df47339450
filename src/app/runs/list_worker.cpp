// A worker's run over the hashed list on the ordered engine.
#include "app/runs/list_worker.h"

#include <deque>
#include <mutex>
#include <utility>

#include "app/frame/window_messages.h"
#include "app/runs/worker_guard.h"
#include "verify/ordered_run.h"

namespace orvex::app {
namespace {

// Passes a run's entries on and tells the path of any entry not yet handed
// over, reading ahead of the run as far as that needs, so that a file's start
// names it without the list being held whole.
class AwaitedEntries final : public verify::EntrySource {
 public:
  explicit AwaitedEntries(verify::EntrySource& inner) : inner_(inner) {}

  bool Next(verify::HashListEntry& entry) override {
    const std::lock_guard lock(mutex_);
    if (!ahead_.empty()) {
      entry = std::move(ahead_.front());
      ahead_.pop_front();
      return true;
    }
    if (!inner_.Next(entry)) return false;
    paths_.push_back(entry.relativePath);
    return true;
  }

  std::size_t Expected() const override {
    const std::lock_guard lock(mutex_);
    return inner_.Expected() + ahead_.size();
  }

  // Entry `index`'s path, the entries before it having been handed over;
  // empty past the last entry.
  std::u16string PathOf(std::size_t index) {
    const std::lock_guard lock(mutex_);
    for (; first_ < index && !paths_.empty(); ++first_) paths_.pop_front();
    while (first_ + paths_.size() <= index) {
      verify::HashListEntry entry;
      if (!inner_.Next(entry)) return {};
      paths_.push_back(entry.relativePath);
      ahead_.push_back(std::move(entry));
    }
    return paths_[index - first_];
  }

 private:
  verify::EntrySource& inner_;
  mutable std::mutex mutex_;
  std::deque<verify::HashListEntry> ahead_;  // read from inner_, not yet given to the run
  std::deque<std::u16string> paths_;         // of the entries read, from entry first_ on
  std::size_t first_ = 0;
};

}  // namespace

std::optional<std::int32_t> RunListInOrder(WorkerChannel& channel, const ListRunMessages& messages,
                                           const verify::HashList& list, const std::u16string& baseFolder,
                                           unsigned threads, const ListResultPoster& post,
                                           const verify::EntryGate& gate) {
  verify::ListSource source(list);
  return RunListInOrder(channel, messages, {source, list.entries.size(), list.readSize}, baseFolder, threads, post,
                        gate);
}

std::optional<std::int32_t> RunListInOrder(WorkerChannel& channel, const ListRunMessages& messages,
                                           const ListRunEntries& entries, const std::u16string& baseFolder,
                                           unsigned threads, const ListResultPoster& post,
                                           const verify::EntryGate& gate) {
  const auto total = static_cast<std::int32_t>(entries.total);
  AwaitedEntries source(entries.source);
  std::int32_t failures = 0;
  std::int32_t posted = 0;
  bool ended = false;  // the window is closing, or the done message has gone
  if (total > 0 && !BeginFile(channel, messages.start, messages.done, 0, total, source.PathOf(0))) {
    return std::nullopt;
  }
  verify::OrderedRunOptions options;
  options.jobs = threads;
  options.gate = gate;
  if (messages.progress) {
    options.nextFileProgress = [&channel](std::uint64_t done, std::uint64_t size) {
      channel.PostIfRoom(WM_VERIFY_FILE_PROGRESS, ByteProgress {done, size});
    };
  }
  options.stopRequested = [&] { return ended ? verify::RunStop::kNow : WorkerRunStop(channel); };
  verify::VerifyInListOrder(source, entries.readSize, baseFolder, options, [&](verify::FileResult&& result) {
    bool failed = false;
    ended = !post(std::move(result), failed);
    if (failed) ++failures;
    ended = ended || (++posted < total && !BeginFile(channel, messages.start, messages.done, posted, total,
                                                     source.PathOf(static_cast<std::size_t>(posted))));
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
