// SHA-256 of one file (or of its first bytes) in 64 KiB chunks, with progress
// reports throttled to one per 50 ms.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "crypto/sha256.h"

namespace orvex::verify {

// Called on the hashing thread between two reads; must be quick.
using ProgressCallback = std::function<void(std::uint64_t bytesDone, std::uint64_t bytesTotal)>;

// Asked on the hashing thread between two reads; true gives the file up
// part-way. Must be quick.
using GiveUpCheck = std::function<bool()>;

// A millisecond tick source; tests replace the system clock with their own.
using TickSource = std::uint64_t (*)();

inline constexpr std::size_t kHashChunkSize = 65536;
inline constexpr std::uint64_t kProgressIntervalMs = 50;

// What hashing one file found.
struct FileDigest {
  enum class Outcome {
    kComplete,    // every byte asked for was read and hashed
    kCannotOpen,  // missing, a folder, a device, held open for writing, no access
    kReadFailed,  // opened, but a read failed or the file ended early
  };
  Outcome outcome = Outcome::kCannotOpen;
  // 64 lower-case hexadecimal digits. After a failed read: the digest of the
  // bytes read before it. Empty when the file could not be opened or the
  // digest could not be computed.
  std::u16string digest;
  std::uint64_t size = 0;  // the file's size when it was opened
  // Why the file could not be opened or read through, in words ("Is a
  // directory", the system's reason); empty when complete.
  std::u16string reason {};
};

// Hashes one file after another with the same buffer and digest state, so
// that a file costs its reads and nothing else. One per thread.
class FileHasher {
 public:
  explicit FileHasher(TickSource ticks = nullptr);
  FileHasher(const FileHasher&) = delete;
  FileHasher& operator=(const FileHasher&) = delete;

  // `limit` 0 hashes the whole file, N the first N bytes.
  [[nodiscard]] FileDigest Hash(const std::u16string& path, std::uint64_t limit, const ProgressCallback& callback);

  // Asked from now on before every read; a file given up ends as a failed
  // read without a digest.
  void SetGiveUpCheck(GiveUpCheck check) { giveUp_ = std::move(check); }

 private:
  std::unique_ptr<std::uint8_t[]> buffer_;
  crypto::Sha256Stream hash_;
  TickSource ticks_;
  GiveUpCheck giveUp_;
};

// The digest text of FileHasher::Hash for one file: empty when the file cannot
// be opened (missing, a folder, held open for writing) or the digest cannot be
// computed; after a failed read, the digest of the bytes read before it.
[[nodiscard]] std::u16string ComputeFileSha256(const std::u16string& path, std::uint64_t limit,
                                               ProgressCallback callback);

[[nodiscard]] std::u16string ComputeFileSha256(const std::u16string& path, std::uint64_t limit,
                                               ProgressCallback callback, TickSource ticks);

}  // namespace orvex::verify
