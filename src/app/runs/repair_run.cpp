// Tools > Repair broken files: the source asked for on the window's thread, a
// chosen pack opened on a worker (its key derivation and whole-file check take
// seconds), then a worker that checks every entry of the hashed list in list order and
// puts each broken or missing one back from the source, reporting to the
// window only through WorkerChannel. The run ends as a verify run of the list
// does, with the files as they are afterwards.
#include <windows.h>

#include <atomic>
#include <memory>

#include "app/runs/list_worker.h"
#include "app/main_window.h"
#include "app/runs/pack_password.h"
#include "app/runs/repair_dialogs.h"
#include "app/runs/run_text.h"
#include "app/frame/window_messages.h"
#include "app/runs/worker_guard.h"
#include "pack/pack_archive.h"
#include "pack/pack_format.h"
#include "platform/file.h"
#include "repair/entry_repair.h"
#include "text/path_text.h"

namespace orvex::app {

// The worker's own copies, and the pack it reads, so that a worker still
// copying when the window has gone never touches the window's state.
struct RepairJob {
  std::shared_ptr<WorkerChannel> channel;
  verify::HashList list;
  std::u16string baseFolder;
  std::unique_ptr<pack::PackArchive> pack;
  repair::RepairSource source;
  unsigned threads = 1;
};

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
constexpr std::u16string_view kOpeningStatus = u"Opening the pack...";
constexpr std::u16string_view kRepairModeLog = u"Repair mode: broken and missing files put back from a source.";
constexpr std::u16string_view kSourceNotOpened = u"The source cannot be opened: ";

// The verified result of entry `index`; a failed one is put back first. Posts
// the report; false when the window is closing.
bool RepairAndReport(WorkerChannel& channel, repair::EntryRepairer& repairer, std::int32_t index, std::int32_t total,
                     verify::FileResult&& verified, const verify::ProgressCallback& onCopied, bool& failed) {
  auto report = std::make_unique<RepairReport>();
  report->after = std::move(verified);
  // A file put back for an earlier entry counts as repaired for this one too.
  if (!report->after.IsOk() || repairer.WroteFileOf(static_cast<std::size_t>(index))) {
    if (!channel.PostReliably(WM_REPAIR_COPY_START, std::make_unique<FileStartInfo>(FileStartInfo {index, total}))) {
      return false;
    }
    const std::u16string path = report->after.relativePath;
    channel.SetWriting(true);
    repair::RepairResult result = repairer.Repair(static_cast<std::size_t>(index), std::move(report->after), onCopied);
    channel.SetWriting(false);
    report->lines = repair::RepairLines(path, result);
    report->repaired = result.Repaired();
    report->after = std::move(result.after);
  }
  failed = !report->after.IsOk();
  return channel.PostReliably(WM_REPAIR_RESULT, std::move(report));
}

void RunRepair(const RepairJob& job) {
  WorkerChannel& channel = *job.channel;
  const auto total = static_cast<std::int32_t>(job.list.entries.size());
  std::atomic<bool> stop {false};
  repair::EntryRepairer repairer(job.list, job.baseFolder, job.source, false);
  repairer.SetCancelFlag(&stop);
  // A copy stops part-way for a cancel or the window's close; its target then
  // stays as it was.
  const verify::ProgressCallback onCopied = [&](std::uint64_t done, std::uint64_t size) {
    if (channel.CancelRequested() || channel.Closing()) stop = true;
    channel.PostIfRoom(WM_VERIFY_FILE_PROGRESS, ByteProgress {done, size});
  };
  std::int32_t index = 0;
  RunListWorker(channel, WM_REPAIR_DONE, job.list, job.baseFolder, job.threads,
                [&](verify::FileResult&& verified, bool& failed) {
                  return RepairAndReport(channel, repairer, index++, total, std::move(verified), onCopied, failed);
                });
}

DWORD WINAPI RepairThreadProc(void* parameter) {
  const std::unique_ptr<RepairJob> job(static_cast<RepairJob*>(parameter));
  RunGuarded(*job->channel, WM_REPAIR_DONE, [&job] { RunRepair(*job); });
  return 0;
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

void MainWindow::StartRepair() {
  if (isRunning) return;
  const std::optional<RepairSourceChoice> choice = AskRepairSource(window, baseFolder, Text(place::kBoxCaption));
  if (!choice) return;
  if (choice->isFolder) {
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
  if (workerChannel) {
    job->channel = workerChannel;
    workerThread = StartThread(RepairThreadProc, std::move(job), kWorkerStackSize);
  }
  if (!workerThread) LeaveFailedStart();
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
  if (code != kDoneFailed) {
    AddInfoLine(u"");
    AddInfoLine(repair::RepairSummaryLine(repairCounts, false));
  }
  ShowRunEnd(code, failure, false);
}

}  // namespace orvex::app
