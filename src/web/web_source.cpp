// Planning and downloading a web source's files into the scratch folder.
#include "web/web_source.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_set>

#include "pack/pack_format.h"
#include "platform/folder.h"
#include "platform/system_error.h"
#include "text/device_names.h"
#include "text/path_text.h"

namespace orvex::web {
namespace {

constexpr std::u16string_view kMirrorName = u"pack.qpk";

// A path that stays below the scratch folder whatever the platform: relative,
// no drive or stream (":"), no empty, "." or ".." part, no device name.
bool StaysBelow(const std::u16string& path) {
  return !path.empty() && path.find(u':') == std::u16string::npos && !text::IsAbsolutePath(path) &&
         !text::NamesWindowsDevice(path) && !text::HasPartWindowsTrims(path);
}

// Makes "a/b" and "a\b" one key for a folder's files. Upper and lower case stay distinct.
std::u16string WithBackslashes(std::u16string path) {
  std::replace(path.begin(), path.end(), u'/', u'\\');
  return path;
}

}  // namespace

// Returns false in every case, so that callers can return its result directly. Any end but a
// cancellation is fatal, including Open's kDone with a reason. The kChanged wording speaks of a
// pack because only pack paths bring that end here.
bool WebSource::StopFor(const FetchResult& result, std::string& reason) {
  fatal_ = result.end != FetchEnd::kCancelled;
  if (result.end == FetchEnd::kChanged) reason = "the pack on the server changed during the repair";
  else reason = result.reason;
  return false;
}

DownloadSettings WebSource::Settings(std::function<void(std::uint64_t, std::size_t)> progress) const {
  return {options_.http, options_.retry, options_.connections, std::move(progress)};
}

bool WebSource::Prepare(const WebSourceOptions& options, std::string& reason) {
  options_ = options;
  // One flag stops both the requests and the waits between them; whatever the caller set in
  // retry.cancel is replaced.
  options_.retry.cancel = options_.http.cancel;
  if (!scratch_.Create(u"orvex-download-")) {
    fatal_ = true;
    reason = "cannot make a folder for the downloads: " + platform::SystemErrorText(platform::LastSystemError());
    return false;
  }
  // A folder source needs no request yet: its files are first asked for in PlanFolder.
  if (!IsPack()) return true;
  const std::unique_ptr<HttpClient> client = MakeHttpClient(options_.http, reason);
  if (!client) return fatal_ = true, false;
  mirrorPath_ = text::JoinToFolder(scratch_.Path(), kMirrorName);
  FetchResult result;
  if (remote_.Open(*client, options_.address.text, mirrorPath_, options_.retry, result)) return true;
  return StopFor(result, reason);
}

// Planned, FailureFor and both planners look paths up through this form, so a key made any other
// way could miss its file.
std::u16string WebSource::KeyOf(const std::u16string& path) const {
  return IsPack() ? pack::NormalizeEntryPath(path) : WithBackslashes(path);
}

// Starts by dropping the results of an earlier plan, so failures noted later belong to this one.
// For a pack, UsePack must come first: without an archive no entry is found and none is planned.
bool WebSource::Plan(std::span<const std::u16string> paths, DownloadPlan& plan, std::string& reason) {
  plan = DownloadPlan {};
  planned_.clear();
  plannedKeys_.clear();
  failures_.clear();
  if (!IsPack()) return PlanFolder(paths, plan, reason);
  PlanPack(paths, plan);
  return true;
}

void WebSource::PlanPack(std::span<const std::u16string> paths, DownloadPlan& plan) {
  std::vector<StoredBytes> needed;
  std::unordered_set<std::u16string> seen;
  for (const std::u16string& path : paths) {
    pack::PackEntry entry;
    std::u16string key = KeyOf(path);
    // A repeated path is counted once. A path the pack lacks is left out without noting a failure.
    if (!seen.insert(key).second || archive_ == nullptr || !archive_->FindEntry(path, entry)) continue;
    planned_.push_back({std::move(key), path, {}, entry.dataOffset, entry.storedSize});
    needed.push_back({entry.dataOffset, entry.storedSize});
  }
  plan.files = planned_.size();
  for (const PlannedFile& file : planned_) plannedKeys_.insert(file.key);
  plan.packSize = remote_.Size();
  const std::uint16_t flags = archive_ != nullptr ? pack::EffectiveFlags(archive_->Version(), archive_->Flags()) : 0;
  const bool hasWholeFileMac = archive_ != nullptr && archive_->Version() == 3 && (flags & pack::kFlagFileMac) != 0;
  plan.wholePackMacSkipped = hasWholeFileMac && !options_.checkWholePack;
  // The header and index are in the mirror already, so a whole check fetches only what follows:
  // with 1000 head bytes in a pack of 5000, the span 1000..4999.
  if (options_.checkWholePack && remote_.Size() > remote_.HeadBytes()) {
    spans_ = {{remote_.HeadBytes(), remote_.Size() - 1}};
  } else {
    spans_ = JoinSpans(std::move(needed));
  }
  wholeOnly_ = !remote_.Version().rangesServed;
  plan.wholeOnly = wholeOnly_;
  // A server that ignores ranges sends everything from byte 0 up to the last needed one. For spans
  // 1000..1999 and 5000..5999 that is 6000 bytes, not 2000. This relies on the last span in the
  // list also ending last.
  plan.bytes = wholeOnly_ ? (spans_.empty() ? 0 : *spans_.back().last + 1) : SpanBytes(spans_);
}

// Asks for the headers of all files in one batch. jobs[i] and asked[i] are the same file, so both
// lists must grow together.
bool WebSource::PlanFolder(std::span<const std::u16string> paths, DownloadPlan& plan, std::string& reason) {
  std::vector<DownloadJob> jobs;
  std::vector<PlannedFile> asked;
  std::unordered_set<std::u16string> seen;
  for (const std::u16string& path : paths) {
    PlannedFile file {KeyOf(path), path, {}};
    // The key is recorded last, after the path has passed the other tests. FileAddress fills
    // file.address on the way.
    if (!StaysBelow(path) || !FileAddress(options_.address, path, file.address) || !seen.insert(file.key).second) {
      continue;
    }
    DownloadJob job;
    job.address = file.address;
    job.headOnly = true;
    jobs.push_back(std::move(job));
    asked.push_back(std::move(file));
  }
  if (!jobs.empty() && !RunDownloads(jobs, Settings({}), reason)) return fatal_ = true, false;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const FetchResult& result = jobs[i].result;
    switch (result.end) {
      case FetchEnd::kDone:
        // A file whose size the server does not tell is still planned, but adds nothing to the
        // plan's bytes.
        asked[i].size = jobs[i].version.size.value_or(0);
        plan.bytes += asked[i].size;
        planned_.push_back(std::move(asked[i]));
        break;
      case FetchEnd::kNotFound:
      case FetchEnd::kFailed:
      // These concern one file, so the others go on; a refused access or a fatal end below stops
      // the whole run.
      case FetchEnd::kChanged: failures_[asked[i].key] = result; break;
      case FetchEnd::kDenied:
      case FetchEnd::kFatal: return StopFor(result, reason);
      case FetchEnd::kCancelled: break;
    }
  }
  // Cancelled requests were merely skipped above, so planned_ may be incomplete. The run stops
  // here without being marked fatal.
  if (options_.http.cancel != nullptr && options_.http.cancel->load()) {
    reason = "cancelled";
    return false;
  }
  plan.files = planned_.size();
  for (const PlannedFile& file : planned_) plannedKeys_.insert(file.key);
  return true;
}

