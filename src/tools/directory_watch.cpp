// The directory watch: a thread that lists the program's folder every 10
// seconds with its files' last-write times. It reports nothing and never
// touches the window; it works on its own copies, so a thread that outlives
// StopWatch's wait, or the window, reads nothing that is released under it.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "platform/win32/wide.h"

namespace orvex::app {
namespace {

constexpr DWORD kScanIntervalMs = 10000;
constexpr DWORD kStopWaitMs = 3000;

// File name (exactly as listed) to last-write time.
using FileTimeSnapshot = std::map<std::u16string, std::uint64_t>;

struct WatchJob {
  std::u16string folder;
  UniqueHandle stopEvent;  // the thread's own handle of the watch's stop event
};

// The folder's own files; false when the listing cannot start.
bool Scan(const std::u16string& folder, FileTimeSnapshot& snapshot) {
  const std::u16string pattern = folder + u"\\*";
  WIN32_FIND_DATAW entry {};
  HANDLE search = FindFirstFileW(platform::win32::Wide(pattern), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const std::uint64_t written =
        (std::uint64_t {entry.ftLastWriteTime.dwHighDateTime} << 32) | entry.ftLastWriteTime.dwLowDateTime;
    snapshot[platform::win32::FromWide(entry.cFileName)] = written;
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return true;
}

DWORD WINAPI WatchThreadProc(void* parameter) {
  const std::unique_ptr<WatchJob> job(static_cast<WatchJob*>(parameter));
  FileTimeSnapshot current;
  (void)Scan(job->folder, current);
  while (WaitForSingleObject(job->stopEvent.get(), kScanIntervalMs) == WAIT_TIMEOUT) {
    FileTimeSnapshot next;
    if (Scan(job->folder, next)) current = std::move(next);
  }
  return 0;
}

UniqueHandle Duplicate(HANDLE handle) {
  HANDLE process = GetCurrentProcess();
  HANDLE copy = nullptr;
  if (!DuplicateHandle(process, handle, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) return {};
  return UniqueHandle(copy);
}

}  // namespace

void MainWindow::StartWatch(const std::u16string& folder) {
  if (isRunning || watchThread) return;
  watchFolder = folder;
  watchStopEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  AppendLog(u"[Watch] Starting directory watch: " + folder);
  AppendLog(u"[Watch] 10-second polling mode.");
  if (UniqueHandle threadEvent = Duplicate(watchStopEvent.get())) {
    watchThread = StartThread(WatchThreadProc, std::make_unique<WatchJob>(WatchJob {watchFolder, std::move(threadEvent)}), 0);
  }
  if (watchThread) {
    SetStatusText(0, u"Watching...");
  } else {
    AppendLog(u"[Watch] Failed to start watch thread.");
  }
}

void MainWindow::StopWatch() {
  if (!watchThread) return;
  if (watchStopEvent) SetEvent(watchStopEvent.get());
  WaitForSingleObject(watchThread.get(), kStopWaitMs);
  watchThread.reset();
  AppendLog(u"[Watch] Directory watch stopped.");
  SetProgress(0, 0);
  SetStatusText(0, u"Watch stopped");
}

}  // namespace orvex::app
