// Localized text tables: a key-to-text map read from a UTF-8 file whose "[jp]"
// section overrides its other texts unless the language is "en".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace orvex::config {

inline constexpr std::u16string_view kGuiTextFileName = u"Orvex_gui_u.txt";
inline constexpr std::u16string_view kMessageTextFileName = u"Orvex_message_u.txt";

struct TextTable {
  std::map<std::u16string, std::u16string, std::less<>> texts;
  // "en" or "jp", set before loading: whether the "[jp]" texts override.
  std::u16string language = u"jp";

  // Reads the file whole and loads it; false, leaving the table as it was,
  // when the file cannot be read.
  bool LoadFile(const std::u16string& path);
  // Replaces the texts with the content of the bytes (UTF-8 only).
  void LoadBytes(std::span<const std::uint8_t> bytes);
};

// "en" when the configured language is exactly "en", otherwise "jp".
[[nodiscard]] std::u16string TableLanguage(std::u16string_view configuredLanguage);

// The table's text when the key is present, even when empty; else the default.
[[nodiscard]] std::u16string LookupText(const TextTable& table, std::u16string_view key,
                                        std::u16string_view defaultText);

// A text with values put in: "%1" stands for the first value, up to "%9" for
// the ninth. A placeholder without a value, and every other "%", stay as they
// are; a value is never looked into again.
[[nodiscard]] std::u16string FillPlaceholders(std::u16string_view text, std::span<const std::u16string> values);

}  // namespace orvex::config
