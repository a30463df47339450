// Zstandard frames for pack entries: Debian's libzstd in the Linux build; in
// the Windows build a static libzstd when the build machine has one, otherwise
// libzstd.dll loaded on first use from the application folder only. Without a
// library every call fails, so a compressed entry reads like a damaged one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvex::compress {

enum class FrameSize { kKnown, kUnknown, kError };

// Reads the content size recorded in a frame header (kUnknown: the frame does
// not record it; kError: not a frame header, or no library). `size` is 0
// unless kKnown.
[[nodiscard]] FrameSize GetFrameContentSize(std::span<const std::uint8_t> frame, std::uint64_t& size) noexcept;

// Decompresses one whole frame into `out` (its size is the capacity);
// `written` is the number of bytes produced. Frames written one after another
// decode as one; an empty input fails. A frame whose content does not fit
// fails. On failure `written` is 0 and `out` may hold partial output.
[[nodiscard]] bool Decompress(std::span<const std::uint8_t> frame, std::span<std::uint8_t> out,
                              std::size_t& written) noexcept;

// One frame with the content size recorded (pack writer only); `frame` is
// replaced, and empty on failure.
[[nodiscard]] bool Compress(std::span<const std::uint8_t> input, int level, std::vector<std::uint8_t>& frame);

// Whether a Zstandard library could be found and its decompression functions
// resolved (Compress also needs ZSTD_compress and ZSTD_compressBound).
[[nodiscard]] bool IsAvailable() noexcept;

}  // namespace orvex::compress
