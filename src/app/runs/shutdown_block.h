// The reason a logoff or shutdown is held up while the window writes files:
// registered for the window while a repair puts files back, so that Windows
// tells the user why the program asks for time instead of ending it mid-copy.
#pragma once

#include <windows.h>

namespace orvex::app {

// The system's two calls. A test puts its own in their place (Wine keeps no
// reason); the product never sets it.
struct ShutdownBlockCalls {
  BOOL(WINAPI* create)(HWND window, LPCWSTR reason);
  BOOL(WINAPI* destroy)(HWND window);
};
inline const ShutdownBlockCalls* shutdownBlockCallsForTests = nullptr;

class ShutdownBlock {
 public:
  ShutdownBlock() = default;
  ShutdownBlock(const ShutdownBlock&) = delete;
  ShutdownBlock& operator=(const ShutdownBlock&) = delete;
  ~ShutdownBlock() { Release(); }

  // Registers `reason` for `window`, on the thread that made the window;
  // nothing when one is registered already.
  void Hold(HWND window, LPCWSTR reason) noexcept;
  // Takes the registered reason away; nothing when there is none.
  void Release() noexcept;

 private:
  HWND window_ = nullptr;  // the window the reason is registered for
};

}  // namespace orvex::app
