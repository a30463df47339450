// The window's side of a verify run: each file's start, byte progress and
// result as they arrive, and the run's footer, summary and verdict.
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <vector>

#include "app/runs/local_clock.h"
#include "app/main_window.h"
#include "app/frame/message_box.h"
#include "app/runs/run_text.h"
#include "app/frame/window_messages.h"
#include "platform/clock.h"
#include "quick/quick_check.h"
#include "text/utf.h"
#include "verify/report_text.h"

namespace orvex::app {
namespace {

namespace place = config::text_place;

// Events taken from the channel at a time.
constexpr std::size_t kEventsPerTake = 64;
// A pass over queued events ends after this long, so that painting and input
// get their turn while a fast worker keeps the queue full.
constexpr std::uint64_t kEventPassMs = 30;
constexpr UINT_PTR kWorkerEventsTimer = 2;
// The done message comes after the worker's last post, so it ends at once.
constexpr DWORD kFinishedWorkerWaitMs = 5000;
constexpr std::u16string_view kRunFailedLog = u"[Error] The run stopped: ";

}  // namespace

void MainWindow::OnWorkerMessages(UINT message, LPARAM payload) {
  holding_ = true;
  DispatchWorkerMessage(message, payload);
  holding_ = false;
  ScheduleHeld();
}

void MainWindow::OnWorkerEvents(EventPass pass) {
  // Once closing, nothing more is shown; the channel releases what is left.
  if (!workerChannel || isClosing) return;
  const std::shared_ptr<WorkerChannel> channel = workerChannel;
  const std::uint64_t start = platform::TickMilliseconds();
  std::vector<WorkerEvent> events;
  bool more = true;
  holding_ = true;
  while (more && (pass == EventPass::kAll || platform::TickMilliseconds() - start < kEventPassMs)) {
    events.clear();
    more = channel->TakeEvents(events, kEventsPerTake);
    for (const WorkerEvent& event : events) DispatchWorkerMessage(event.message, event.payload);
  }
  holding_ = false;
  ScheduleHeld();
  if (more) ResumeWorkerEvents();
}

void MainWindow::ResumeWorkerEvents() {
  // Posted messages come before input and painting. The log is painted now;
  // with input waiting, the next pass comes with a timer, which comes after it.
  const bool inputWaiting = HIWORD(GetQueueStatus(QS_INPUT)) != 0;
  if (inputWaiting && SetTimer(window, kWorkerEventsTimer, USER_TIMER_MINIMUM, nullptr) != 0) return;
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  if (!PostMessageW(window, WM_WORKER_EVENTS, 0, 0)) SetTimer(window, kWorkerEventsTimer, USER_TIMER_MINIMUM, nullptr);
}

bool MainWindow::OnWorkerEventsTimer(UINT_PTR timer) {
  if (timer != kWorkerEventsTimer) return false;
  KillTimer(window, kWorkerEventsTimer);
  OnWorkerEvents(EventPass::kTimed);
  return true;
}

void MainWindow::DispatchWorkerMessage(UINT message, LPARAM payload) {
  if (payload == 0) return;
  switch (message) {
    case WM_VERIFY_FILE_START: {
      const std::unique_ptr<FileStartInfo> start(reinterpret_cast<FileStartInfo*>(payload));
      OnVerifyFileStart(start->index, start->total, std::move(start->path));
      break;
    }
    case WM_VERIFY_FILE_RESULT: {
      const std::unique_ptr<verify::FileResult> result(reinterpret_cast<verify::FileResult*>(payload));
      OnVerifyFileResult(*result);
      break;
    }
    case WM_REPAIR_COPY_START: {
      const std::unique_ptr<FileStartInfo> start(reinterpret_cast<FileStartInfo*>(payload));
      OnRepairCopyStart(start->index);
      break;
    }
    case WM_REPAIR_RESULT: {
      const std::unique_ptr<RepairReport> report(reinterpret_cast<RepairReport*>(payload));
      OnRepairResult(*report);
      break;
    }
    case WM_MAKE_FILE_START:  // the maker's start changes nothing on the display
      delete reinterpret_cast<FileStartInfo*>(payload);
      break;
    case WM_VERIFY_FILE_PROGRESS: {
      const ByteProgress progress = *std::unique_ptr<ByteProgress>(reinterpret_cast<ByteProgress*>(payload));
      OnVerifyFileProgress(progress.done, progress.total);
      break;
    }
    case WM_REPAIR_DOWNLOAD_PROGRESS: {
      const DownloadProgress progress =
          *std::unique_ptr<DownloadProgress>(reinterpret_cast<DownloadProgress*>(payload));
      OnRepairDownloadProgress(progress);
      break;
    }
    default: break;
  }
}

void MainWindow::OnVerifyFileStart(std::int32_t index, std::int32_t total, std::u16string path) {
  if (total < 1) {
    SetFileProgress(0);
    return;
  }
  SetProgress(0, Permille(static_cast<std::uint64_t>(std::max(index, 0)), static_cast<std::uint64_t>(total)));
  SetStatusText(1, text::Ascii(std::to_string(index) + " / " + std::to_string(total)));
  currentIndex = index;
  currentTotal = total;
  if (index < 0 || index >= total) return;
  currentFileName = std::move(path);
  SetLabelText(FileStartLabel(index + 1, total, currentFileName));
  SetStatusText(0, Text(place::kVerifyFileStatus) + u" " + currentFileName);
}

void MainWindow::OnVerifyFileProgress(std::uint64_t bytesDone, std::uint64_t bytesTotal) {
  if (bytesTotal == 0) return;
  SetFileProgress(Permille(bytesDone, bytesTotal));
  if (progressLabel != nullptr) {
    SetLabelText(FileProgressLabel(currentIndex + 1, currentTotal, currentFileName, bytesDone, bytesTotal));
  }
  SetStatusText(1, ByteCountText(bytesDone, bytesTotal));
}

void MainWindow::OnVerifyFileResult(const verify::FileResult& result) {
  summary.Count(result);
  ++(result.contentRead ? quickRead : quickTrusted);
  CollectRunResult(result);
  const std::vector<std::u16string> lines =
      verify::FileResultLines(result, Text(place::kBrokenLine), Text(place::kNotFoundLine));
  if (!result.IsOk() || appIni.showOkFiles) {
    for (const std::u16string& line : lines) AppendLog(line);
  }
  std::u16string block;
  for (const std::u16string& line : lines) {
    if (!block.empty()) block += u"\r\n";
    block += line;
  }
  resultRecords.push_back({.text = std::move(block),
                           .isInfo = false,
                           .isOk = result.IsOk(),
                           .isBroken = result.IsBroken(),
                           .isNotFound = result.IsNotFound()});
}

void MainWindow::FinishWorker() {
  ShowHeld();
  // A done message sent by the worker's fallback arrives while the worker
  // still waits inside its send: waiting for it here would never end.
  ReleaseWorker(InSendMessage() ? 0 : kFinishedWorkerWaitMs);
  isRunning = false;
  SetRunMenuState(false);
}

std::u16string MainWindow::EndWorkerRun(std::int32_t code) {
  std::u16string failure = code == kDoneFailed && workerChannel ? workerChannel->Failure() : u"";
  FinishWorker();
  SetLabelText(u"");
  collectingRunResults = false;
  return failure;
}

void MainWindow::OnVerifyDone(std::int32_t code) {
  if (isClosing) return;
  const std::u16string failure = EndWorkerRun(code);
  ShowRunEnd(code, failure, true);
}

void MainWindow::ShowRunEnd(std::int32_t code, const std::u16string& failure, bool keepResults) {
  const std::uint64_t elapsed = platform::TickMilliseconds() - runStartTick;
  for (const std::u16string& line : RunFooterLines(Text(place::kVerifyDoneLog), FormatTimestamp(CurrentLocalTime()), elapsed)) AddInfoLine(line);
  if (code == kDoneFailed) {
    // What was shown stays; the run counts for nothing and says why it ended.
    runReport.reset();
    AddInfoLine(std::u16string(kRunFailedLog) + failure);
    SetStatusText(0, u"Error");
    SetTitleSuffix(u" - ERROR");
    SetBarsColour(kBarRed);
    ShowErrorBox(std::u16string(kRunFailedLog) + failure);
    return;
  }
  if (code < 0) {
    runResults.Clear();  // a cancelled run counts for nothing
    runReport.reset();
    SetProgress(0, 0);
    AddInfoLine(Text(place::kCancelLog));
    SetStatusText(0, Text(place::kCancelStatus));
    SetTitleSuffix(u" - Canceled");
    return;
  }
  if (keepResults) KeepRunResults(elapsed);
  SetProgress(1000, 1000);
  const std::u16string summaryLine = verify::SummaryLine(summary, appIni.showOkFiles);
  AddInfoLine(summaryLine);
  if (quickRun) AddInfoLine(quick::QuickCountLine(quickTrusted, quickRead));
  AddInfoLine(u"");
  if (code == 0) {
    AddInfoLine(Text(place::kNoBrokenLog));
    SetStatusText(0, Text(place::kNoBrokenStatus));
    SetTitleSuffix(u" - OK");
    return;
  }
  AddInfoLine(text::Ascii(std::to_string(code)) + Text(place::kBrokenCountLog));
  AddInfoLine(Text(place::kFileBrokenLog));
  SetStatusText(0, Text(place::kFileBrokenStatus));
  SetTitleSuffix(u" - ERROR");
  SetBarsColour(kBarRed);
  ShowMessageBox(window, Text(place::kFileBrokenLog) + u"\r\n\r\n" + summaryLine, Text(place::kBoxCaption),
                 MB_ICONWARNING);
}

}  // namespace orvex::app
