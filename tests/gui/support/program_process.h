// A started Orvex.exe seen from another process: starting it, finding its
// main window and memo, waiting for its end.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orvex::gui_test {

class RunningProgram {
 public:
  RunningProgram() = default;
  explicit RunningProgram(PROCESS_INFORMATION process) : process_(process) {}
  // Ends a program that still runs, so that nothing outlives its test.
  ~RunningProgram();
  RunningProgram(RunningProgram&& other) noexcept;
  RunningProgram& operator=(RunningProgram&&) = delete;

  [[nodiscard]] bool Started() const { return process_.hProcess != nullptr; }
  [[nodiscard]] DWORD ProcessId() const { return process_.dwProcessId; }
  // Its main window once shown; null after the time-out or when it ended.
  [[nodiscard]] HWND WaitForWindow(DWORD timeoutMs = 30000) const;
  // The exit code once it ended; STILL_ACTIVE after the time-out.
  [[nodiscard]] DWORD WaitForExit(DWORD timeoutMs = 30000) const;

 private:
  PROCESS_INFORMATION process_ {};
};

// Starts `exe` in `workingFolder` with `arguments` after its quoted name;
// not Started() when it cannot be started (GetLastError tells why).
[[nodiscard]] RunningProgram StartProgram(const std::wstring& exe, const std::wstring& arguments,
                                          const std::wstring& workingFolder);

// Every shown main window ("OrvexMainWnd") of a process, or of all with 0.
[[nodiscard]] std::vector<HWND> MainWindowsOf(DWORD processId);
// The memo of a main window: its "Edit" child.
[[nodiscard]] HWND MemoOf(HWND mainWindow);

}  // namespace orvex::gui_test
