// The directory watch: a thread that looks at the program's folder every 10
// seconds and reports the files that were added, removed or modified since its
// last look. It never touches the window: it posts each look's lines through
// a WatchChannel and works on its own copies, so a thread that outlives Stop
// Watch's wait, or the window, reads nothing that is released under it.
#include <windows.h>

#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/frame/window_messages.h"
#include "platform/folder.h"
#include "tools/watch_channel.h"
#include "tools/watch_loop.h"

namespace orvex::app {
namespace {

constexpr DWORD kStopWaitMs = 3000;

struct WatchJob {
  std::u16string folder;
  std::shared_ptr<WatchChannel> channel;
  DWORD intervalMs = 0;
};

DWORD WINAPI WatchThreadProc(void* parameter) {
  const std::unique_ptr<WatchJob> job(static_cast<WatchJob*>(parameter));
  // Nothing may leave the thread: an exception here would end the process.
  try {
    tools::RunWatchLoop({
        .scan = [&job](tools::FileTimeSnapshot& snapshot) { return platform::ListFolderFileStamps(job->folder, snapshot); },
        .waitForStop = [&job] { return job->channel->WaitForStop(job->intervalMs); },
        .report = [&job](std::vector<std::u16string>&& lines) { job->channel->Post(std::move(lines)); },
    });
  } catch (...) {
    // Out of memory before the loop began: the watch ends quietly.
  }
  return 0;
}

}  // namespace

void MainWindow::StartWatch(const std::u16string& folder) {
  if (isRunning || watchThread) return;
  // An earlier watch's channel: a thread of it still scanning keeps its share.
  watchChannel.reset();
  watchFolder = folder;
  watchChannel = WatchChannel::Create(window);
  AppendLog(u"[Watch] Starting directory watch: " + folder);
  AppendLog(u"[Watch] 10-second polling mode.");
  if (watchChannel) {
    watchThread = StartThread(WatchThreadProc, std::make_unique<WatchJob>(WatchJob {watchFolder, watchChannel, watchIntervalMs}), 0);
  }
  if (watchThread) {
    SetStatusText(0, u"Watching...");
  } else {
    watchChannel.reset();
    AppendLog(u"[Watch] Failed to start watch thread.");
  }
}

void MainWindow::StopWatch() {
  if (!watchThread) return;
  EndWatch(kStopWaitMs);
  AppendLog(u"[Watch] Directory watch stopped.");
  // A run or the maker owns the bars and the status bar while it goes.
  if (isRunning) return;
  SetProgress(0, 0);
  SetStatusText(0, u"Watch stopped");
}

void MainWindow::EndWatch(DWORD waitMs) {
  if (watchChannel) watchChannel->Stop();
  MSG message;
  while (window != nullptr && PeekMessageW(&message, window, WM_WATCH_CHANGES, WM_WATCH_CHANGES, PM_REMOVE)) {
    ReleaseWorkerPayload(message);
  }
  if (watchThread && waitMs != 0) WaitForSingleObject(watchThread.get(), waitMs);
  watchThread.reset();
}

void MainWindow::OnWatchChanges(LPARAM payload) {
  const std::unique_ptr<WatchReport> report(reinterpret_cast<WatchReport*>(payload));
  if (report == nullptr || isClosing || !watchThread) return;
  for (const std::u16string& line : report->lines) AppendLog(line);
}

}  // namespace orvex::app
