// SHA-256 of one file (or of its first bytes) in 64 KiB chunks, with progress
// reports throttled to one per 50 ms.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orvex::verify {

// Called on the hashing thread between two reads; must be quick.
using ProgressCallback = std::function<void(std::uint64_t bytesDone, std::uint64_t bytesTotal)>;

// A millisecond tick source; tests replace the system clock with their own.
using TickSource = std::uint64_t (*)();

inline constexpr std::size_t kHashChunkSize = 65536;
inline constexpr std::uint64_t kProgressIntervalMs = 50;

// 64 lower-case hexadecimal digits, or empty text when the file cannot be
// opened (missing, a folder, held open for writing) or the digest cannot be
// computed. `limit` 0 hashes the whole file, N the first N bytes. A read that
// fails midway yields the digest of the bytes read before it.
[[nodiscard]] std::u16string ComputeFileSha256(const std::u16string& path, std::uint64_t limit,
                                               ProgressCallback callback);

[[nodiscard]] std::u16string ComputeFileSha256(const std::u16string& path, std::uint64_t limit,
                                               ProgressCallback callback, TickSource ticks);

}  // namespace orvex::verify