// All jobs write into the one mirror. Each carries the version seen when the header was fetched,
// so bytes of a pack replaced since then are not mixed in.
std::vector<DownloadJob> WebSource::PackJobs() {
  std::vector<DownloadJob> jobs;
  const auto job = [this](ByteSpan span) {
    DownloadJob one;
    one.address = remote_.Address();
    one.span = span;
    one.file = &remote_.Mirror();
    one.version = remote_.Version();
    one.changeStopsRun = true;
    return one;
  };
  if (spans_.empty()) return jobs;
  if (wholeOnly_) {
    // One pass from the start, keeping only the needed parts.
    jobs.push_back(job({0, spans_.back().last}));
    jobs.back().keep = spans_;
    return jobs;
  }
  for (const ByteSpan& span : spans_) jobs.push_back(job(span));
  return jobs;
}

// The jobs hold pointers into `files`. A deque leaves its elements in place when it grows at the
// end; a vector would move them and leave those pointers dangling. Jobs follow the order of
// planned_, which NoteFailures counts on.
bool WebSource::FolderJobs(std::vector<DownloadJob>& jobs, std::deque<platform::ScratchFile>& files,
                           std::string& reason) {
  for (const PlannedFile& file : planned_) {
    const std::u16string target = text::JoinToFolder(scratch_.Path(), file.path);
    files.emplace_back();
    const std::u16string parent = text::ParentFolder(target);
    // The path passed StaysBelow during planning, so the folders made here lie below the scratch
    // folder.
    if ((parent != scratch_.Path() && !platform::CreateFolders(parent)) || !files.back().Create(target, file.size)) {
      fatal_ = true;
      reason = "cannot keep the downloaded bytes: " + platform::SystemErrorText(platform::LastSystemError());
      return false;
    }
    DownloadJob job;
    job.address = file.address;
    job.file = &files.back();
    jobs.push_back(std::move(job));
  }
  return true;
}

