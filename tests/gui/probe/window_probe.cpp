// Shows Orvex.exe on a display nobody watches: starts it with a hashed list,
// waits until its window has settled (no run busy, nothing changing), saves a
// screenshot and the memo's text, answers a box it shows, then closes it.
// Usage: window_probe ORVEX.EXE LIST MEMO.txt SHOT.png   (SHOT is a Linux path)
// Exit status: Orvex.exe's own, or 3 when it could not be shown.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/win32/wide.h"
#include "support/dialogs.h"
#include "support/program_process.h"
#include "support/screenshot.h"
#include "support/window_text.h"
#include "text/utf.h"

namespace {

using namespace orvex::gui_test;

constexpr DWORD kPollMs = 250;
constexpr ULONGLONG kQuietMs = 2000;          // unchanged this long: settled
constexpr ULONGLONG kLongestRunMs = 900000;  // a run that never ends is shown as it stands

// The title tells whether a run is busy: a suffix that is not a verdict.
// (Menus cannot be read from another process under Wine.)
bool RunBusy(const std::wstring& title) {
  if (title.find(L" - ") == std::wstring::npos) return false;
  for (const wchar_t* ended : {L" - OK", L" - ERROR", L" - Canceled"}) {
    const std::wstring suffix(ended);
    if (title.size() >= suffix.size() && title.compare(title.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return false;
    }
  }
  return true;
}

void WaitUntilSettled(HWND window) {
  const ULONGLONG deadline = GetTickCount64() + kLongestRunMs;
  std::wstring last;
  ULONGLONG quietSince = GetTickCount64();
  while (GetTickCount64() < deadline && IsWindow(window)) {
    const std::wstring title = WindowText(window);
    const std::wstring now = title + L"\n" + WindowText(MemoOf(window));
    if (now != last || RunBusy(title)) {
      last = now;
      quietSince = GetTickCount64();
    } else if (GetTickCount64() - quietSince >= kQuietMs) {
      return;
    }
    Sleep(kPollMs);
  }
}

bool WriteUtf8(const std::wstring& path, const std::wstring& text) {
  const std::string bytes = orvex::text::Utf16ToUtf8(orvex::platform::win32::FromWide(text));
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok;
}

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: window_probe ORVEX.EXE LIST MEMO.txt SHOT.png\n");
    return 3;
  }
  const std::wstring exe = argv[1];
  RunningProgram program = StartProgram(exe, L"\"" + std::wstring(argv[2]) + L"\"", FolderOf(exe));
  const HWND window = program.Started() ? program.WaitForWindow(60000) : nullptr;
  if (window == nullptr) {
    std::fprintf(stderr, "window_probe: the window did not appear\n");
    return 3;
  }
  WaitUntilSettled(window);
  if (!SaveScreenshot(Narrow(argv[4]))) std::fprintf(stderr, "window_probe: no screenshot\n");
  if (!WriteUtf8(argv[3], WindowText(MemoOf(window)))) std::fprintf(stderr, "window_probe: memo not saved\n");
  {
    // The warning box of a run with failures, if it shows.
    DialogWatcher box(program.ProcessId(), {DialogAnswer::Press(IDOK)});
    box.WaitFor(1, std::chrono::seconds(1));
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
  return static_cast<int>(program.WaitForExit(60000));
}
