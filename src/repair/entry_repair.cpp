// Entries' repairs in batches: path checks and the temporary files made on
// the calling thread, the source's copies hashed while they stream into them
// (on several threads where allowed), the batch flushed to disk together,
// then each target replaced, then the results handed on in list order.
#include "repair/entry_repair.h"

#include <algorithm>
#include <mutex>

#include "crypto/sha256.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/work_spread.h"
#include "repair/test_seam.h"
#include "text/path_text.h"
#include "verify/hex.h"

namespace orvex::repair {
namespace {

void (*beforeWrite)() = nullptr;

// A batch ends at this many files (fewer where the process may hold few
// descriptors): enough for the flushes to overlap, few enough that the
// temporary files and the handles held stay modest. Each
// file's bytes start for the disk as soon as it is written, so a batch's
// size in bytes does not pile up in memory.
constexpr std::size_t kBatchFiles = 128;

// Results not handed on yet (waiting behind a batch or a folder's flush,
// about 1 KB each) that make the pending batch and the waiting folders'
// flushes be done at once: enough that a list going round many folders
// flushes each folder a few times at most, few enough that a long list is
// never kept whole.
constexpr std::size_t kMostWaiting = 4096;

constexpr std::uint32_t kNoFolder = FolderEntries::kNoFolder;

std::u16string JoinedParts(std::span<const std::u16string> parts) {
  std::u16string path;
  for (const std::u16string& part : parts) path += (path.empty() ? u"" : u"\\") + part;
  return path;
}

// A write that could not begin or end: a link met on the way is the path
// leading out, anything else a write that failed for the reason given.
void WriteFailed(const platform::AtomicFileWriter& writer, RepairResult& result) {
  if (writer.Obstacle() == platform::WriteObstacle::kLink) {
    result.outcome = RepairOutcome::kLeavesFolder;
    return;
  }
  result.outcome = RepairOutcome::kCannotWrite;
  result.reason = platform::WriteFailureText(writer.Obstacle(), writer.FailureCode());
}

}  // namespace

void test_seam::SetBeforeWrite(void (*hook)()) { beforeWrite = hook; }

struct EntryRepairer::Job {
  std::size_t index = 0;
  RepairResult result;  // `after` holds the verify result until the job has ended
  bool attempted = false;
  bool ended = false;    // `result` is final
  bool copying = false;  // the copy is made in the pending batch
  bool committed = false;
  std::uint32_t folder = kNoFolder;      // a real run's number of the entry's folder
  platform::FolderFlushes::Ticket ticket;  // a committed write's: its folder's flush
  bool awaitsFlush = false;                // committed, and its folder not flushed since
  WritePlace place;
  std::u16string key;           // the place in comparison form
  std::u16string relativePath;  // one spelling for the source, the checks and the write
  std::unique_ptr<platform::AtomicFileWriter> writer;  // a real run's
  Copied copied = Copied::kCancelled;
  std::string readFailure;
  std::uint64_t size = 0;  // bytes copied
};

// What one copying thread reads and hashes with.
class EntryRepairer::Copier {
 public:
  Candidate candidate;
  crypto::Sha256Stream hash;
};

EntryRepairer::EntryRepairer(std::uint64_t readSize, FolderEntries folders, std::u16string baseFolder,
                             const RepairSource& source, bool dryRun)
    : readSize_(readSize), folders_(std::move(folders)), baseFolder_(std::move(baseFolder)), source_(source),
      dryRun_(dryRun), places_(baseFolder_), batchFiles_(platform::WritesAtOnce(kBatchFiles)) {
  if (dryRun_) return;
  entriesLeft_ = folders_.PerFolder();
  unflushed_.resize(entriesLeft_.size());
}

EntryRepairer::EntryRepairer(const verify::HashList& list, std::u16string baseFolder, const RepairSource& source,
                             bool dryRun)
    : EntryRepairer(list.readSize, FolderEntries(list), std::move(baseFolder), source, dryRun) {}

EntryRepairer::~EntryRepairer() {
  // A run ended by an exception: its temporary files go, then the folders made for them.
  queue_.clear();
  held_.RemoveEmptyMadeFolders();
}

bool EntryRepairer::WroteFile(const std::u16string& target) const {
  platform::FileIdentity identity;
  return !written_.Empty() && platform::GetFileIdentity(target, identity) && written_.Contains(identity);
}

bool EntryRepairer::WroteFileOf(const std::u16string& relativePath) const {
  if (written_.Empty()) return false;
  const std::vector<std::u16string> parts = NormalizedParts(relativePath);
  return !parts.empty() && WroteFile(text::JoinToFolder(baseFolder_, JoinedParts(parts)));
}

bool EntryRepairer::WroteOrWritesFileOf(const std::u16string& relativePath, const ResultSink& sink,
                                        const verify::ProgressCallback& progress) {
  if (copies_ != 0) {
    const std::vector<std::u16string> parts = NormalizedParts(relativePath);
    WritePlace place;
    if (!parts.empty() && places_.Find(parts, place) &&
        pending_.contains(platform::NameComparisonKey(JoinedParts(place.parts)))) {
      RunBatch(sink, progress);
    }
  }
  return WroteFileOf(relativePath);
}

void EntryRepairer::Add(std::size_t index, verify::FileResult verified, const ResultSink& sink,
                        const verify::ProgressCallback& progress) {
  // A file put back for an earlier entry counts as repaired for every entry
  // that names it, however the verify run and the writes interleave. A file
  // left unread is not known to be broken: it is left as it is.
  const bool attempt =
      (!verified.IsOk() && !verified.leftUnread) || WroteOrWritesFileOf(verified.relativePath, sink, progress);
  Queue(index, std::move(verified), attempt, sink, progress);
}

void EntryRepairer::Finish(const ResultSink& sink, const verify::ProgressCallback& progress) {
  RunBatch(sink, progress);
  FlushWaiting();
  HandOn(sink);
}

void EntryRepairer::FlushWaiting() {
  flushes_.FlushAll(pool_, threads_);
  for (auto& tickets : unflushed_) tickets.clear();
  completed_.clear();
}

void EntryRepairer::Unblock(const ResultSink& sink, const verify::ProgressCallback& progress) {
  if (queue_.size() < kMostWaiting) return;
  RunBatch(sink, progress);
  if (queue_.size() < kMostWaiting) return;
  FlushWaiting();
  HandOn(sink);
}

RepairResult EntryRepairer::Repair(std::size_t index, verify::FileResult verified,
                                   const verify::ProgressCallback& progress) {
  RepairResult out;
  out.after = verified;
  const ResultSink keep = [&out](std::size_t, RepairResult&& result, bool) { out = std::move(result); };
  Queue(index, std::move(verified), true, keep, progress);
  Finish(keep, progress);
  return out;
}

void EntryRepairer::Queue(std::size_t index, verify::FileResult verified, bool attempt, const ResultSink& sink,
                          const verify::ProgressCallback& progress) {
  const std::uint32_t folder = entriesLeft_.empty() ? kNoFolder : folders_.FolderOf(verified.relativePath);
  CountEntry(folder);
  Job& job = queue_.emplace_back();
  job.index = index;
  job.folder = folder;
  job.result.after = std::move(verified);
  job.attempted = attempt;
  job.ended = !attempt || index >= folders_.Entries();
  if (!job.ended) {
    // One spelling of the way for the source, the checks and the write, so
    // "new\.\f" and "x\..\f" are written, and taken back, as "new\f" and "f".
    const std::vector<std::u16string> parts = NormalizedParts(job.result.after.relativePath);
    if (parts.empty() || !places_.Find(parts, job.place)) {
      job.result.outcome = RepairOutcome::kLeavesFolder;
      job.ended = true;
    } else if (platform::IsShortNameOfAnother(text::JoinToFolder(baseFolder_, JoinedParts(parts)))) {
      // The system would take the name for that other file and replace it.
      job.result.outcome = RepairOutcome::kCannotWrite;
      job.result.reason = "the name is another file's short name";
      job.ended = true;
    } else {
      job.relativePath = JoinedParts(parts);
      job.key = platform::NameComparisonKey(JoinedParts(job.place.parts));
      // A file the pending batch writes is written before it is looked at again.
      if (pending_.contains(job.key)) RunBatch(sink, progress);
      Prepare(job);
    }
  }
  HandOn(sink);
  if (copies_ >= batchFiles_) RunBatch(sink, progress);
  Unblock(sink, progress);
}

void EntryRepairer::Prepare(Job& job) {
  RepairResult& result = job.result;
  const std::u16string target = text::JoinToFolder(baseFolder_, job.relativePath);
  if (WroteFile(target)) {
    verify::HashListEntry entry {result.after.relativePath, result.after.expectedDigest};
    result.after = verify::VerifyEntry(std::move(entry), readSize_, baseFolder_, hasher_, nullptr);
    result.outcome = result.after.IsOk() ? RepairOutcome::kRepaired : RepairOutcome::kOtherEntryWrote;
    job.ended = true;
    return;
  }
  std::uint32_t mode = 0;
  if (!Candidate::Exists(source_, job.relativePath, mode)) {
    result.outcome = RepairOutcome::kNoSource;
    job.ended = true;
    return;
  }
  // What the write would meet comes first, in a dry run as in a real run.
  job.writer = std::make_unique<platform::AtomicFileWriter>();
  if (mode != 0) job.writer->SetNewFileMode(mode);
  if (!dryRun_ && beforeWrite != nullptr) beforeWrite();
  const bool ready = dryRun_ ? job.writer->CheckBelow(job.place.folder, job.place.parts, &held_)
                             : job.writer->BeginBelow(job.place.folder, job.place.parts, held_);
  if (!ready) {
    WriteFailed(*job.writer, result);
    job.writer.reset();
    job.ended = true;
    return;
  }
  if (dryRun_) job.writer.reset();
  job.copying = true;
  ++copies_;
  pending_.insert(job.key);
}

void EntryRepairer::RunBatch(const ResultSink& sink, const verify::ProgressCallback& progress) {
  std::vector<Job*> jobs;
  for (Job& job : queue_) {
    if (job.copying) jobs.push_back(&job);
  }
  if (jobs.empty()) return;
  const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(threads_, jobs.size()));
  std::vector<std::unique_ptr<Copier>> idle;
  for (unsigned i = 0; i < threads; ++i) idle.push_back(std::make_unique<Copier>());
  if (threads == 1) {
    for (Job* job : jobs) Copy(*job, *idle.front(), progress);
  } else {
    // The copying threads count their bytes; the calling thread reports them.
    std::mutex lock;
    std::atomic<std::uint64_t> done {0};
    std::atomic<std::uint64_t> total {0};
    const auto work = [&](std::size_t i) {
      std::uint64_t counted = 0;
      bool sized = false;
      const verify::ProgressCallback count = [&](std::uint64_t bytes, std::uint64_t size) {
        done += bytes - counted;
        counted = bytes;
        if (!sized) total += size;
        sized = true;
      };
      std::unique_ptr<Copier> copier;
      {
        const std::lock_guard<std::mutex> held(lock);
        copier = std::move(idle.back());
        idle.pop_back();
      }
      Copy(*jobs[i], *copier, count);
      const std::lock_guard<std::mutex> held(lock);
      idle.push_back(std::move(copier));
    };
    const auto pulse = [&] {
      if (progress) progress(done.load(), std::max(done.load(), total.load()));
    };
    pool_.Spread(jobs.size(), threads, work, pulse);
  }
  if (!dryRun_) {
    // An interrupt before the replacements gives up the whole batch.
    const bool stop = cancel_ != nullptr && cancel_->load(std::memory_order_relaxed);
    std::vector<platform::AtomicFileWriter*> writers;
    std::vector<Job*> writing;
    for (Job* job : jobs) {
      if (job->copied != Copied::kMatches) continue;
      if (stop) {
        job->copied = Copied::kCancelled;
        continue;
      }
      writers.push_back(job->writer.get());
      writing.push_back(job);
    }
    // An interrupt while the batch is flushed gives it up too.
    const platform::AtomicFileWriter::Committed committed =
        platform::AtomicFileWriter::CommitTogether(writers, pool_, threads_, cancel_, &flushes_);
    for (std::size_t i = 0; i < writing.size(); ++i) {
      writing[i]->committed = committed.each[i];
      writing[i]->ticket = committed.tickets[i];
      if (committed.givenUp) writing[i]->copied = Copied::kCancelled;
    }
  }
  for (Job* job : jobs) Settle(*job);
  // The folders that no later entry goes into are flushed now; the others
  // once their last entry is taken, or when the run ends.
  for (Job* job : jobs) {
    if (!job->awaitsFlush || job->folder == kNoFolder) continue;
    std::vector<platform::FolderFlushes::Ticket>& waiting = unflushed_[job->folder];
    if (waiting.empty() && entriesLeft_[job->folder] == 0) completed_.push_back(job->folder);
    waiting.push_back(job->ticket);
  }
  std::vector<platform::FolderFlushes::Ticket> complete;
  for (const std::uint32_t folder : completed_) {
    complete.insert(complete.end(), unflushed_[folder].begin(), unflushed_[folder].end());
    unflushed_[folder].clear();
  }
  completed_.clear();
  flushes_.Flush(complete, pool_, threads_);
  held_.RemoveEmptyMadeFolders();
  copies_ = 0;
  pending_.clear();
  HandOn(sink);
}

