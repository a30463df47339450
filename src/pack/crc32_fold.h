// CRC-32 by carry-less multiplication: folds 64 bytes per step on x86-64 CPUs
// that have PCLMULQDQ and SSE4.1, several times faster than table lookups on
// large entries.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvex::pack::detail {

inline constexpr std::size_t kFoldMinimum = 64;

[[nodiscard]] bool CpuCanFold() noexcept;

// Continues the internal (not complemented) CRC state over `size` bytes;
// `size` is at least kFoldMinimum and a multiple of 16.
[[nodiscard]] std::uint32_t Crc32Fold(std::uint32_t state, const std::uint8_t* data, std::size_t size) noexcept;

}  // namespace orvex::pack::detail
