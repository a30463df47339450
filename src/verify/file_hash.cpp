// File hashing for the verify run and the list maker.
#include "verify/file_hash.h"

#include <algorithm>
#include <span>

#include "platform/clock.h"
#include "platform/file.h"
#include "text/utf.h"
#include "verify/hex.h"

namespace orvex::verify {
namespace {

// Hashes a file, or its first bytes up to a limit, with SHA-256, chunk by chunk. FileHasher keeps
// one buffer and one hash state across calls, so it serves many files in turn but not two at once.
// Hash restarts that state for each file, and ComputeFileSha256 wraps it for a single one.
std::uint64_t SystemTicks() { return platform::TickMilliseconds(); }

FileDigest Failed(FileDigest& result, std::u16string_view why) {
  result.reason = why;
  return std::move(result);
}

}  // namespace

// The buffer is left uninitialised: every byte hashed is read into it first.
FileHasher::FileHasher(TickSource ticks)
    : buffer_(new std::uint8_t[kHashChunkSize]), ticks_(ticks != nullptr ? ticks : &SystemTicks) {}

FileDigest FileHasher::Hash(const std::u16string& path, std::uint64_t limit, const ProgressCallback& callback) {
  FileDigest result;
  platform::InputFile file;
  if (!file.Open(path) || !file.GetSize(result.size)) {
    result.reason = text::Utf8ToUtf16(file.FailureText());
    return result;
  }
  // A limit of 0 means the whole file; a limit of 100 gives 40 for a 40-byte file and 100 for a
  // 500-byte one.
  const std::uint64_t bytesTotal = (limit != 0 && limit < result.size) ? limit : result.size;
  // From here on an early exit counts as a failed read; only the check at the end turns it into
  // kComplete.
  result.outcome = FileDigest::Outcome::kReadFailed;
  if (!hash_.Restart()) return Failed(result, u"the digest could not be computed");

  std::uint64_t lastReport = callback ? ticks_() : 0;
  std::uint64_t bytesDone = 0;
  while (bytesDone < bytesTotal) {
    if (giveUp_ && giveUp_()) return Failed(result, u"given up");
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(bytesTotal - bytesDone, kHashChunkSize));
    std::size_t got = 0;
    if (!file.Read(buffer_.get(), want, got)) {
      result.reason = text::Utf8ToUtf16(file.FailureText());
      // Leaves the loop without returning, so the digest is still finished over the bytes read so
      // far, while the outcome stays kReadFailed.
      break;
    }
    // The file can shrink after its size was taken; without this check the loop would never end.
    if (got == 0) {
      result.reason = u"it ended before its size was read";
      break;
    }
    if (!hash_.Update(std::span(buffer_.get(), got))) return Failed(result, u"the digest could not be computed");
    bytesDone += got;
    if (callback) {
      const std::uint64_t now = ticks_();
      // The last chunk is reported however little time has passed, so a full read ends with done
      // equal to total. An empty file makes no report.
      if (bytesDone >= bytesTotal || now - lastReport >= kProgressIntervalMs) {
        callback(bytesDone, bytesTotal);
        lastReport = now;
      }
    }
  }

  crypto::Sha256Digest digest {};
  if (!hash_.Finish(digest)) return Failed(result, u"the digest could not be computed");
  result.digest = LowerHex(digest);
  if (bytesDone == bytesTotal) result.outcome = FileDigest::Outcome::kComplete;
  return result;
}

std::u16string ComputeFileSha256(const std::u16string& path, std::uint64_t limit, ProgressCallback callback) {
  return ComputeFileSha256(path, limit, std::move(callback), &SystemTicks);
}

std::u16string ComputeFileSha256(const std::u16string& path, std::uint64_t limit, ProgressCallback callback,
                                 TickSource ticks) {
  // Each call allocates a buffer of its own; keeping one FileHasher for many files avoids that.
  FileHasher hasher(ticks);
  return hasher.Hash(path, limit, callback).digest;
}

}  // namespace orvex::verify
