// Screenshots through ImageMagick's import, on the display Wine draws on.
#include "support/screenshot.h"

#include <windows.h>

namespace orvex::gui_test {

bool SaveScreenshot(const std::string& file) {
  std::string command = "Z:\\usr\\bin\\import -window root \"" + file + "\"";
  STARTUPINFOA startup {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  // Wine's handle of a Linux process does not always report a clean end: only a time-out counts.
  const bool ended = WaitForSingleObject(process.hProcess, 20000) != WAIT_TIMEOUT;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended;
}

}  // namespace orvex::gui_test
