// Lower-case hexadecimal text of bytes, as digests are written and compared,
// and the test of a digest's text read from a list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvex::verify {

[[nodiscard]] std::u16string LowerHex(std::span<const std::uint8_t> bytes);

// 0-9, a-f, A-F.
[[nodiscard]] bool IsHexDigit(char16_t c) noexcept;

// True for exactly 64 hexadecimal digits of either case: the only digest text
// that can ever match a SHA-256.
[[nodiscard]] bool IsSha256Hex(std::u16string_view digest) noexcept;

}  // namespace orvex::verify
