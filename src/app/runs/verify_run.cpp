// The verify run's start on the window's thread and its worker: the list is
// read through and counted, the header written, and a worker reads it again,
// hashing every entry in list order as it is read, reporting to the window
// only through WorkerChannel. No entry is kept: a run's memory does not grow
// with the list.
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <optional>

#include "app/frame/fixed_texts.h"
#include "app/runs/list_worker.h"
#include "app/runs/local_clock.h"
#include "app/main_window.h"
#include "app/runs/run_text.h"
#include "app/frame/window_messages.h"
#include "app/runs/worker_guard.h"
#include "config/settings_text.h"
#include "platform/clock.h"
#include "platform/cloud_files.h"
#include "quick/quick_check.h"
#include "verify/cloud_only.h"
#include "verify/entry_verify.h"
#include "verify/hash_list_stream.h"
#include "verify/hash_threads.h"

namespace orvex::app {
namespace {

namespace place = config::text_place;

constexpr std::u16string_view kThreadCreationFailed = u"スレッドの作成に失敗しました。";

// What the worker reads: its own copies, so that a worker still hashing when
// the window has gone never touches the window's state.
struct VerifyJob {
  std::shared_ptr<WorkerChannel> channel;
  verify::HashListSize list;
  std::u16string baseFolder;
  unsigned threads = 1;
  std::u16string listPath;
  bool quick = false;
  // Files only in the cloud that the user chose to leave unread; null: none.
  std::shared_ptr<const verify::CloudOnlyEntries> leftUnread;
};

void RunVerify(const VerifyJob& job) {
  WorkerChannel& channel = *job.channel;
  // The record is read and written here, on the worker: it may be large.
  std::optional<quick::QuickCheck> check;
  if (job.quick) {
    check.emplace(job.list.entries, job.list.readSize, job.baseFolder, job.listPath, quick::TrustPolicy {});
  }
  // A list that cannot be read again as it was counted ends the run as failed.
  verify::HashListStream entries;
  if (!entries.Open(job.listPath)) throw verify::HashListStream::ListChanged {};
  entries.Expect(job.list.entries);
  verify::EntryGate gate = check ? check->Gate() : verify::EntryGate {};
  if (job.leftUnread) gate = verify::LeaveCloudOnlyUnread(*job.leftUnread, std::move(gate));
  const std::optional<std::int32_t> failures = RunListInOrder(
      channel, {WM_VERIFY_FILE_START, WM_VERIFY_DONE, true}, {entries, job.list.entries, job.list.readSize},
      job.baseFolder, job.threads,
      [&channel](verify::FileResult&& result, bool& failed) {
        failed = !result.IsOk();
        return channel.PostReliably(WM_VERIFY_FILE_RESULT, std::make_unique<verify::FileResult>(std::move(result)));
      },
      gate);
  if (!failures) return;
  // A record that cannot be written costs the next quick check its speed, not its result.
  if (check) (void)check->Save();
  channel.PostDone(WM_VERIFY_DONE, static_cast<WPARAM>(*failures));
}

DWORD WINAPI VerifyThreadProc(void* parameter) {
  const std::unique_ptr<VerifyJob> job(static_cast<VerifyJob*>(parameter));
  RunGuarded(*job->channel, WM_VERIFY_DONE, [&job] { RunVerify(*job); });
  return 0;
}

}  // namespace

bool MainWindow::BeginListRun(std::u16string& listPath, bool keepEntries) {
  workerThread.reset();
  ResetResultLog();
  SetTitleSuffix(u"");
  ResetProgressBars();
  SetLabelText(u"");

  listPath = config::HashListPath(baseFolder, listPathOverride, userConfig);
  auto list = std::make_shared<verify::HashList>();
  bool read = false;
  if (keepEntries) {
    read = verify::ParseHashList(*list, listPath);
    listSize = {list->entries.size(), list->readSize};
  } else {
    read = verify::MeasureHashList(listPath, listSize) == verify::ListRead::kRead;
  }
  hashList = std::move(list);
  if (!read) {
    AppendLog(Text(place::kListErrorLog) + u"\r\n\r\n" + listPath);
    SetStatusText(0, Text(place::kListErrorStatus));
    ShowErrorBox(Text(place::kListErrorLog) + u"\r\n\r\n" + listPath);
    return false;
  }
  runStartTick = platform::TickMilliseconds();
  runStartTime = std::chrono::system_clock::now();
  summary = {};
  return true;
}

void MainWindow::WriteRunHeader(std::u16string modeText, std::u16string secondLine, const std::u16string& listPath) {
  const RunHeader header {std::move(modeText), std::move(secondLine), FormatTimestamp(CurrentLocalTime()),
                          listSize.entries, appIni.iniPath, dataSource.IsPackOpen(), listPath,
                          userConfig.fontName, userConfig.fontSize, appIni.showOkFiles};
  for (const std::u16string& line : RunHeaderLines(header)) AddInfoLine(line);
}

unsigned MainWindow::HashThreadCount() const { return verify::HashThreadsFor(baseFolder, userConfig.hashThreads); }

void MainWindow::EnterRunningState(std::u16string_view statusText) {
  isRunning = true;
  SetRunMenuState(true);
  SetTitleSuffix(u" - " + std::u16string(statusText));
  SetStatusText(0, statusText);
  workerChannel = WorkerChannel::Create(window);
}

void MainWindow::LeaveFailedStart() {
  workerChannel.reset();
  webRepair.reset();
  isRunning = false;
  collectingRunResults = false;
  runReport.reset();
  SetRunMenuState(false);
  ShowErrorBox(kThreadCreationFailed);
}

std::shared_ptr<const verify::CloudOnlyEntries> MainWindow::AskCloudRecall(const std::u16string& listPath) {
  if (!platform::MayHoldCloudOnlyFiles()) return nullptr;
  verify::HashListStream entries;
  if (!entries.Open(listPath)) return nullptr;  // the run's own read tells
  auto cloud = std::make_shared<verify::CloudOnlyEntries>(verify::FindCloudOnlyEntries(entries, baseFolder));
  if (cloud->indices.empty()) return nullptr;
  const std::u16string question = Text(config::text_place::kCloudRecallAsk) + u"\r\n\r\n" +
                                  CloudOnlyCountText(cloud->indices.size(), cloud->bytes);
  if (AskYesNo(question) == IDYES) return nullptr;
  return cloud;
}

void MainWindow::StartVerify(bool quick) {
  if (isRunning) return;
  std::u16string listPath;
  if (!BeginListRun(listPath, false)) return;
  std::shared_ptr<const verify::CloudOnlyEntries> leftUnread = AskCloudRecall(listPath);
  quickRun = quick;
  quickTrusted = quickRead = 0;
  runListPath = listPath;
  CollectRunResults();
  WriteRunHeader(Text(place::kVerifyStartLog), Text(place::kVerifyCompareLog), listPath);
  auto job = std::make_unique<VerifyJob>(
      VerifyJob {nullptr, listSize, baseFolder, HashThreadCount(), listPath, quick, std::move(leftUnread)});

  EnterRunningState(Text(place::kVerifyStartStatus));
  if (workerChannel) {
    job->channel = workerChannel;
    workerThread = StartThread(VerifyThreadProc, std::move(job), kWorkerStackSize);
  }
  if (!workerThread) LeaveFailedStart();
}

void MainWindow::WaitForWorkerEnd(DWORD timeoutMs, WaitMessages messages) {
  const auto wait = [this, messages](DWORD ms) {
    return messages == WaitMessages::kAll ? WaitForWorkerAnswering(workerThread.get(), window, ms)
                                          : WaitForWorker(workerThread.get(), ms);
  };
  if (workerThread && !wait(timeoutMs)) {
    // A worker in a copy is never cut off: having been told to stop, it ends
    // the copy at its next piece and removes the temporary file, however
    // long the wait so far.
    while (workerChannel && workerChannel->Writing() && !wait(100)) {
    }
  }
}

void MainWindow::ReleaseWorker(DWORD timeoutMs, WaitMessages messages) {
  WaitForWorkerEnd(timeoutMs, messages);
  shutdownBlock.Release();
  workerThread.reset();
  workerChannel.reset();
}

}  // namespace orvex::app
