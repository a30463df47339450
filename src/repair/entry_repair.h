// Repair of the listed files that a verify run found broken or missing: the
// source's copy is used only when it hashes to the listed digest, and it
// replaces the target in one step, so a target is never left half written.
// Many files are written in batches that reach the disk together.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "crypto/sha256.h"
#include "platform/file_write.h"
#include "platform/file.h"
#include "platform/work_spread.h"
#include "repair/candidate.h"
#include "repair/folder_entries.h"
#include "repair/path_check.h"
#include "repair/written_files.h"
#include "verify/entry_verify.h"
#include "verify/file_hash.h"
#include "verify/hash_list.h"

namespace orvex::repair {

enum class RepairOutcome {
  kRepaired,          // the target now holds the source's matching copy
  kWouldRepair,       // dry run: the source's copy matches; nothing was written
  kNoSource,          // the source has no such file
  kSourceDiffers,     // the source's copy does not hash to the listed digest
  kSourceUnreadable,  // the source's copy cannot be read (or decoded intact)
  kLeavesFolder,      // the path leads out of the base folder
  kCannotWrite,       // writing or replacing the target failed
  kCancelled,         // stopped before the target was touched
  kOtherEntryWrote,   // another entry naming the same file wrote it, and this entry's digest differs
};

struct RepairResult {
  RepairOutcome outcome = RepairOutcome::kNoSource;
  // The system's reason for kCannotWrite and kSourceUnreadable (may be empty);
  // for kNoSource, what the source said when it has a say (a web server's 404).
  std::string reason;
  // The entry's state afterwards: after a write, the written bytes' digest
  // (taken as they were written, and on disk before the target was
  // replaced); otherwise the verify result that was handed in.
  verify::FileResult after;

  [[nodiscard]] bool Repaired() const noexcept {
    return outcome == RepairOutcome::kRepaired || outcome == RepairOutcome::kWouldRepair;
  }
};

// Repairs entries of one list below one base folder from one source. Entries
// go in batches: the temporary copies of a batch are written (on up to
// SetThreads threads), flushed to disk together, and only then each put in
// its target's place, so a crash leaves every target old or new, whole.
// A folder is flushed once no later entry of the list goes into it (or when
// the run ends), so a list that goes round the folders costs no more flushes
// than one that goes folder by folder; a write's result is handed on once
// its folder is flushed. The entries come with their verify results: nothing
// is kept of the list but `folders`, and of the results only those not
// handed on yet (a bounded number). Not for several threads at once.
class EntryRepairer {
 public:
  // `readSize`: the list's (0: whole files); `folders`: the list's entries
  // counted by folder; `dryRun`: check the source's copies, write nothing.
  EntryRepairer(std::uint64_t readSize, FolderEntries folders, std::u16string baseFolder,
                const RepairSource& source, bool dryRun);
  // The same for a list held whole.
  EntryRepairer(const verify::HashList& list, std::u16string baseFolder, const RepairSource& source, bool dryRun);
  ~EntryRepairer();
  EntryRepairer(const EntryRepairer&) = delete;
  EntryRepairer& operator=(const EntryRepairer&) = delete;

  // Stops a copy between two chunks when set; the targets of the batch then
  // stay as they were, with no temporary file.
  void SetCancelFlag(const std::atomic<bool>* cancel) noexcept { cancel_ = cancel; }
  // Threads that copy and hash at once (1 unless set).
  void SetThreads(unsigned threads) noexcept { threads_ = threads == 0 ? 1 : threads; }
  // Called with an entry's index as its copy begins, on the thread that
  // copies it; none begins once the cancel flag is set.
  void SetCopyStarted(std::function<void(std::size_t index)> started) { copyStarted_ = std::move(started); }

  // A verify result handed on: `attempted` is false for a file that was OK
  // and is passed on as it was.
  using ResultSink = std::function<void(std::size_t index, RepairResult&& result, bool attempted)>;