void EntryRepairer::Copy(Job& job, Copier& copier, const verify::ProgressCallback& progress) {
  if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) {
    job.copied = Copied::kCancelled;
    return;
  }
  if (copyStarted_) copyStarted_(job.index);
  Candidate& candidate = copier.candidate;
  switch (candidate.Open(source_, job.relativePath)) {
    case Candidate::Opened::kMissing: job.copied = Copied::kNoSource; return;
    case Candidate::Opened::kUnreadable:
      job.copied = Copied::kReadFailed;
      job.readFailure = candidate.FailureReason();
      return;
    case Candidate::Opened::kOpened: break;
  }
  platform::AtomicFileWriter* const writer = job.writer.get();
  job.copied = CopyAndHash(candidate, copier.hash, writer, job.result.after.expectedDigest, job.size, progress);
  if (job.copied == Copied::kReadFailed) job.readFailure = candidate.FailureReason();
  if (job.copied == Copied::kMatches && writer != nullptr) writer->StartFlush();
  candidate.Close();
}

EntryRepairer::Copied EntryRepairer::CopyAndHash(Candidate& candidate, crypto::Sha256Stream& hash,
                                                 platform::AtomicFileWriter* writer,
                                                 const std::u16string& expectedDigest, std::uint64_t& done,
                                                 const verify::ProgressCallback& progress) const {
  if (!hash.Restart()) return Copied::kReadFailed;
  const std::uint64_t limit = readSize_;
  const std::uint64_t total = candidate.Size();
  std::uint64_t hashed = 0;
  std::uint64_t lastReport = progress ? platform::TickMilliseconds() : 0;
  done = 0;
  for (;;) {
    if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) return Copied::kCancelled;
    // Without a copy to make, nothing past the hashed prefix needs reading.
    if (writer == nullptr && limit != 0 && hashed >= limit) break;
    std::span<const std::uint8_t> chunk;
    if (!candidate.Next(chunk)) return Copied::kReadFailed;
    if (chunk.empty()) break;
    const std::uint64_t toHash = limit == 0 ? chunk.size() : std::min<std::uint64_t>(chunk.size(), limit - hashed);
    if (toHash != 0 && !hash.Update(chunk.first(static_cast<std::size_t>(toHash)))) return Copied::kReadFailed;
    hashed += toHash;
    if (writer != nullptr && !writer->Append(chunk)) return Copied::kWriteFailed;
    done += chunk.size();
    if (progress) {
      const std::uint64_t now = platform::TickMilliseconds();
      if (done >= total || now - lastReport >= verify::kProgressIntervalMs) {
        progress(done, total);
        lastReport = now;
      }
    }
  }
  crypto::Sha256Digest digest {};
  if (!hash.Finish(digest)) return Copied::kReadFailed;
  return verify::LowerHex(digest) == expectedDigest ? Copied::kMatches : Copied::kDiffers;
}

