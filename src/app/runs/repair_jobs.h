// What a repair's workers share with the window: the job of the run that puts
// files back, and a web source's state across the steps before it (opening,
// the first check, the plan), each step on a worker of its own.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/runs/worker_channel.h"
#include "pack/pack_archive.h"
#include "repair/entry_repair.h"
#include "repair/held_results.h"
#include "verify/hash_list.h"
#include "verify/ordered_run.h"
#include "web/web_source.h"

namespace orvex::app {

struct WebRepair;

inline constexpr std::u16string_view kRepairModeLog = u"Repair mode: broken and missing files put back from a source.";
inline constexpr std::u16string_view kOpeningStatus = u"Opening the pack...";

// The worker's own copies, and the pack it reads, so that a worker still
// copying when the window has gone never touches the window's state.
struct RepairJob {
  std::shared_ptr<WorkerChannel> channel;
  verify::HashList list;
  std::u16string baseFolder;
  std::unique_ptr<pack::PackArchive> pack;
  repair::RepairSource source;
  unsigned threads = 1;
  // A web source: its planned files are downloaded first (DownloadWebFiles),
  // then the repair takes the first check's results instead of reading the
  // files again, and tells a failed download as the reason.
  std::shared_ptr<WebRepair> web;
  verify::EntryGate gate;
  std::function<void(repair::RepairResult&)> explain;
};

// A repair from the configured web address, from its opening to its end.
// The window and the step's worker hold it; the steps run one at a time, and
// the window reads what a step found only once its message has come.
struct WebRepair {
  enum class Step { kPrepare, kOpenPack, kPlan };
  Step step = Step::kPrepare;
  std::u16string address;  // as configured
  std::u16string host;
  web::WebSourceOptions options;
  std::shared_ptr<const verify::HashList> list;
  std::u16string baseFolder;
  unsigned threads = 1;
  std::u16string password;  // an encrypted pack's, wiped once used
  web::WebSource source;
  std::unique_ptr<pack::PackArchive> pack;  // closed before the source's scratch folder goes
  repair::HeldResults held;                  // the first check's results
  std::vector<std::u16string> paths;         // the files that need repair
  web::DownloadPlan plan;

  WebRepair() = default;
  WebRepair(const WebRepair&) = delete;
  WebRepair& operator=(const WebRepair&) = delete;
  ~WebRepair();
};

// The repair run's worker; its argument a RepairJob, which it owns.
DWORD WINAPI RepairThreadProc(void* parameter);

// On the repair's worker: downloads what the plan found, then points the job
// at the downloaded files. False once the run's end has been told (a cancel,
// a failure) or the window is closing.
[[nodiscard]] bool DownloadWebFiles(RepairJob& job);

}  // namespace orvex::app
