// One entry's repair: path checks, the source's copy hashed while it streams
// into a temporary file beside the target, the one-step replacement, and the
// target hashed again.
#include "repair/entry_repair.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/file_write.h"
#include "platform/folder.h"
#include "platform/system_error.h"
#include "repair/path_check.h"
#include "text/path_text.h"
#include "verify/hex.h"

namespace orvex::repair {
namespace {

std::string ReasonFor(std::uint32_t code) {
  return code == 0 ? std::string("the system gave no reason") : platform::SystemErrorText(code);
}

// The folders that creating `folder` adds, removed again (deepest first) when
// the write they were made for fails, so a failed repair leaves nothing behind.
class MadeFolders {
 public:
  explicit MadeFolders(const std::u16string& folder) : folder_(folder), firstExisting_(folder) {
    platform::FileAttributes attributes;
    while (!firstExisting_.empty() && !platform::GetAttributes(firstExisting_, attributes)) {
      std::u16string parent = text::ParentFolder(firstExisting_);
      if (parent == firstExisting_) break;
      firstExisting_ = std::move(parent);
    }
  }
  [[nodiscard]] bool Make() { return platform::CreateFolders(folder_); }
  void Keep() noexcept { kept_ = true; }
  ~MadeFolders() {
    if (kept_) return;
    for (std::u16string folder = folder_; folder.size() > firstExisting_.size();
         folder = text::ParentFolder(folder)) {
      if (!platform::RemoveEmptyFolder(folder)) break;
    }
  }
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;

 private:
  std::u16string folder_;
  std::u16string firstExisting_;
  bool kept_ = false;
};

}  // namespace

EntryRepairer::EntryRepairer(const verify::HashList& list, std::u16string baseFolder, const RepairSource& source,
                             bool dryRun)
    : list_(list), baseFolder_(std::move(baseFolder)), source_(source), dryRun_(dryRun) {}

RepairResult EntryRepairer::Repair(std::size_t index, verify::FileResult verified,
                                   const verify::ProgressCallback& progress) {
  RepairResult result;
  result.after = std::move(verified);
  if (index >= list_.entries.size()) return result;
  const verify::HashListEntry& entry = list_.entries[index];
  const std::u16string target = text::JoinToFolder(baseFolder_, entry.relativePath);
  if (!StaysInFolder(entry.relativePath) || !ResolvesInsideFolder(baseFolder_, target)) {
    result.outcome = RepairOutcome::kLeavesFolder;
    return result;
  }
  switch (candidate_.Open(source_, entry.relativePath)) {
    case Candidate::Opened::kMissing:
      result.outcome = RepairOutcome::kNoSource;
      return result;
    case Candidate::Opened::kUnreadable:
      result.outcome = RepairOutcome::kSourceUnreadable;
      result.reason = candidate_.FailureReason();
      return result;
    case Candidate::Opened::kOpened:
      break;
  }
  if (!dryRun_) result = Write(index, target, std::move(result), progress);
  else {
    switch (CopyAndHash(entry.digest, progress)) {
      case Copied::kMatches: result.outcome = RepairOutcome::kWouldRepair; break;
      case Copied::kDiffers: result.outcome = RepairOutcome::kSourceDiffers; break;
      case Copied::kCancelled: result.outcome = RepairOutcome::kCancelled; break;
      case Copied::kReadFailed:
      case Copied::kWriteFailed:
        result.outcome = RepairOutcome::kSourceUnreadable;
        result.reason = candidate_.FailureReason();
        break;
    }
  }
  candidate_.Close();
  return result;
}

RepairResult EntryRepairer::Write(std::size_t index, const std::u16string& target, RepairResult result,
                                  const verify::ProgressCallback& progress) {
  MadeFolders folders(text::ParentFolder(target));
  const auto cannotWrite = [&result](std::uint32_t code) {
    result.outcome = RepairOutcome::kCannotWrite;
    result.reason = ReasonFor(code);
    return std::move(result);
  };
  if (!folders.Make()) return cannotWrite(platform::LastSystemError());
  {
    platform::AtomicFileWriter writer;
    if (!writer.Begin(target)) return cannotWrite(writer.FailureCode());
    writer_ = &writer;
    const Copied copied = CopyAndHash(list_.entries[index].digest, progress);
    writer_ = nullptr;
    switch (copied) {
      case Copied::kMatches:
        if (!writer.Commit()) return cannotWrite(writer.FailureCode());
        break;
      case Copied::kDiffers:
        result.outcome = RepairOutcome::kSourceDiffers;
        return result;
      case Copied::kReadFailed:
        result.outcome = RepairOutcome::kSourceUnreadable;
        result.reason = candidate_.FailureReason();
        return result;
      case Copied::kWriteFailed:
        return cannotWrite(writer.FailureCode());
      case Copied::kCancelled:
        result.outcome = RepairOutcome::kCancelled;
        return result;
    }
  }
  folders.Keep();
  result.after = verify::VerifyListEntry(list_, baseFolder_, index, hasher_, nullptr);
  if (!result.after.IsOk()) {
    result.outcome = RepairOutcome::kCannotWrite;
    result.reason = "the written file does not match the list when read back";
    return result;
  }
  result.outcome = RepairOutcome::kRepaired;
  return result;
}

EntryRepairer::Copied EntryRepairer::CopyAndHash(const std::u16string& expectedDigest,
                                                 const verify::ProgressCallback& progress) {
  if (!hash_.Restart()) return Copied::kReadFailed;
  const std::uint64_t limit = list_.readSize;
  const std::uint64_t total = candidate_.Size();
  std::uint64_t hashed = 0;
  std::uint64_t done = 0;
  std::uint64_t lastReport = progress ? platform::TickMilliseconds() : 0;
  for (;;) {
    if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) return Copied::kCancelled;
    // Without a copy to make, nothing past the hashed prefix needs reading.
    if (writer_ == nullptr && limit != 0 && hashed >= limit) break;
    std::span<const std::uint8_t> chunk;
    if (!candidate_.Next(chunk)) return Copied::kReadFailed;
    if (chunk.empty()) break;
    const std::uint64_t toHash = limit == 0 ? chunk.size() : std::min<std::uint64_t>(chunk.size(), limit - hashed);
    if (toHash != 0 && !hash_.Update(chunk.first(static_cast<std::size_t>(toHash)))) return Copied::kReadFailed;
    hashed += toHash;
    if (writer_ != nullptr && !writer_->Append(chunk)) return Copied::kWriteFailed;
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
  if (!hash_.Finish(digest)) return Copied::kReadFailed;
  return verify::LowerHex(digest) == expectedDigest ? Copied::kMatches : Copied::kDiffers;
}

}  // namespace orvex::repair
