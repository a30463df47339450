// File hashing for the verify run and the list maker.
#include "verify/file_hash.h"

#include <algorithm>
#include <span>
#include <vector>

#include "crypto/sha256.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "verify/hex.h"

namespace orvex::verify {
namespace {

std::uint64_t SystemTicks() { return platform::TickMilliseconds(); }

}  // namespace

std::u16string ComputeFileSha256(const std::u16string& path, std::uint64_t limit,
                                 ProgressCallback callback) {
  return ComputeFileSha256(path, limit, std::move(callback), &SystemTicks);
}

std::u16string ComputeFileSha256(const std::u16string& path, std::uint64_t limit,
                                 ProgressCallback callback, TickSource ticks) {
  platform::InputFile file;
  std::uint64_t size = 0;
  if (!file.Open(path) || !file.GetSize(size)) return {};
  const std::uint64_t bytesTotal = (limit != 0 && limit < size) ? limit : size;

  crypto::Sha256Stream hash;
  if (!hash.Ok()) return {};

  std::vector<std::uint8_t> buffer(kHashChunkSize);
  std::uint64_t lastReport = ticks();
  std::uint64_t bytesDone = 0;
  while (bytesDone < bytesTotal) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(bytesTotal - bytesDone, buffer.size()));
    std::size_t got = 0;
    if (!file.Read(buffer.data(), want, got) || got == 0) break;
    if (!hash.Update(std::span(buffer.data(), got))) return {};
    bytesDone += got;
    if (callback) {
      const std::uint64_t now = ticks();
      if (bytesDone >= bytesTotal || now - lastReport >= kProgressIntervalMs) {
        callback(bytesDone, bytesTotal);
        lastReport = now;
      }
    }
  }

  crypto::Sha256Digest digest {};
  if (!hash.Finish(digest)) return {};
  return LowerHex(digest);
}

}  // namespace orvex::verify
