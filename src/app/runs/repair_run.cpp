// Tools > Repair broken files: the source asked for on the window's thread, a
// chosen pack opened on a worker (its key derivation and whole-file check take
// seconds), then a worker that checks every entry of the hashed list in list order and
// puts each broken or missing one back from the source, reporting to the
// window only through WorkerChannel. The run ends as a verify run of the list
// does, with the files as they are afterwards. A web source's steps before
// that worker are in web_repair_run.cpp; its worker downloads first.
#include <windows.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "app/runs/list_worker.h"
#include "app/main_window.h"
#include "app/runs/pack_password.h"
#include "app/runs/repair_dialogs.h"
#include "app/runs/repair_jobs.h"
#include "app/runs/run_text.h"
#include "app/frame/window_messages.h"
#include "app/runs/worker_guard.h"
#include "pack/pack_archive.h"
#include "pack/pack_format.h"
#include "platform/file.h"
#include "repair/entry_repair.h"
#include "text/path_text.h"

namespace orvex::app {

// A pack being opened, shared by the window and the worker that opens it;
// the window takes the pack once the worker's message has come.
struct PackOpening {
  std::u16string path;
  std::u16string password;  // wiped once used, and at the latest here
  std::unique_ptr<pack::PackArchive> pack;
  PackOpening() = default;
  PackOpening(const PackOpening&) = delete;
  PackOpening& operator=(const PackOpening&) = delete;
  ~PackOpening() { WipeSecret(password); }
};

namespace {

namespace place = config::text_place;

constexpr std::u16string_view kRepairStatus = u"Repairing...";
constexpr std::u16string_view kSourceNotOpened = u"The source cannot be opened: ";
// Shown by Windows at a logoff or shutdown while a repair runs: short, as the user reads it in passing.
constexpr wchar_t kRepairShutdownReason[] = L"A repair is putting files back.";

// The repair's results posted to the window in list order, each file's once
// its batch is on disk, and the files still broken or missing counted.
class ResultPoster {
 public:
  ResultPoster(WorkerChannel& channel, std::size_t entries, std::function<void(repair::RepairResult&)> explain)
      : channel_(channel), started_(entries, 0), explain_(std::move(explain)) {}

  // A copy begins (on the copying thread): the window tells which file.
  void CopyStarted(std::size_t index, std::int32_t total) {
    started_[index] = 1;
    gone_ = gone_ || !channel_.PostReliably(WM_REPAIR_COPY_START, std::make_unique<FileStartInfo>(
                                                                      FileStartInfo {static_cast<std::int32_t>(index), total}));
  }

  void Post(std::size_t index, repair::RepairResult&& result, bool attempted) {
    // A copy that a cancel stopped before it began is no file of the run.
    if (gone_ || (result.outcome == repair::RepairOutcome::kCancelled && started_[index] == 0)) return;
    auto report = std::make_unique<RepairReport>();
    if (attempted) {
      if (explain_) explain_(result);
      report->lines = repair::RepairLines(result.after.relativePath, result);
      report->repaired = result.Repaired();
    }
    report->after = std::move(result.after);
    if (!report->after.IsOk()) ++failures_;
    gone_ = !channel_.PostReliably(WM_REPAIR_RESULT, std::move(report));
  }

  // The window is closing: nothing more is posted.
  [[nodiscard]] bool Gone() const noexcept { return gone_ || channel_.Closing(); }
  [[nodiscard]] std::int32_t Failures() const noexcept { return failures_; }

