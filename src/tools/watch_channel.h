// The road from the watch thread to the window, shared by both through
// shared_ptr so that it outlives whichever ends first; the stop event lives in
// it, so a thread still scanning when Stop Watch gives up waiting never has
// its event closed under it.
//
// Once the window has called Stop, nothing more is posted: the check and the
// post happen under one lock, so a report either is in the queue before Stop
// returns (and the window then drops it) or is never posted.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame/win32_handles.h"

namespace orvex::app {

class WatchChannel {
 public:
  // Null when the stop event cannot be created.
  [[nodiscard]] static std::shared_ptr<WatchChannel> Create(HWND window);

  // Watch side. Waits at most `timeoutMs`; true when the watch is to end.
  [[nodiscard]] bool WaitForStop(DWORD timeoutMs) const noexcept;
  // Posts one look's lines as WM_WATCH_CHANGES unless stopped; a report that
  // is not posted is freed.
  void Post(std::vector<std::u16string>&& lines);

  // Window side: from now on nothing is posted, and the thread wakes.
  void Stop() noexcept;

 private:
  WatchChannel() = default;

  HWND window_ = nullptr;
  UniqueHandle stopEvent_;
  SRWLOCK lock_ = SRWLOCK_INIT;
  bool stopped_ = false;  // under lock_
};

}  // namespace orvex::app
