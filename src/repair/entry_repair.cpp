// One entry's repair: path checks, the source's copy hashed while it streams
// into a temporary file in the target's folder, the one-step replacement, and
// the target hashed again.
#include "repair/entry_repair.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/file_write.h"
#include "repair/test_seam.h"
#include "text/path_text.h"
#include "verify/hex.h"

namespace orvex::repair {
namespace {

void (*beforeWrite)() = nullptr;

std::u16string JoinedParts(const std::vector<std::u16string>& parts) {
  std::u16string path;
  for (const std::u16string& part : parts) path += (path.empty() ? u"" : u"\\") + part;
  return path;
}

}  // namespace

void test_seam::SetBeforeWrite(void (*hook)()) { beforeWrite = hook; }

EntryRepairer::EntryRepairer(const verify::HashList& list, std::u16string baseFolder, const RepairSource& source,
                             bool dryRun)
    : list_(list), baseFolder_(std::move(baseFolder)), source_(source), dryRun_(dryRun) {}

bool EntryRepairer::WroteFile(const std::u16string& target) const {
  platform::FileIdentity identity;
  return !written_.empty() && platform::GetFileIdentity(target, identity) &&
         std::find(written_.begin(), written_.end(), identity) != written_.end();
}

bool EntryRepairer::WroteFileOf(std::size_t index) const {
  if (written_.empty() || index >= list_.entries.size()) return false;
  const std::vector<std::u16string> parts = NormalizedParts(list_.entries[index].relativePath);
  return !parts.empty() && WroteFile(text::JoinToFolder(baseFolder_, JoinedParts(parts)));
}

RepairResult EntryRepairer::Repair(std::size_t index, verify::FileResult verified,
                                   const verify::ProgressCallback& progress) {
  RepairResult result;
  result.after = std::move(verified);
  if (index >= list_.entries.size()) return result;
  const verify::HashListEntry& entry = list_.entries[index];
  // One spelling of the way for the source, the checks and the write, so
  // "new\.\f" and "x\..\f" are written, and taken back, as "new\f" and "f".
  const std::vector<std::u16string> parts = NormalizedParts(entry.relativePath);
  WritePlace place;
  if (parts.empty() || !PlaceInsideFolder(baseFolder_, parts, place)) {
    result.outcome = RepairOutcome::kLeavesFolder;
    return result;
  }
  const std::u16string relativePath = JoinedParts(parts);
  const std::u16string target = text::JoinToFolder(baseFolder_, relativePath);
  if (WroteFile(target)) {
    result.after = verify::VerifyListEntry(list_, baseFolder_, index, hasher_, nullptr);
    result.outcome = result.after.IsOk() ? RepairOutcome::kRepaired : RepairOutcome::kOtherEntryWrote;
    return result;
  }
  switch (candidate_.Open(source_, relativePath)) {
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
  result = dryRun_ ? DryRun(index, place, std::move(result), progress)
                   : Write(index, place, target, std::move(result), progress);
  candidate_.Close();
  return result;
}

namespace {

// A write that could not begin or end: a link met on the way is the path
// leading out, anything else a write that failed for the reason given.
RepairResult WriteFailed(const platform::AtomicFileWriter& writer, RepairResult result) {
  if (writer.Obstacle() == platform::WriteObstacle::kLink) {
    result.outcome = RepairOutcome::kLeavesFolder;
    return result;
  }
  result.outcome = RepairOutcome::kCannotWrite;
  result.reason = platform::WriteFailureText(writer.Obstacle(), writer.FailureCode());
  return result;
}

}  // namespace

RepairResult EntryRepairer::DryRun(std::size_t index, const WritePlace& place, RepairResult result,
                                   const verify::ProgressCallback& progress) {
  // What the write would meet comes first, as it does in a real run.
  platform::AtomicFileWriter writer;
  if (!writer.CheckBelow(place.folder, place.parts)) return WriteFailed(writer, std::move(result));
  switch (CopyAndHash(list_.entries[index].digest, progress)) {
    case Copied::kMatches: result.outcome = RepairOutcome::kWouldRepair; break;
    case Copied::kDiffers: result.outcome = RepairOutcome::kSourceDiffers; break;
    case Copied::kCancelled: result.outcome = RepairOutcome::kCancelled; break;
    case Copied::kReadFailed:
    case Copied::kWriteFailed:
      result.outcome = RepairOutcome::kSourceUnreadable;
      result.reason = candidate_.FailureReason();
      break;
  }
  return result;
}

RepairResult EntryRepairer::Write(std::size_t index, const WritePlace& place, const std::u16string& target,
                                  RepairResult result, const verify::ProgressCallback& progress) {
  if (beforeWrite != nullptr) beforeWrite();
  {
    platform::AtomicFileWriter writer;
    if (!writer.BeginBelow(place.folder, place.parts)) return WriteFailed(writer, std::move(result));
    writer_ = &writer;
    const Copied copied = CopyAndHash(list_.entries[index].digest, progress);
    writer_ = nullptr;
    switch (copied) {
      case Copied::kMatches:
        if (!writer.Commit()) return WriteFailed(writer, std::move(result));
        break;
      case Copied::kDiffers:
        result.outcome = RepairOutcome::kSourceDiffers;
        return result;
      case Copied::kReadFailed:
        result.outcome = RepairOutcome::kSourceUnreadable;
        result.reason = candidate_.FailureReason();
        return result;
      case Copied::kWriteFailed:
        return WriteFailed(writer, std::move(result));
      case Copied::kCancelled:
        result.outcome = RepairOutcome::kCancelled;
        return result;
    }
  }
  result.after = verify::VerifyListEntry(list_, baseFolder_, index, hasher_, nullptr);
  platform::FileIdentity identity;
  if (platform::GetFileIdentity(target, identity)) written_.push_back(identity);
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