  // A whole run: takes the verify results in list order (`index` the entry's;
  // the result's relativePath and expectedDigest are the entry's, as
  // VerifyEntry gives them)
  // and hands each on to `sink` in the same order, on the calling thread from
  // inside Add or Finish: an OK one as it is, a broken or missing one once
  // its repair is done. `progress` gets, on the calling thread, the bytes
  // copied so far of the file (or the batch) being copied and its size.
  void Add(std::size_t index, verify::FileResult verified, const ResultSink& sink,
           const verify::ProgressCallback& progress);
  // Writes what is left and hands on every result not handed on yet.
  void Finish(const ResultSink& sink, const verify::ProgressCallback& progress);

  // One entry repaired at once, whatever its verify result says.
  // An entry whose file was already written in this run (another entry names
  // it too) is not written again: it is hashed again, and counts as repaired
  // when it matches, so the outcome never depends on which entry came first.
  [[nodiscard]] RepairResult Repair(std::size_t index, verify::FileResult verified,
                                    const verify::ProgressCallback& progress);

 private:
  // Whether the entry of `relativePath` names a file that this repairer
  // wrote: a verify result taken after that write says OK, yet the entry
  // counts as repaired.
  [[nodiscard]] bool WroteFileOf(const std::u16string& relativePath) const;
  struct Job;
  class Copier;
  enum class Copied { kMatches, kDiffers, kNoSource, kReadFailed, kWriteFailed, kCancelled };

  void Queue(std::size_t index, verify::FileResult verified, bool attempt, const ResultSink& sink,
             const verify::ProgressCallback& progress);
  // Sets up `job`'s copy, or its final result when there is none to make.
  void Prepare(Job& job);
  void RunBatch(const ResultSink& sink, const verify::ProgressCallback& progress);
  void Copy(Job& job, Copier& copier, const verify::ProgressCallback& progress);
  // Streams the open candidate into `writer` (none in a dry run) while
  // hashing it; `done` gets the bytes copied.
  [[nodiscard]] Copied CopyAndHash(Candidate& candidate, crypto::Sha256Stream& hash,
                                   platform::AtomicFileWriter* writer, const std::u16string& expectedDigest,
                                   std::uint64_t& done, const verify::ProgressCallback& progress) const;
  void Settle(Job& job);
  // An entry of `folder` is taken: the folder waits for one entry fewer, and
  // is flushed after the next batch when it waits for none.
  void CountEntry(std::uint32_t folder);
  // Every folder with writes waiting flushed now.
  void FlushWaiting();
  void HandOn(const ResultSink& sink);
  // Keeps the results not handed on yet few: when they pile up behind a
  // pending batch or a folder's flush, those are done now.
  void Unblock(const ResultSink& sink, const verify::ProgressCallback& progress);
  // WroteFileOf, the pending batch written first when it writes that file.
  [[nodiscard]] bool WroteOrWritesFileOf(const std::u16string& relativePath, const ResultSink& sink,
                                         const verify::ProgressCallback& progress);
  [[nodiscard]] bool WroteFile(const std::u16string& target) const;

  const std::uint64_t readSize_;
  const FolderEntries folders_;
  const std::u16string baseFolder_;
  const RepairSource source_;
  const bool dryRun_;
  const std::atomic<bool>* cancel_ = nullptr;
  unsigned threads_ = 1;
  std::function<void(std::size_t)> copyStarted_;
  PlaceFinder places_;
  platform::HeldFolders held_;
  verify::FileHasher hasher_;
  std::deque<Job> queue_;                  // in list order, from the first not handed on
  std::size_t copies_ = 0;                 // jobs in `queue_` with a copy to make
  std::size_t batchFiles_;                 // a batch ends at this many copies
  std::unordered_set<std::u16string> pending_;   // the paths of those jobs, in comparison form
  WrittenFiles written_;  // the files this repairer wrote
  platform::WorkPool pool_;  // the copies' and flushes' threads, for the whole run
  platform::FolderFlushes flushes_;
  // A real run's folders, numbered as in `folders_`: for each the entries
  // not taken yet and the tickets of its writes whose flush waits; the
  // folders with writes waiting and no entry left, flushed after the next
  // batch.
  std::vector<std::uint32_t> entriesLeft_;
  std::vector<std::vector<platform::FolderFlushes::Ticket>> unflushed_;
  std::vector<std::uint32_t> completed_;
};

}  // namespace orvex::repair
