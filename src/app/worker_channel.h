// The road from a worker thread to the window, shared by both ends through
// shared_ptr so that it outlives whichever ends first.
//
// Back-pressure: a message queue holds a bounded number of posted messages,
// and a worker posts far faster than the window appends lines. Every message
// that must arrive (a file's start and its result) takes a slot before it is
// posted; the window gives the slot back once it has handled the message. A
// worker without a free slot waits for one, so no result is ever dropped.
// Progress reports take no slot and are posted at most every 50 ms: when one
// cannot be posted, or comes too soon after the last, it is dropped.
//
// Closing: the window calls Close() before it stops pumping messages; a
// waiting worker wakes, and from then on nothing more is posted.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "app/win32_handles.h"

namespace orvex::app {

class WorkerChannel {
 public:
  // Messages in flight at most; far below the queue's bound.
  static constexpr LONG kSlots = 512;

  // `cancelEvent` is the window's manual-reset event; the channel keeps its
  // own handle to it. Null when the channel's objects cannot be created.
  [[nodiscard]] static std::shared_ptr<WorkerChannel> Create(HWND window, HANDLE cancelEvent);

  // Worker side. Posts `payload` in lParam once a slot is free. False when the
  // window is closing or the post failed; the payload is then freed.
  template <typename Payload>
  bool PostReliably(UINT message, std::unique_ptr<Payload> payload) {
    if (!TakeSlot()) return false;
    if (!PostOrRetry(message, payload.get())) {
      ReleaseSlot();
      return false;
    }
    (void)payload.release();
    return true;
  }
  // A report that may be lost.
  template <typename Payload>
  void PostIfRoom(UINT message, const Payload& report) {
    if (!ReportDue()) return;
    auto payload = std::make_unique<Payload>(report);
    if (Post(message, 0, payload.get())) (void)payload.release();
  }
  // The run's end: posted, or sent when the post fails; nothing once closing.
  void PostDone(UINT message, WPARAM code);
  // Why the work failed, told before PostDone with kDoneFailed.
  void SetFailure(std::u16string reason);

  [[nodiscard]] bool CancelRequested() const noexcept;
  [[nodiscard]] bool Closing() const noexcept { return closing_.load(); }
  // Worker side: while set, the worker may hold a temporary file (a repair's
  // copy), which it removes when the copy stops; closing waits for that.
  void SetWriting(bool writing) noexcept { writing_ = writing; }
  [[nodiscard]] bool Writing() const noexcept { return writing_.load(); }

  // Window side: a slotted message has been handled.
  void ReleaseSlot() noexcept;
  void Close() noexcept;
  // What SetFailure told; read once the done message has arrived.
  [[nodiscard]] std::u16string Failure() const;

 private:
  WorkerChannel() = default;
  bool TakeSlot() noexcept;
  bool ReportDue() noexcept;
  // A post that fails while the window lives (its queue full of other
  // messages) is tried again until it goes through or the window closes.
  bool PostOrRetry(UINT message, void* payload) noexcept;
  bool Post(UINT message, WPARAM wParam, void* payload) noexcept;

  HWND window_ = nullptr;
  UniqueHandle cancelEvent_;
  UniqueHandle closingEvent_;
  // Slots are counted here; the event wakes a worker that waits for one, and
  // is set only when one does, so a message costs no kernel call.
  std::atomic<LONG> inFlight_ {0};
  std::atomic<bool> workerWaiting_ {false};
  UniqueHandle slotFreed_;
  std::atomic<bool> closing_ {false};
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
