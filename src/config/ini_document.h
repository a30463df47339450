// The section / key / value syntax shared by the two settings files, and the
// typed reads on it. Names are compared exactly, by UTF-16 code unit.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace orvex::config {

class IniDocument {
 public:
  using Section = std::map<std::u16string, std::u16string, std::less<>>;

  // Key lines before the first header belong to the section named "".
  std::map<std::u16string, Section, std::less<>> sections;

  // Reads the file whole (UTF-16LE with mark, else UTF-8) and parses it,
  // dropping any earlier content. False only when the file cannot be read;
  // an empty file gives true and an empty document.
  bool LoadFile(const std::u16string& path);
  // The same for bytes in memory; false, parsing nothing, when there are none.
  bool LoadBytes(std::span<const std::uint8_t> bytes);
  // Replaces the content with the parse of `text`.
  void LoadText(std::u16string_view text);

  // The value when present (even empty), else nullptr.
  [[nodiscard]] const std::u16string* Find(std::u16string_view section, std::u16string_view key) const;
  // The value when present, even when empty; otherwise the default.
  [[nodiscard]] std::u16string GetString(std::u16string_view section, std::u16string_view key,
                                         std::u16string_view defaultValue) const;
  // A non-empty value read by ParseLeadingInt32; otherwise the default.
  [[nodiscard]] std::int32_t GetInt(std::u16string_view section, std::u16string_view key,
                                    std::int32_t defaultValue) const;
  // A non-empty value is true when it begins with 1, t, T, y or Y, else false;
  // a missing or empty value gives the default.
  [[nodiscard]] bool GetBool(std::u16string_view section, std::u16string_view key, bool defaultValue) const;
};

// Reads a decimal integer as the C library's string-to-int conversion does:
// leading white space (space, tab, LF, VT, FF, CR) skipped, an optional sign,
// then digits, anything after them ignored. False when no digit follows or the
// number lies outside the signed 32-bit range.
[[nodiscard]] bool ParseLeadingInt32(std::u16string_view text, std::int32_t& value) noexcept;

}  // namespace orvex::config
