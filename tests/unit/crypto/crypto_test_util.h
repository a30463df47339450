// Hex and byte helpers for the crypto known-answer tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::crypto::test {

// Converts between hex text and bytes so that test tables can stay readable strings: FromHex
// decodes pairs of digits, ArrayFromHex builds on it for fixed-size keys, nonces and tags, and
// ToHex writes lowercase for comparing results.
inline std::vector<std::uint8_t> FromHex(std::string_view hex) {
  auto nibble = [](char c) -> std::uint8_t {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return static_cast<std::uint8_t>(c - 'A' + 10);
  };
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    // The first digit is the high half: "cb" gives 12 << 4 | 11, which is 0xcb.
    bytes.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  }
  return bytes;
}

inline std::string ToHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (auto b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The bytes of a text, without terminator.
inline std::vector<std::uint8_t> Text(std::string_view text) { return {text.begin(), text.end()}; }

template <typename Array>
Array ArrayFromHex(std::string_view hex) {
  Array array {};
  const auto bytes = FromHex(hex);
  // Stops at the shorter of the two, so missing bytes stay zero and surplus ones are dropped.
  for (std::size_t i = 0; i < array.size() && i < bytes.size(); ++i) array[i] = bytes[i];
  return array;
}

}  // namespace orvex::crypto::test
