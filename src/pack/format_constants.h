// The fixed values of the pack format that every reader and writer shares:
// the magic, the version masks of the magic and the password pepper.
// Their values are written down in docs/pack-format.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvex::pack {

inline constexpr std::array<std::uint8_t, 4> kMagic {'Q', 'P', 'C', 'K'};

// A version 2 header stores kMagic XOR MagicMaskV2, a version 3 header kMagic
// XOR MagicMaskV3. No zero byte, and the two differ.
extern const std::array<std::uint8_t, 4> MagicMaskV2;
extern const std::array<std::uint8_t, 4> MagicMaskV3;

inline constexpr std::size_t kPepperSize = 48;
using PepperTable = std::array<std::uint8_t, kPepperSize>;

// PasswordPepper is the byte-wise XOR of these four tables; it is never held
// whole except inside one key derivation, which wipes it afterwards.
extern const std::array<PepperTable, 4> kPepperTables;

}  // namespace orvex::pack
