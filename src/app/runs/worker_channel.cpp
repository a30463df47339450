// Worker-to-window messages with back-pressure.
#include "app/runs/worker_channel.h"

#include <limits>

#include "app/frame/window_messages.h"
#include "platform/clock.h"

namespace orvex::app {
namespace {

// Carries a worker thread's messages to a window and lets the window's thread wait for that worker
// to end. Posts go through Post, which refuses once closing_ is set; WakeWindow repeats a failed
// post, while PostDone falls back to a send. A send returns only after the window's thread has
// handled it, so both wait functions keep serving messages instead of blocking on the thread
// handle alone.
constexpr std::uint64_t kReportIntervalMs = 50;

}  // namespace

std::shared_ptr<WorkerChannel> WorkerChannel::Create(HWND window) {
  std::shared_ptr<WorkerChannel> channel(new WorkerChannel);
  channel->window_ = window;
  return channel;
}

WorkerChannel::~WorkerChannel() {
  // An event holds its payload as a bare LPARAM, so dropping the vector would free nothing; each
  // one is released through a rebuilt MSG.
  std::vector<WorkerEvent> left;
  (void)events_.Take(left, std::numeric_limits<std::size_t>::max());
  for (const WorkerEvent& event : left) {
    MSG message {};
    message.message = event.message;
    message.lParam = event.payload;
    ReleaseWorkerPayload(message);
  }
}

bool WorkerChannel::ReportDue() noexcept {
  const std::uint64_t now = platform::TickMilliseconds();
  const std::uint64_t last = lastReport_.load();
  // Zero means no report yet. After a report at 1000, one at 1049 is refused and one at 1050
  // passes.
  if (last != 0 && now - last < kReportIntervalMs) return false;
  lastReport_.store(now);
  return true;
}

bool WorkerChannel::Post(UINT message, WPARAM wParam) noexcept {
  if (closing_) return false;
  return PostMessageW(window_, message, wParam, 0) != 0;
}

bool WorkerChannel::WakeWindow() noexcept {
  constexpr DWORD kRetryMs = 10;
  while (!Post(WM_WORKER_EVENTS, 0)) {
    if (closing_ || !IsWindow(window_)) return false;
    Sleep(kRetryMs);
  }
  return true;
}

void WorkerChannel::PostDone(UINT message, WPARAM code) {
  // A post refused because the window began closing in the meantime must not
  // turn into a send: the closing window is waiting for this thread.
  if (Post(message, code) || closing_) return;
  SendMessageW(window_, message, code, 0);
}

void WorkerChannel::SetFailure(std::u16string reason) {
  const std::lock_guard<std::mutex> lock(failureLock_);
  failure_ = std::move(reason);
}

std::u16string WorkerChannel::Failure() const {
  const std::lock_guard<std::mutex> lock(failureLock_);
  return failure_;
}

bool WaitForWorker(HANDLE thread, DWORD timeoutMs) noexcept {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    // Recomputed on every turn, so sent messages cannot stretch the wait: with 500 ms allowed, a
    // wake after 200 leaves 300.
    const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    const DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, left, QS_SENDMESSAGE);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke != WAIT_OBJECT_0 + 1) return false;
    // Peeking delivers the sent messages; nothing posted is taken.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

namespace {

// Handles the queued messages; true when a quit message was among them (its code in `quitCode`).
bool HandleQueuedMessages(HWND window, WPARAM& quitCode) noexcept {
  bool quit = false;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = true;
      quitCode = message.wParam;
    } else if (message.hwnd == window && IsRunMessage(message.message)) {
      ReleaseWorkerPayload(message);
    } else {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return quit;
}

}  // namespace

bool WaitForWorkerAnswering(HANDLE thread, HWND window, DWORD timeoutMs) noexcept {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  bool quit = false;
  WPARAM quitCode = 0;
  // Starts as if a message had arrived, so the queue is handled before the first wait.
  DWORD woke = WAIT_OBJECT_0 + 1;
  while (woke == WAIT_OBJECT_0 + 1) {
    // The call stands left of `||` so that it still runs after a quit was seen.
    quit = HandleQueuedMessages(window, quitCode) || quit;
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    woke = MsgWaitForMultipleObjectsEx(1, &thread, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  // Posted only after the loop, whose own peek would otherwise take it again.
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  return woke == WAIT_OBJECT_0;
}

void WorkerChannel::Close() noexcept {
  // Set before the queue closes, so a worker turned away by the queue already finds PostDone
  // silent.
  closing_ = true;
  events_.Close();
}

}  // namespace orvex::app
