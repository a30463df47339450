// Inside the codec: the few libzstd entry points it calls, as one table with
// libzstd's C signatures. zstd_codec.cpp holds all the codec's logic over the
// table; one provider file fills it per build: zstd_codec_libzstd.cpp from a
// linked libzstd, zstd_codec_dll.cpp from libzstd.dll loaded at run time.
#pragma once

#include <cstddef>

namespace orvex::compress::detail {

struct ZstdApi {
  unsigned long long (*getFrameContentSize)(const void* src, std::size_t srcSize) = nullptr;
  std::size_t (*decompress)(void* dst, std::size_t dstCapacity, const void* src, std::size_t compressedSize) = nullptr;
  unsigned (*isError)(std::size_t code) = nullptr;
  // Only the pack writer compresses.
  std::size_t (*compress)(void* dst, std::size_t dstCapacity, const void* src, std::size_t srcSize,
                          int compressionLevel) = nullptr;
  std::size_t (*compressBound)(std::size_t srcSize) = nullptr;

  [[nodiscard]] bool CanDecompress() const noexcept {
    return getFrameContentSize != nullptr && decompress != nullptr && isError != nullptr;
  }
  [[nodiscard]] bool CanCompress() const noexcept {
    return CanDecompress() && compress != nullptr && compressBound != nullptr;
  }
};

// libzstd's ZSTD_CONTENTSIZE_UNKNOWN and ZSTD_CONTENTSIZE_ERROR.
inline constexpr unsigned long long kContentSizeUnknown = 0ULL - 1;
inline constexpr unsigned long long kContentSizeError = 0ULL - 2;

// The table, made at the first call (thread-safe) and kept for the process's
// life; its entries are null when the library is missing.
[[nodiscard]] const ZstdApi& Zstd() noexcept;

}  // namespace orvex::compress::detail
