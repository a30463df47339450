// Starting, finding and ending Orvex.exe from another process.
#include "support/program_process.h"

#include "support/window_text.h"

namespace orvex::gui_test {

// Starts a program with CreateProcessW and hands both its handles to a RunningProgram, which owns
// them until it is destroyed. The wait for the main window polls an enumeration of the top-level
// windows, filtered by process id and class, and stops early once the process has ended. The
// destructor terminates a process that still runs with exit code 99 and gives it up to 10 s to go
// before closing the handles.
RunningProgram::~RunningProgram() {
  if (process_.hProcess == nullptr) return;
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, 10000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

// Empties the source, so that its destructor stops at the null handle and neither ends the program
// nor closes the handles a second time.
RunningProgram::RunningProgram(RunningProgram&& other) noexcept : process_(other.process_) {
  other.process_ = {};
}

HWND RunningProgram::WaitForWindow(DWORD timeoutMs) const {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  while (GetTickCount64() < deadline) {
    const std::vector<HWND> windows = MainWindowsOf(process_.dwProcessId);
    if (!windows.empty()) return windows.front();
    // Serves as the 20 ms pause between two polls, but returns at once when the process ends.
    if (WaitForSingleObject(process_.hProcess, 20) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

DWORD RunningProgram::WaitForExit(DWORD timeoutMs) const {
  if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

RunningProgram StartProgram(const std::wstring& exe, const std::wstring& arguments,
                            const std::wstring& workingFolder) {
  // A local, writable copy: CreateProcessW may change the command line buffer it is given.
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process {};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, workingFolder.c_str(),
                      &startup, &process)) {
    return {};
  }
  return RunningProgram(process);
}

std::vector<HWND> MainWindowsOf(DWORD processId) {
  struct Search {
    DWORD processId;
    std::vector<HWND> found;
  } search {processId, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if ((s->processId == 0 || owner == s->processId) && IsWindowVisible(window) &&
            ClassName(window) == L"OrvexMainWnd") {
          s->found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND MemoOf(HWND mainWindow) { return FindWindowExW(mainWindow, nullptr, L"Edit", nullptr); }

}  // namespace orvex::gui_test
