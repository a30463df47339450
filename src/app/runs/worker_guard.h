// The boundary of a worker thread's body: no exception leaves it. A failure
// inside (out of memory, say) ends the work as failed, told to the window
// through the done message and WorkerChannel::Failure, instead of ending the
// process.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "app/frame/window_messages.h"
#include "app/runs/worker_channel.h"
#include "verify/ordered_run.h"

namespace orvex::app {

// Test-only seam: when set, workers call it before each file (its index), so
// that a test can make one throw part-way. The product never sets it.
inline void (*workerFileHookForTests)(std::int32_t index) = nullptr;

inline void BeforeEachFile(std::int32_t index) {
  if (workerFileHookForTests != nullptr) workerFileHookForTests(index);
}

// The step before file `index` of `total` (at `path`): false when the run is
// to end (the window is closing and nothing more is posted, or a cancel was
// asked for and the done message says so); otherwise the file's start has
// been posted.
inline bool BeginFile(WorkerChannel& channel, UINT startMessage, UINT doneMessage, std::int32_t index,
                      std::int32_t total, std::u16string path = {}) {
  if (channel.Closing()) return false;
  if (channel.CancelRequested()) {
    channel.PostDone(doneMessage, static_cast<WPARAM>(kDoneCancelled));
    return false;
  }
  if (!channel.PostReliably(startMessage, std::make_unique<FileStartInfo>(FileStartInfo {index, total, std::move(path)}))) return false;
  BeforeEachFile(index);
  return true;
}

// The ordered run's stop for a worker: at once when the window closes; after
// the file the log waits for when a cancel was asked for, so that the file
// shown as under way still reports.
inline verify::RunStop WorkerRunStop(const WorkerChannel& channel) {
  if (channel.Closing()) return verify::RunStop::kNow;
  if (channel.CancelRequested()) return verify::RunStop::kAfterNext;
  return verify::RunStop::kNone;
}

template <typename Work>
void RunGuarded(WorkerChannel& channel, UINT doneMessage, Work&& work) noexcept {
  // Views: nothing is allocated while memory may have run out.
  std::u16string_view reason;
  try {
    work();
    return;
  } catch (const std::bad_alloc&) {
    reason = u"Not enough memory.";
  } catch (...) {
    reason = u"An unexpected error stopped the work.";
  }
  try {
    channel.SetFailure(std::u16string(reason));
  } catch (...) {
    // The reason is lost; the done message still ends the run as failed.
  }
  channel.PostDone(doneMessage, static_cast<WPARAM>(kDoneFailed));
}

}  // namespace orvex::app
