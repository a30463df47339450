// The watch's reports to the window.
#include "tools/watch_channel.h"

#include "app/frame/window_messages.h"

namespace orvex::app {

// Carries change reports from a watch thread to a window's message queue and tells that thread
// when to end. The flag under the lock holds back posts, while the event wakes a waiting thread.
std::shared_ptr<WatchChannel> WatchChannel::Create(HWND window) {
  std::shared_ptr<WatchChannel> channel(new WatchChannel);
  channel->window_ = window;
  // Manual reset: once Stop has set it, later waits return at once too.
  channel->stopEvent_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!channel->stopEvent_) return nullptr;
  return channel;
}

bool WatchChannel::WaitForStop(DWORD timeoutMs) const noexcept {
  // A failed wait also counts as stop, so it cannot make the caller loop without pause.
  return WaitForSingleObject(stopEvent_.get(), timeoutMs) != WAIT_TIMEOUT;
}

void WatchChannel::Post(std::vector<std::u16string>&& lines) {
  auto report = std::make_unique<WatchReport>(WatchReport {std::move(lines)});
  AcquireSRWLockExclusive(&lock_);
  const bool posted =
      !stopped_ && PostMessageW(window_, WM_WATCH_CHANGES, 0, reinterpret_cast<LPARAM>(report.get())) != 0;
  ReleaseSRWLockExclusive(&lock_);
  // Once posted, the report belongs to the message's receiver; otherwise the unique_ptr frees it.
  if (posted) (void)report.release();
}

void WatchChannel::Stop() noexcept {
  AcquireSRWLockExclusive(&lock_);
  stopped_ = true;
  ReleaseSRWLockExclusive(&lock_);
  SetEvent(stopEvent_.get());
}

}  // namespace orvex::app
