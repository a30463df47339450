// A repair's source on a web server: a pack read with range requests (its
// header and index first, then the stored bytes of the entries that are
// needed), or a folder of loose files. Downloads go into a private scratch
// folder first; the repair then reads them there as it reads any local
// source, so every entry's own checks and every file's listed digest apply
// before anything is replaced.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pack/pack_archive.h"
#include "platform/scratch_file.h"
#include "repair/candidate.h"
#include "repair/entry_repair.h"
#include "web/downloads.h"
#include "web/fetch_plan.h"
#include "web/remote_pack.h"
#include "web/web_address.h"

namespace orvex::web {

struct WebSourceOptions {
  WebAddress address;
  HttpSettings http;           // its cancel flag also stops the waits between attempts
  RetryPolicy retry;
  unsigned connections = 4;
  bool checkWholePack = false;  // fetch every byte of a pack and check its whole-file MAC
};

// What a repair will download, told before anything of it is.
struct DownloadPlan {
  std::size_t files = 0;          // files the source has
  std::uint64_t bytes = 0;        // bytes the requests will bring
  bool wholeOnly = false;         // a pack whose server ignores ranges: read once from its start
  std::uint64_t packSize = 0;     // of a pack
  bool wholePackMacSkipped = false;  // a version 3 pack whose whole-file MAC is left to its entries
};

class WebSource {
 public:
  // A stop of the whole run: the server refused access, changed the pack,
  // or could not be trusted. `Fatal()` tells it after Prepare, Plan or Download.
  [[nodiscard]] bool Fatal() const noexcept { return fatal_; }

  // Makes the scratch folder and, for a pack, fetches its header and index
  // into the mirror (MirrorPath) for the caller to open. False with `reason`.
  [[nodiscard]] bool Prepare(const WebSourceOptions& options, std::string& reason);
  [[nodiscard]] bool IsPack() const noexcept { return !options_.address.folder; }
  [[nodiscard]] const std::u16string& MirrorPath() const noexcept { return mirrorPath_; }
  [[nodiscard]] const std::string& Host() const noexcept { return options_.address.host; }
  // The pack opened on MirrorPath by the caller (with kLeaveToEntries).
  void UsePack(pack::PackArchive* archive) noexcept { archive_ = archive; }

  // The plan for the files at `paths` (the list's spelling), said before any
  // is downloaded. A folder's files are asked for their sizes (HEAD). False
  // with `reason` when the run must stop.
  [[nodiscard]] bool Plan(std::span<const std::u16string> paths, DownloadPlan& plan, std::string& reason);

  // Downloads what Plan found; `progress` gets the bytes received so far and
  // the requests ended of how many, about every 100 ms. False with `reason` when the run must stop (Fatal),
  // or when the cancel flag was set. A file that could not be fetched is
  // told by FailureFor.
  using DownloadProgress = std::function<void(std::uint64_t received, std::size_t ended, std::size_t requests)>;
  [[nodiscard]] bool Download(const DownloadProgress& progress, std::string& reason);
  // Whether Plan found the file at `path` to download.
  [[nodiscard]] bool Planned(const std::u16string& path) const;

  // Where the repair reads the downloaded files; in a dry run, where nothing
  // was downloaded, a folder with nothing in it.
  [[nodiscard]] repair::RepairSource Source(bool dryRun) const;
  // A repair's result told in this source's terms: why its file could not
  // be downloaded ("the server has no such file (404)"); in a dry run, where
  // nothing was downloaded, that it would be repaired when Plan found it.
  void Explain(repair::RepairResult& result, bool dryRun) const;
  // Why the file at `path` could not be fetched ("the server has no such
  // file (404)"); null when nothing went wrong for it.
  [[nodiscard]] const FetchResult* FailureFor(const std::u16string& path) const;

 private:
  struct PlannedFile {
    std::u16string key;     // the path in lookup form
    std::u16string path;    // the list's spelling
    std::string address;    // a folder's file
    std::uint64_t offset = 0, size = 0;  // a pack entry's stored bytes
  };
  [[nodiscard]] std::u16string KeyOf(const std::u16string& path) const;
  // A pack's plan needs nothing more than its index: it cannot fail.
  void PlanPack(std::span<const std::u16string> paths, DownloadPlan& plan);
  [[nodiscard]] bool PlanFolder(std::span<const std::u16string> paths, DownloadPlan& plan, std::string& reason);
  [[nodiscard]] std::vector<DownloadJob> PackJobs();
  [[nodiscard]] bool FolderJobs(std::vector<DownloadJob>& jobs, std::deque<platform::ScratchFile>& files,
                                std::string& reason);
  void NoteFailures(const std::vector<DownloadJob>& jobs);
  [[nodiscard]] bool StopFor(const FetchResult& result, std::string& reason);
  [[nodiscard]] DownloadSettings Settings(std::function<void(std::uint64_t, std::size_t)> progress) const;

  WebSourceOptions options_;
  platform::ScratchFolder scratch_;
  std::u16string mirrorPath_;
  RemotePack remote_;
  pack::PackArchive* archive_ = nullptr;
  std::vector<PlannedFile> planned_;
  std::vector<ByteSpan> spans_;  // a pack's, joined
  bool wholeOnly_ = false;
  std::unordered_map<std::u16string, FetchResult> failures_;  // by lookup form
  std::unordered_set<std::u16string> plannedKeys_;
  bool fatal_ = false;
};

}  // namespace orvex::web