void EntryRepairer::Settle(Job& job) {
  RepairResult& result = job.result;
  switch (job.copied) {
    case Copied::kMatches:
      if (dryRun_) {
        result.outcome = RepairOutcome::kWouldRepair;
      } else if (job.committed) {
        // The bytes hashed are the bytes written, and they were on disk before
        // the target was replaced: reading them back would read the same
        // bytes from the system's cache, not from the disk.
        std::u16string digest = result.after.expectedDigest;
        result.after = {.relativePath = std::move(result.after.relativePath),
                        .exists = true,
                        .match = true,
                        .expectedDigest = digest,
                        .actualDigest = std::move(digest),
                        .readThrough = true,
                        .size = job.size};
        result.outcome = RepairOutcome::kRepaired;
        platform::FileIdentity identity;
        if (platform::GetFileIdentity(text::JoinToFolder(baseFolder_, job.relativePath), identity)) {
          written_.Add(identity);
        }
      } else {
        WriteFailed(*job.writer, result);
      }
      break;
    case Copied::kDiffers: result.outcome = RepairOutcome::kSourceDiffers; break;
    case Copied::kNoSource: result.outcome = RepairOutcome::kNoSource; break;
    case Copied::kReadFailed:
      result.outcome = RepairOutcome::kSourceUnreadable;
      result.reason = job.readFailure;
      break;
    case Copied::kWriteFailed: WriteFailed(*job.writer, result); break;
    case Copied::kCancelled: result.outcome = RepairOutcome::kCancelled; break;
  }
  job.writer.reset();
  job.copying = false;
  // A repaired file is told once its folder's entry of it is on disk.
  job.awaitsFlush = job.committed && !flushes_.Done(job.ticket);
  job.ended = !job.awaitsFlush;
}

void EntryRepairer::CountEntry(std::uint32_t folder) {
  if (folder == kNoFolder) return;
  // Its last entry may still be written in the pending batch: the folder is
  // flushed after that batch, its writes of every batch at once.
  if (entriesLeft_[folder] != 0 && --entriesLeft_[folder] == 0 && !unflushed_[folder].empty()) {
    completed_.push_back(folder);
  }
}

void EntryRepairer::HandOn(const ResultSink& sink) {
  while (!queue_.empty()) {
    Job& front = queue_.front();
    if (front.awaitsFlush && flushes_.Done(front.ticket)) front.ended = true;
    if (!front.ended) break;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    sink(job.index, std::move(job.result), job.attempted);
  }
}

}  // namespace orvex::repair
