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

// Reads the content size recorded in a frame header.
[[nodiscard]] FrameSize GetFrameContentSize(std::span<const std::uint8_t> frame, std::uint64_t& size) noexcept;

// Decompresses one whole frame into `out` (its size is the capacity);
// `written` is the number of bytes produced.
[[nodiscard]] bool Decompress(std::span<const std::uint8_t> frame, std::span<std::uint8_t> out,
                              std::size_t& written) noexcept;

// One frame with the content size recorded (pack writer only).
[[nodiscard]] bool Compress(std::span<const std::uint8_t> input, int level, std::vector<std::uint8_t>& frame);

// Whether a Zstandard library could be found and its functions resolved.
[[nodiscard]] bool IsAvailable() noexcept;

}  // namespace orvex::compress
