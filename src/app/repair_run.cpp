// Tools > Repair broken files: the source asked for on the window's thread,
// then a worker that checks every entry of the hashed list in list order and
// puts each broken or missing one back from the source, reporting to the
// window only through WorkerChannel. The run ends as a verify run of the list
// does, with the files as they are afterwards.
#include <windows.h>

#include <atomic>
#include <memory>

#include "app/list_worker.h"
#include "app/main_window.h"
#include "app/repair_dialogs.h"
#include "app/run_text.h"
#include "app/window_messages.h"
#include "app/worker_guard.h"
#include "pack/pack_archive.h"
#include "pack/pack_format.h"
#include "platform/file.h"
#include "repair/entry_repair.h"
#include "text/path_text.h"

namespace orvex::app {
namespace {

namespace place = config::text_place;

constexpr std::u16string_view kRepairStatus = u"Repairing...";
constexpr std::u16string_view kRepairModeLog = u"Repair mode: broken and missing files put back from a source.";
constexpr std::u16string_view kSourceNotOpened = u"The source cannot be opened: ";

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

// The verified result of entry `index`; a failed one is put back first. Posts
// the report; false when the window is closing.
bool RepairAndReport(WorkerChannel& channel, repair::EntryRepairer& repairer, std::int32_t index, std::int32_t total,
                     verify::FileResult&& verified, const verify::ProgressCallback& onCopied, bool& failed) {
  auto report = std::make_unique<RepairReport>();
  report->after = std::move(verified);
  if (!report->after.IsOk()) {
    if (!channel.PostReliably(WM_REPAIR_COPY_START, std::make_unique<FileStartInfo>(FileStartInfo {index, total}))) {
      return false;
    }
    const std::u16string path = report->after.relativePath;
    repair::RepairResult result = repairer.Repair(static_cast<std::size_t>(index), std::move(report->after), onCopied);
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

enum class Opened { kOpened, kCancelled, kFailed };

// Opens the chosen pack into the job; `ownPack` and `ownPassword` are the
// program's pack and its password from Orvex.dat. Any other encrypted pack's
// password is asked for.
Opened OpenPack(HWND owner, const std::u16string& path, const std::u16string& ownPack,
                const std::u16string& ownPassword, RepairJob& job, std::u16string& reason) {
  std::u16string password;
  switch (pack::InspectPackFile(path)) {
    case pack::PackFileKind::kUnreadable: reason = u"the file cannot be read"; return Opened::kFailed;
    case pack::PackFileKind::kNotAPack: reason = u"it is not a pack archive"; return Opened::kFailed;
    case pack::PackFileKind::kTruncated: reason = u"its header is incomplete"; return Opened::kFailed;
    case pack::PackFileKind::kPlain: break;
    case pack::PackFileKind::kEncrypted:
      if (SameFile(path, ownPack)) {
        password = ownPassword;
      } else {
        std::optional<std::u16string> typed = AskPackPassword(owner, path);
        if (!typed) return Opened::kCancelled;
        password = std::move(*typed);
      }
      break;
  }
  job.pack = std::make_unique<pack::PackArchive>();
  if (!job.pack->Open(path, password)) {
    reason = u"wrong password, or the pack is damaged";
    return Opened::kFailed;
  }
  job.source.pack = job.pack.get();
  return Opened::kOpened;
}

}  // namespace

void MainWindow::StartRepair() {
  if (isRunning) return;
  const std::optional<RepairSourceChoice> choice = AskRepairSource(window, baseFolder, Text(place::kBoxCaption));
  if (!choice) return;
  auto job = std::make_unique<RepairJob>();
  if (choice->isFolder) {
    job->source.folder = choice->path;
    text::DropTrailingSeparators(job->source.folder);
  } else {
    const std::u16string ownPack = text::JoinToFolder(baseFolder, appIni.folderName + u".qpk");
    std::u16string reason;
    switch (OpenPack(window, choice->path, ownPack, appIni.password, *job, reason)) {
      case Opened::kOpened: break;
      case Opened::kCancelled: return;
      case Opened::kFailed:
        ShowErrorBox(std::u16string(kSourceNotOpened) + reason + u"\r\n\r\n" + choice->path);
        return;
    }
  }
  if (isRunning) return;  // a run started from a queued command while a dialog was up

  std::u16string listPath;
  if (!BeginListRun(listPath)) return;
  collectingRunResults = false;
  repairCounts = {};
  WriteRunHeader(std::u16string(kRepairModeLog), u"[Source] " + choice->path, listPath);
  job->list = hashList;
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
  if (index < 0 || static_cast<std::size_t>(index) >= hashList.entries.size()) return;
  const std::u16string& path = hashList.entries[static_cast<std::size_t>(index)].relativePath;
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