 private:
  WorkerChannel& channel_;
  std::vector<char> started_;  // per entry: its copy began (each set by the one thread copying it)
  std::function<void(repair::RepairResult&)> explain_;
  std::atomic<bool> gone_ {false};
  std::int32_t failures_ = 0;
};

// The verify run hands each result to the repairer, which writes the broken
// and missing files in batches, as `orvex repair` does, and hands the results
// back in list order.
void RunRepair(const RepairJob& job) {
  WorkerChannel& channel = *job.channel;
  const auto total = static_cast<std::int32_t>(job.list.entries.size());
  // From the first copy's temporary file to the last, closing waits for the
  // worker to take them away.
  channel.SetWriting(true);
  {
    std::atomic<bool> stop {false};
    ResultPoster poster(channel, job.list.entries.size(), job.explain);
    repair::EntryRepairer repairer(job.list, job.baseFolder, job.source, false);
    repairer.SetCancelFlag(&stop);
    repairer.SetCopyStarted([&](std::size_t index) { poster.CopyStarted(index, total); });
    // A copy stops part-way for a cancel or the window's close; its batch's
    // targets then stay as they were.
    const verify::ProgressCallback onCopied = [&](std::uint64_t done, std::uint64_t size) {
      if (channel.CancelRequested() || channel.Closing()) stop = true;
      channel.PostIfRoom(WM_VERIFY_FILE_PROGRESS, ByteProgress {done, size});
    };
    const repair::EntryRepairer::ResultSink post = [&](std::size_t index, repair::RepairResult&& result,
                                                       bool attempted) {
      poster.Post(index, std::move(result), attempted);
    };
    std::size_t index = 0;
    const std::optional<std::int32_t> verified = RunListInOrder(
        channel, {WM_VERIFY_FILE_START, WM_REPAIR_DONE, true}, job.list, job.baseFolder, job.threads,
        [&](verify::FileResult&& result, bool&) {
          repairer.Add(index++, std::move(result), post, onCopied);
          // A cancel ends the run after this file: what was written is told first.
          if (channel.CancelRequested()) {
            stop = true;
            repairer.Finish(post, onCopied);
          }
          return !poster.Gone();
        },
        job.gate);
    if (verified) {
      repairer.Finish(post, onCopied);
      if (!poster.Gone()) {
        channel.PostDone(WM_REPAIR_DONE, static_cast<WPARAM>(channel.CancelRequested() ? kDoneCancelled
                                                                                        : poster.Failures()));
      }
    }
  }
  channel.SetWriting(false);
}

bool SameFile(const std::u16string& first, const std::u16string& second) {
  platform::FileIdentity a, b;
  return platform::GetFileIdentity(first, a) && platform::GetFileIdentity(second, b) && a == b;
}

enum class Asked { kReady, kCancelled, kFailed };

// Gets the chosen pack ready to be opened: it must look like a pack, and an
// encrypted one needs its password. `ownPack` and `ownPassword` are the
// program's pack and its password from Orvex.dat; any other encrypted pack's
// password is asked for.
Asked AskForPack(HWND owner, const std::u16string& ownPack, const std::u16string& ownPassword, PackOpening& opening,
                 std::u16string& reason) {
  switch (pack::InspectPackFile(opening.path)) {
    case pack::PackFileKind::kUnreadable: reason = u"the file cannot be read"; return Asked::kFailed;
    case pack::PackFileKind::kNotAPack: reason = u"it is not a pack archive"; return Asked::kFailed;
    case pack::PackFileKind::kTruncated: reason = u"its header is incomplete"; return Asked::kFailed;
    case pack::PackFileKind::kPlain: return Asked::kReady;
    case pack::PackFileKind::kEncrypted: break;
  }
  if (SameFile(opening.path, ownPack)) {
    opening.password = ownPassword;
    return Asked::kReady;
  }
  return AskPackPassword(owner, opening.path, opening.password) ? Asked::kReady : Asked::kCancelled;
}

struct PackOpenJob {
  std::shared_ptr<WorkerChannel> channel;
  std::shared_ptr<PackOpening> opening;
};

DWORD WINAPI PackOpenThreadProc(void* parameter) {
  const std::unique_ptr<PackOpenJob> job(static_cast<PackOpenJob*>(parameter));
  RunGuarded(*job->channel, WM_REPAIR_PACK_OPENED, [&job] {
    PackOpening& opening = *job->opening;
    opening.pack = std::make_unique<pack::PackArchive>();
    const bool opened = OpenPackAndWipePassword(*opening.pack, opening.path, opening.password);
    job->channel->PostDone(WM_REPAIR_PACK_OPENED, static_cast<WPARAM>(opened ? kPackOpened : kPackNotOpened));
  });
  return 0;
}

void ShowSourceNotOpened(MainWindow& window, const std::u16string& reason, const std::u16string& path) {
  window.ShowErrorBox(std::u16string(kSourceNotOpened) + reason + u"\r\n\r\n" + path);
}

}  // namespace

DWORD WINAPI RepairThreadProc(void* parameter) {
  const std::unique_ptr<RepairJob> job(static_cast<RepairJob*>(parameter));
  RunGuarded(*job->channel, WM_REPAIR_DONE, [&job] {
    if (job->web && !DownloadWebFiles(*job)) return;
    RunRepair(*job);
  });
  return 0;
}

void MainWindow::StartRepair() {
  if (isRunning) return;
  const std::optional<RepairSourceChoice> choice =
      AskRepairSource(window, baseFolder, Text(place::kBoxCaption), WebSourceButtonText());
  if (!choice) return;
  if (choice->kind == RepairSourceKind::kWeb) {
    if (!isRunning) StartWebRepair();
    return;
  }
  if (choice->kind == RepairSourceKind::kFolder) {
    if (isRunning) return;  // a run started from a queued command while a dialog was up
    auto job = std::make_unique<RepairJob>();
    job->source.folder = choice->path;
    text::DropTrailingSeparators(job->source.folder);
    StartRepairRun(std::move(job), choice->path);
    return;
  }
  auto opening = std::make_shared<PackOpening>();
  opening->path = choice->path;
  const std::u16string ownPack = text::JoinToFolder(baseFolder, appIni.folderName + u".qpk");
  std::u16string reason;
  switch (AskForPack(window, ownPack, appIni.password, *opening, reason)) {
    case Asked::kReady: break;
    case Asked::kCancelled: return;
    case Asked::kFailed: ShowSourceNotOpened(*this, reason, choice->path); return;
  }
  if (isRunning) return;

  // The window answers while the pack opens; Cancel drops it once opened.
  EnterRunningState(kOpeningStatus);
  if (workerChannel) {
    packOpening = opening;
    workerThread = StartThread(PackOpenThreadProc, std::make_unique<PackOpenJob>(PackOpenJob {workerChannel, opening}),
                               kWorkerStackSize);
  }
  if (!workerThread) {
    packOpening.reset();
    LeaveFailedStart();
  }
}

void MainWindow::OnRepairPackOpened(std::int32_t code) {
  if (isClosing) return;
  const bool cancelled = workerChannel && workerChannel->CancelRequested();
  const std::u16string failure = code == kDoneFailed && workerChannel ? workerChannel->Failure() : u"";
  FinishWorker();
  const std::shared_ptr<PackOpening> opening = std::move(packOpening);
  if (cancelled || opening == nullptr) {
    SetTitleSuffix(u" - Canceled");
    SetStatusText(0, Text(place::kCancelStatus));
    return;
  }
  SetTitleSuffix(u"");
  SetStatusText(0, u"");
  if (code != kPackOpened) {
    ShowSourceNotOpened(*this, code == kDoneFailed ? failure : u"wrong password, or the pack is damaged",
                        opening->path);
    return;
  }
  auto job = std::make_unique<RepairJob>();
  job->pack = std::move(opening->pack);
  job->source.pack = job->pack.get();
  StartRepairRun(std::move(job), opening->path);
}

void MainWindow::StartRepairRun(std::unique_ptr<RepairJob> job, const std::u16string& sourcePath) {
  std::u16string listPath;
  if (!BeginListRun(listPath)) return;
  collectingRunResults = false;
  repairCounts = {};
  WriteRunHeader(std::u16string(kRepairModeLog), u"[Source] " + sourcePath, listPath);
  job->list = *hashList;
  job->baseFolder = baseFolder;
  job->threads = HashThreadCount();

  EnterRunningState(kRepairStatus);
  StartRepairWorker(std::move(job));
}

void MainWindow::StartRepairWorker(std::unique_ptr<RepairJob> job) {
  if (workerChannel) {
    job->channel = workerChannel;
    workerThread = StartThread(RepairThreadProc, std::move(job), kWorkerStackSize);
  }
  if (!workerThread) {
    LeaveFailedStart();
    return;
  }
  shutdownBlock.Hold(window, kRepairShutdownReason);
}

void MainWindow::OnRepairCopyStart(std::int32_t index) {
  SetFileProgress(0);
  if (index < 0 || static_cast<std::size_t>(index) >= hashList->entries.size()) return;
  const std::u16string& path = hashList->entries[static_cast<std::size_t>(index)].relativePath;
  SetStatusText(0, std::u16string(kRepairStatus) + u" " + path);
}

void MainWindow::OnRepairResult(const RepairReport& report) {
  summary.Count(report.after);
  if (report.lines.empty()) return;
  report.repaired ? ++repairCounts.repaired : ++repairCounts.notRepaired;
  std::u16string block;
  for (const std::u16string& line : report.lines) {
    AppendLog(line);
    if (!block.empty()) block += u"\r\n";
    block += line;
  }
  resultRecords.push_back({.text = std::move(block),
                           .isInfo = false,
                           .isOk = report.after.IsOk(),
                           .isBroken = report.after.IsBroken(),
                           .isNotFound = report.after.IsNotFound()});
}

void MainWindow::OnRepairDone(std::int32_t code) {
  if (isClosing) return;
  const std::u16string failure = EndWorkerRun(code);
  // A web source's downloads go with it.
  webRepair.reset();
  if (code != kDoneFailed) {
    AddInfoLine(u"");
    AddInfoLine(repair::RepairSummaryLine(repairCounts, false));
  }
  ShowRunEnd(code, failure, false);
}

}  // namespace orvex::app
