// The road from a worker thread to the window, shared by both ends through
// shared_ptr so that it outlives whichever ends first.
//
// Events (a file's start, its result, byte progress) go into a bounded queue
// in list order, and the window is posted one WM_WORKER_EVENTS for everything
// queued since it last emptied the queue: under Wine a message per event
// costs more than hashing a small file. The window handles the events as if
// each had come as its own message (the event's message id and payload).
//
// Back-pressure: every event that must arrive (a file's start and its result)
// waits for room in the queue, so no result is ever dropped. Progress reports
// are queued at most every 50 ms and only when there is room; otherwise they
// are dropped.
//
// Closing: the window calls Close() before it stops pumping messages; a
// waiting worker wakes, and from then on nothing more is queued or posted.
// Events never taken are released with the channel.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/runs/event_queue.h"
#include "app/frame/win32_handles.h"

namespace orvex::app {

// One event: a worker message id and its payload, as window_messages.h gives them.
struct WorkerEvent {
  UINT message = 0;
  LPARAM payload = 0;
};

class WorkerChannel {
 public:
  // Events queued at most.
  static constexpr std::size_t kQueuedEvents = 512;

  ~WorkerChannel();
  WorkerChannel(const WorkerChannel&) = delete;
  WorkerChannel& operator=(const WorkerChannel&) = delete;

  // The channel of one run to `window`.
  [[nodiscard]] static std::shared_ptr<WorkerChannel> Create(HWND window);

  // Worker side. Queues `payload` once there is room. False when the window
  // is closing; the payload is then freed, or released with the channel.
  template <typename Payload>
  bool PostReliably(UINT message, std::unique_ptr<Payload> payload) {
    WorkerEvent event {message, reinterpret_cast<LPARAM>(payload.get())};
    const EventAdded added = events_.Add(std::move(event));
    if (added == EventAdded::kClosed) return false;
    (void)payload.release();
    return added == EventAdded::kQueued || WakeWindow();
  }
  // A report that may be lost.
  template <typename Payload>
  void PostIfRoom(UINT message, const Payload& report) {
    if (!ReportDue()) return;
    auto payload = std::make_unique<Payload>(report);
    WorkerEvent event {message, reinterpret_cast<LPARAM>(payload.get())};
    const EventAdded added = events_.TryAdd(std::move(event));
    if (added == EventAdded::kFull || added == EventAdded::kClosed) return;
    (void)payload.release();
    if (added == EventAdded::kQueuedWake) (void)WakeWindow();
  }
  // The run's end: posted, or sent when the post fails; nothing once closing.
  void PostDone(UINT message, WPARAM code);
  // Why the work failed, told before PostDone with kDoneFailed.
  void SetFailure(std::u16string reason);

  // Window side: Cancel was chosen, or the window closes. A flag, not an
  // event: workers ask for every file, and under Wine each wait on an event
  // is a round trip to another process.
  void RequestCancel() noexcept { cancelled_ = true; }
  [[nodiscard]] bool CancelRequested() const noexcept { return cancelled_.load(); }
  // The same flag for code that watches one itself (a download's requests).
  [[nodiscard]] const std::atomic<bool>& CancelFlag() const noexcept { return cancelled_; }
  [[nodiscard]] bool Closing() const noexcept { return closing_.load(); }
  // Worker side: while set, the worker may hold a temporary file (a repair's
  // copy), which it removes when the copy stops; closing waits for that.
  void SetWriting(bool writing) noexcept { writing_ = writing; }
  [[nodiscard]] bool Writing() const noexcept { return writing_.load(); }

  // Window side: moves at most `most` queued events, oldest first, to `out`.
  // True when events remain; the window then owes itself a WM_WORKER_EVENTS.
  bool TakeEvents(std::vector<WorkerEvent>& out, std::size_t most) { return events_.Take(out, most); }
  void Close() noexcept;
  // What SetFailure told; read once the done message has arrived.
  [[nodiscard]] std::u16string Failure() const;

 private:
  WorkerChannel() = default;
  bool ReportDue() noexcept;
  // Posts WM_WORKER_EVENTS. A post that fails while the window lives (its
  // queue full of other messages) is tried again until it goes through or
  // the window closes; false then.
  bool WakeWindow() noexcept;
  bool Post(UINT message, WPARAM wParam) noexcept;

  HWND window_ = nullptr;
  EventQueue<WorkerEvent> events_ {kQueuedEvents};
  std::atomic<bool> closing_ {false};
  std::atomic<bool> cancelled_ {false};
  std::atomic<bool> writing_ {false};
  // Progress may come from any of a run's hashing threads, one file at a time.
  std::atomic<std::uint64_t> lastReport_ {0};
  mutable std::mutex failureLock_;
  std::u16string failure_;
};

// A worker's stack: 1 MiB.
inline constexpr SIZE_T kWorkerStackSize = 0x100000;

// Waits at most `timeoutMs` for `thread` to end while handling the messages
// other threads send to this one: a worker inside a send to the waiting window
// would otherwise hold the wait to its end. True when the thread ended.
bool WaitForWorker(HANDLE thread, DWORD timeoutMs) noexcept;

// The same wait for a window that is closing: every message of this thread
// is handled as the message loop would, so that the window goes on answering
// (Windows shows a window that takes no input for 5 s as not responding).
// The runs' own messages to `window` are passed over, their payloads freed:
// the closing window wants no more of them. A quit message taken here is
// posted again once the wait ends.
bool WaitForWorkerAnswering(HANDLE thread, HWND window, DWORD timeoutMs) noexcept;

// Starts `entry` on a new thread (stack 0: the default) and hands it `job`,
// which the thread then owns. Null when no thread can be made; the job is
// freed here.
template <typename Job>
[[nodiscard]] UniqueHandle StartThread(LPTHREAD_START_ROUTINE entry, std::unique_ptr<Job> job, SIZE_T stackSize) {
  HANDLE thread = CreateThread(nullptr, stackSize, entry, job.get(), stackSize != 0 ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0,
                               nullptr);
  if (thread != nullptr) (void)job.release();
  return UniqueHandle(thread);
}

}  // namespace orvex::app
