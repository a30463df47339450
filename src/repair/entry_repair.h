// Repair of one listed file that a verify run found broken or missing: the
// source's copy is used only when it hashes to the listed digest, and it
// replaces the target in one step, so a target is never left half written.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "crypto/sha256.h"
#include "platform/file_write.h"
#include "platform/file.h"
#include "repair/candidate.h"
#include "repair/path_check.h"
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
  // The system's reason for kCannotWrite and kSourceUnreadable (may be empty).
  std::string reason;
  // The entry's state afterwards: hashed again after a write, otherwise the
  // verify result that was handed in.
  verify::FileResult after;

  [[nodiscard]] bool Repaired() const noexcept {
    return outcome == RepairOutcome::kRepaired || outcome == RepairOutcome::kWouldRepair;
  }
};

// Repairs entries of one list below one base folder from one source, one at a
// time; reuses its buffers and digest state. Not for several threads at once.
class EntryRepairer {
 public:
  // `dryRun`: check the source's copies, write nothing.
  EntryRepairer(const verify::HashList& list, std::u16string baseFolder, const RepairSource& source, bool dryRun);

  // Stops a copy between two chunks when set; the target then stays as it was.
  void SetCancelFlag(const std::atomic<bool>* cancel) noexcept { cancel_ = cancel; }

  // `verified` is the entry's verify result (Broken or Not Found); `progress`
  // gets the bytes of the source's copy read so far and its size.
  // An entry whose file was already written in this run (another entry names
  // it too) is not written again: it is hashed again, and counts as repaired
  // when it matches, so the outcome never depends on which entry came first.
  [[nodiscard]] RepairResult Repair(std::size_t index, verify::FileResult verified,
                                    const verify::ProgressCallback& progress);

  // Whether entry `index` names a file that this repairer wrote: a verify
  // result taken after that write says OK, yet the entry counts as repaired.
  [[nodiscard]] bool WroteFileOf(std::size_t index) const;

 private:
  enum class Copied { kMatches, kDiffers, kReadFailed, kWriteFailed, kCancelled };
  [[nodiscard]] Copied CopyAndHash(const std::u16string& expectedDigest, const verify::ProgressCallback& progress);
  [[nodiscard]] RepairResult Write(std::size_t index, const WritePlace& place, const std::u16string& target,
                                   RepairResult result, const verify::ProgressCallback& progress);
  [[nodiscard]] RepairResult DryRun(std::size_t index, const WritePlace& place, RepairResult result,
                                    const verify::ProgressCallback& progress);
  [[nodiscard]] bool WroteFile(const std::u16string& target) const;

  const verify::HashList& list_;
  const std::u16string baseFolder_;
  const RepairSource source_;
  const bool dryRun_;
  const std::atomic<bool>* cancel_ = nullptr;
  Candidate candidate_;
  crypto::Sha256Stream hash_;
  verify::FileHasher hasher_;
  platform::AtomicFileWriter* writer_ = nullptr;  // set while a copy goes to a target
  std::vector<platform::FileIdentity> written_;   // the files this repairer wrote
};

}  // namespace orvex::repair
