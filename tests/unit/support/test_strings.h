// Digests and string functions that many test files share. Test files are
// compiled several to a unit, so a function defined in two of them would clash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/utf.h"

namespace orvex::test {

// SHA-256 of "abc" and of no bytes.
inline constexpr char kAbc[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
inline constexpr const char* kAbcDigest = kAbc;
inline constexpr const char* kEmptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

namespace u16 {
inline constexpr char16_t kAbc[] = u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
}  // namespace u16

inline std::string Utf8(const std::u16string& s) { return text::Utf16ToUtf8(s); }

inline std::vector<std::string> Utf8Lines(const std::vector<std::u16string>& lines) {
  std::vector<std::string> utf8;
  for (const std::u16string& line : lines) utf8.push_back(Utf8(line));
  return utf8;
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// UTF-16 as Windows' wide strings (wchar_t is 16 bits there).
inline std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace orvex::test
