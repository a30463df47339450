// CRC-32 of IEEE 802.3 (zlib, PNG): reflected polynomial 0xEDB88320, initial
// value all ones, result complemented.
#pragma once

#include <cstdint>
#include <span>

namespace orvex::pack {

[[nodiscard]] std::uint32_t Crc32(std::span<const std::uint8_t> data) noexcept;

// Continues a CRC over more data: Crc32Update(Crc32(a), b) == Crc32(a ++ b).
[[nodiscard]] std::uint32_t Crc32Update(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept;

}  // namespace orvex::pack
