// Tools > Repair broken files from the web source that RepairSource names: on
// workers, one step at a time, the source is opened (a pack's header and
// index fetched), an encrypted pack opened with the password asked for on the
// window's thread, the hashed list checked once and the download planned;
// the window asks about the plan before a byte of the files is fetched; then
// the repair's worker downloads and puts the files back from the downloaded
// bytes, taking the first check's results. The window's thread never waits
// for the network. All steps share the run's channel, whose cancel flag
// stops the requests too.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "app/main_window.h"
#include "app/runs/list_worker.h"
#include "app/runs/pack_password.h"
#include "app/runs/repair_dialogs.h"
#include "app/runs/repair_jobs.h"
#include "app/runs/run_text.h"
#include "app/runs/worker_guard.h"
#include "app/frame/window_messages.h"
#include "config/text_table.h"
#include "pack/pack_format.h"
#include "text/utf.h"
#include "web/fetch_plan.h"
#include "web/web_address.h"

namespace orvex::app {

WebRepair::~WebRepair() { WipeSecret(password); }

namespace {

namespace place = config::text_place;

constexpr std::u16string_view kSourceNotOpened = u"the source cannot be opened: ";
constexpr std::u16string_view kCheckingStatus = u"Checking the files...";
// A step's worker has ended, or is about to: the done message was its last act.
constexpr DWORD kEndedStepWaitMs = 5000;

std::u16string ConnectingStatus(const std::u16string& host) { return u"Connecting to " + host + u"..."; }
std::u16string DownloadingStatus(const std::u16string& host) { return u"Downloading from " + host + u"..."; }

// "3 files" or "1 file", as the console's plan line counts them.
std::u16string FileCountText(std::size_t files) {
  return text::Ascii(std::to_string(files) + (files == 1 ? " file" : " files"));
}

// How a step ended: its work done, a failure for the window to tell, or an
// end the step has told itself (a cancelled check posts the run's done message).
enum class StepEnd { kDone, kFailed, kTold };

// A step's work on the worker; `failure` says why it failed.
using StepWork = StepEnd (*)(WorkerChannel& channel, WebRepair& web, std::u16string& failure);

StepEnd PrepareSource(WorkerChannel&, WebRepair& web, std::u16string& failure) {
  std::string reason;
  if (web.source.Prepare(web.options, reason)) return StepEnd::kDone;
  failure = std::u16string(kSourceNotOpened) + text::Utf8ToUtf16(reason);
  return StepEnd::kFailed;
}

StepEnd OpenWebPack(WorkerChannel&, WebRepair& web, std::u16string& failure) {
  // Only the header and index are at hand: each entry's own checks and the
  // list's digests stand in for the whole-file check.
  web.pack = std::make_unique<pack::PackArchive>();
  if (OpenPackAndWipePassword(*web.pack, web.source.MirrorPath(), web.password,
                              pack::PackArchive::WholeFileCheck::kLeaveToEntries)) {
    web.source.UsePack(web.pack.get());
    return StepEnd::kDone;
  }
  failure = std::u16string(kSourceNotOpened) + u"wrong password, or the pack is damaged";
  return StepEnd::kFailed;
}

// The first check: every result held, its files' starts and bytes shown;
// then the plan for the files that need repair.
StepEnd CheckAndPlan(WorkerChannel& channel, WebRepair& web, std::u16string& failure) {
  std::size_t index = 0;
  const std::optional<std::int32_t> checked = RunListInOrder(
      channel, {WM_VERIFY_FILE_START, WM_REPAIR_DONE, true}, *web.list, web.baseFolder, web.threads,
      [&](verify::FileResult&& result, bool& failed) {
        failed = !result.IsOk();
        web.held.Add(index++, std::move(result));
        return !channel.Closing();
      });
  if (!checked) return StepEnd::kTold;
  web.paths = web.held.PathsToRepair();
  if (web.paths.empty()) return StepEnd::kDone;
  std::string reason;
  if (web.source.Plan(web.paths, web.plan, reason)) return StepEnd::kDone;
  failure = text::Utf8ToUtf16(reason);
  return StepEnd::kFailed;
}

struct WebStepJob {
  std::shared_ptr<WorkerChannel> channel;
  std::shared_ptr<WebRepair> web;
  StepWork work = nullptr;
};

DWORD WINAPI WebStepThreadProc(void* parameter) {
  const std::unique_ptr<WebStepJob> job(static_cast<WebStepJob*>(parameter));
  WorkerChannel& channel = *job->channel;
  RunGuarded(channel, WM_REPAIR_WEB_STEP, [&] {
    std::u16string failure;
    const StepEnd end = job->work(channel, *job->web, failure);
    if (end == StepEnd::kTold || channel.Closing()) return;
    // A request stopped by Cancel fails too: the cancel is what it says.
    if (channel.CancelRequested()) {
      channel.PostDone(WM_REPAIR_WEB_STEP, static_cast<WPARAM>(kDoneCancelled));
    } else if (end == StepEnd::kFailed) {
      channel.SetFailure(std::move(failure));
      channel.PostDone(WM_REPAIR_WEB_STEP, static_cast<WPARAM>(kDoneFailed));
    } else {
      channel.PostDone(WM_REPAIR_WEB_STEP, static_cast<WPARAM>(kWebStepDone));
    }
  });
  return 0;
}

StepWork WorkOf(WebRepair::Step step) {
  switch (step) {
    case WebRepair::Step::kPrepare: return PrepareSource;
    case WebRepair::Step::kOpenPack: return OpenWebPack;
    case WebRepair::Step::kPlan: return CheckAndPlan;
  }
  return PrepareSource;
}

}  // namespace

bool DownloadWebFiles(RepairJob& job) {
  WorkerChannel& channel = *job.channel;
  WebRepair& web = *job.web;
  if (web.plan.files > 0) {
    const std::uint64_t planned = web.plan.bytes;
    std::string reason;
    const bool downloaded = web.source.Download(
        [&channel, planned](std::uint64_t received, std::size_t ended, std::size_t requests) {
          channel.PostIfRoom(WM_REPAIR_DOWNLOAD_PROGRESS, DownloadProgress {received, planned, ended, requests});
        },
        reason);
    if (!downloaded) {
      if (channel.Closing()) return false;
      if (!channel.CancelRequested()) channel.SetFailure(text::Utf8ToUtf16(reason));
      channel.PostDone(WM_REPAIR_DONE, static_cast<WPARAM>(channel.CancelRequested() ? kDoneCancelled : kDoneFailed));
      return false;
    }
  }
  job.source = web.source.Source(false);
  job.gate = [&web](const verify::HashListEntry& entry, std::size_t index, const verify::EntryRead&) {
    return web.held.Replay(entry, index);
  };
  job.explain = [&web](repair::RepairResult& result) { web.source.Explain(result, false); };
  return true;
}

std::u16string MainWindow::WebSourceButtonText() const {
  web::WebAddress address;
  std::string reason;
  if (userConfig.repairSource.empty() || !web::ParseWebAddress(userConfig.repairSource, address, reason)) return {};
  const std::u16string host[] = {text::Utf8ToUtf16(address.host)};
  return config::FillPlaceholders(Text(place::kRepairDownloadButton), host);
}

void MainWindow::StartWebRepair() {
  auto web = std::make_shared<WebRepair>();
  std::string reason;
  if (!web::ParseWebAddress(userConfig.repairSource, web->options.address, reason)) return;
  web->address = userConfig.repairSource;
  web->host = text::Utf8ToUtf16(web->options.address.host);
  std::u16string listPath;
  if (!BeginListRun(listPath)) return;
  collectingRunResults = false;
  repairCounts = {};
  WriteRunHeader(std::u16string(kRepairModeLog), u"[Source] " + web->address, listPath);
  web->list = hashList;
  web->baseFolder = baseFolder;
  web->threads = HashThreadCount();
  EnterRunningState(ConnectingStatus(web->host));
  if (!workerChannel) {
    LeaveFailedStart();
    return;
  }
  web->options.http.cancel = &workerChannel->CancelFlag();
  webRepair = std::move(web);
  StartWebStep();
}

void MainWindow::StartWebStep() {
  workerThread = StartThread(WebStepThreadProc,
                             std::make_unique<WebStepJob>(WebStepJob {workerChannel, webRepair, WorkOf(webRepair->step)}),
                             kWorkerStackSize);
  if (!workerThread) {
    webRepair.reset();
    LeaveFailedStart();
  }
}

void MainWindow::OnRepairWebStep(std::int32_t code) {
  if (isClosing || !webRepair || !workerChannel) return;
  if (code != kWebStepDone) {
    OnRepairDone(code);
    return;
  }
  // A done message sent by the worker's fallback arrives while the worker
  // still waits inside its send.
  if (workerThread && !InSendMessage()) (void)WaitForWorker(workerThread.get(), kEndedStepWaitMs);
  workerThread.reset();
  if (workerChannel->CancelRequested()) {
    OnRepairDone(kDoneCancelled);
    return;
  }
  switch (webRepair->step) {
    case WebRepair::Step::kPrepare: AfterWebPrepare(); break;
    case WebRepair::Step::kOpenPack:
      webRepair->step = WebRepair::Step::kPlan;
      SetStatusText(0, kCheckingStatus);
      StartWebStep();
      break;
    case WebRepair::Step::kPlan: AfterWebPlan(); break;
  }
}

void MainWindow::EndRepairFailed(std::u16string reason) {
  workerChannel->SetFailure(std::move(reason));
  OnRepairDone(kDoneFailed);
}

void MainWindow::AfterWebPrepare() {
  WebRepair& web = *webRepair;
  web.step = WebRepair::Step::kPlan;
  if (web.source.IsPack()) {
    switch (pack::InspectPackFile(web.source.MirrorPath())) {
      case pack::PackFileKind::kPlain: web.step = WebRepair::Step::kOpenPack; break;
      case pack::PackFileKind::kEncrypted:
        if (!AskPackPassword(window, web.address, web.password)) {
          if (!isClosing) OnRepairDone(kDoneCancelled);
          return;
        }
        if (isClosing) return;
        web.step = WebRepair::Step::kOpenPack;
        break;
      case pack::PackFileKind::kNotAPack:
      case pack::PackFileKind::kTruncated:
      case pack::PackFileKind::kUnreadable:
        EndRepairFailed(std::u16string(kSourceNotOpened) + u"it is not a pack archive");
        return;
    }
  }
  SetTitleSuffix(u" - " + std::u16string(web.step == WebRepair::Step::kOpenPack ? kOpeningStatus : kCheckingStatus));
  SetStatusText(0, web.step == WebRepair::Step::kOpenPack ? kOpeningStatus : kCheckingStatus);
  StartWebStep();
}

void MainWindow::AfterWebPlan() {
  WebRepair& web = *webRepair;
  if (!web.paths.empty()) {
    const std::u16string values[] = {FileCountText(web.plan.files), text::Ascii(web::SizeText(web.plan.bytes)),
                                     web.host, text::Ascii(std::to_string(web.plan.files))};
    const std::u16string plan = config::FillPlaceholders(Text(place::kRepairDownloadPlan), values);
    AddInfoLine(plan);
    AddInfoLine(u"");
    // Nothing to download needs no answer: the repair tells why each file stays.
    if (web.plan.files > 0) {
      const int answer = AskYesNo(plan);
      if (isClosing) return;
      if (answer != IDYES) {
        OnRepairDone(kDoneCancelled);
        return;
      }
    }
  }
  SetTitleSuffix(u" - " + DownloadingStatus(web.host));
  SetStatusText(0, DownloadingStatus(web.host));
  auto job = std::make_unique<RepairJob>();
  job->list = *hashList;
  job->baseFolder = baseFolder;
  job->threads = HashThreadCount();
  job->web = webRepair;
  StartRepairWorker(std::move(job));
}

void MainWindow::OnRepairDownloadProgress(const DownloadProgress& progress) {
  SetProgress(Permille(progress.ended, progress.requests), Permille(progress.received, progress.planned));
  SetStatusText(1, text::Ascii(std::to_string(progress.ended) + " / " + std::to_string(progress.requests)));
  if (webRepair) {
    SetLabelText(DownloadingStatus(webRepair->host) + u" " + text::Ascii(web::SizeText(progress.received)) +
                 u" / " + text::Ascii(web::SizeText(progress.planned)));
  }
}

}  // namespace orvex::app