// For a folder, job i is planned file i. A pack's joined span can serve several entries, so there
// the failure is matched by byte ranges.
void WebSource::NoteFailures(const std::vector<DownloadJob>& jobs) {
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const FetchResult& result = jobs[i].result;
    if (result.end == FetchEnd::kDone || result.end == FetchEnd::kCancelled) continue;
    if (!IsPack()) {
      failures_[planned_[i].key] = result;
      continue;
    }
    // Every entry whose stored bytes the failed span was to bring.
    const ByteSpan& span = jobs[i].span;
    for (const PlannedFile& file : planned_) {
      // An entry at 2000 with 500 bytes overlaps the span 1000..2999, since 2000 <= 2999 and 2500
      // > 1000. Every pack span has a `last`, so it is read without a test. With a single pass
      // over the whole pack, its failure counts for every entry.
      const bool inside = file.offset <= *span.last && file.offset + file.size > span.first;
      if (inside || wholeOnly_) failures_[file.key] = result;
    }
  }
}

bool WebSource::Download(const DownloadProgress& progress, std::string& reason) {
  // Must outlive RunDownloads, as a folder's jobs write through pointers to these files.
  std::deque<platform::ScratchFile> files;
  std::vector<DownloadJob> jobs;
  if (IsPack()) jobs = PackJobs();
  else if (!FolderJobs(jobs, files, reason)) return false;
  const std::size_t requests = jobs.size();
  const auto tell = [&progress, requests](std::uint64_t received, std::size_t ended) {
    if (progress) progress(received, ended, requests);
  };
  if (!jobs.empty() && !RunDownloads(jobs, Settings(tell), reason)) return fatal_ = true, false;
  // Ends that stop the run are sought before failures are noted per file. A changed file in a
  // folder is only that file's failure, while a changed pack makes all its spans useless.
  for (const DownloadJob& job : jobs) {
    const FetchEnd end = job.result.end;
    if (end == FetchEnd::kDenied || end == FetchEnd::kFatal || (end == FetchEnd::kChanged && IsPack())) {
      return StopFor(job.result, reason);
    }
  }
  if (options_.http.cancel != nullptr && options_.http.cancel->load()) {
    reason = "cancelled";
    return false;
  }
  NoteFailures(jobs);
  // Comes after the downloads because the archive reads the mirror, which they fill.
  if (IsPack() && options_.checkWholePack && archive_ != nullptr && !archive_->CheckWholeFile()) {
    fatal_ = true;
    reason = "the pack on the server is damaged: its whole-file check failed";
    return false;
  }
  return true;
}

// The pack is handed on as the caller's pointer from UsePack, so the archive must live as long as
// the returned source is used.
repair::RepairSource WebSource::Source(bool dryRun) const {
  repair::RepairSource source;
  if (dryRun) source.folder = text::JoinToFolder(scratch_.Path(), u"nothing-downloaded");
  else if (IsPack()) source.pack = archive_;
  else source.folder = scratch_.Path();
  return source;
}

bool WebSource::Planned(const std::u16string& path) const { return plannedKeys_.contains(KeyOf(path)); }

void WebSource::Explain(repair::RepairResult& result, bool dryRun) const {
  using repair::RepairOutcome;
  const std::u16string& path = result.after.relativePath;
  const FetchResult* failure = FailureFor(path);
  if (failure == nullptr) {
    // A dry run reads from a folder without files, so a planned file comes back as kNoSource;
    // having been found by Plan, it is told as repairable.
    if (dryRun && result.outcome == RepairOutcome::kNoSource && Planned(path)) {
      result.outcome = RepairOutcome::kWouldRepair;
    }
    return;
  }
  // Only outcomes that blame the source are reworded; any other result stands even when a download
  // failed. A 404 stays kNoSource, and other failures become kSourceUnreadable.
  if (result.outcome != RepairOutcome::kNoSource && result.outcome != RepairOutcome::kSourceUnreadable) return;
  result.outcome = failure->end == FetchEnd::kNotFound ? RepairOutcome::kNoSource : RepairOutcome::kSourceUnreadable;
  result.reason = failure->reason;
}

// The pointer leads into failures_, so it holds only until the next Plan clears the map.
const FetchResult* WebSource::FailureFor(const std::u16string& path) const {
  const auto found = failures_.find(KeyOf(path));
  return found == failures_.end() ? nullptr : &found->second;
}

}  // namespace orvex::web
