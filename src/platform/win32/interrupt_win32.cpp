// Interrupts on Windows: the console control handler runs on a thread of its
// own and only sets the flag.
#include "platform/interrupt.h"

#include <windows.h>

#include "platform/win32/console_control.h"

namespace orvex::platform {
namespace {

std::atomic<bool> interrupted {false};

}  // namespace

namespace win32 {

BOOL WINAPI OnConsoleControl(DWORD event) {
  const bool first = !interrupted.exchange(true, std::memory_order_relaxed);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return first ? TRUE : FALSE;
  // Closing the console ends the program as soon as this returns: wait for
  // the main thread to remove its temporary files and end the program.
  Sleep(INFINITE);
  return TRUE;
}

}  // namespace win32

void CatchInterrupts() { SetConsoleCtrlHandler(win32::OnConsoleControl, TRUE); }

const std::atomic<bool>& InterruptFlag() noexcept { return interrupted; }

}  // namespace orvex::platform
