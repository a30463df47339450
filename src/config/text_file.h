// How the tool's own support files turn from bytes into text and lines, and
// how a settings file is written back (UTF-8 with a byte order mark).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::config {

// Settings files: UTF-16LE after an FF FE mark, otherwise UTF-8 (an EF BB BF
// mark skipped). UTF-8 decoding stops at the first zero byte; invalid
// sequences become U+FFFD. UTF-16LE units are taken as they stand, an odd
// last byte dropped.
[[nodiscard]] std::u16string DecodeText(std::span<const std::uint8_t> bytes);

// False when DecodeText stops before the end of the bytes: UTF-8 (no FF FE
// mark) that holds a zero byte, such as a UTF-16 file without its mark. Text
// decoded from such bytes must not be written back in their place.
[[nodiscard]] bool DecodesToTheEnd(std::span<const std::uint8_t> bytes) noexcept;

// Text tables: UTF-8 only (a UTF-16 file is read as UTF-8), same rules.
[[nodiscard]] std::u16string DecodeUtf8Text(std::span<const std::uint8_t> bytes);

// Every LF ends a line and the text after the last LF, if any, is the last
// line; one CR before each line end is dropped. CR alone does not end a line.
// The views point into `text`.
[[nodiscard]] std::vector<std::u16string_view> SplitLines(std::u16string_view text);

// Blanks are exactly the space and the horizontal tab.
[[nodiscard]] constexpr bool IsBlank(char16_t c) noexcept { return c == u' ' || c == u'\t'; }
[[nodiscard]] std::u16string_view TrimLeadingBlanks(std::u16string_view text) noexcept;
[[nodiscard]] std::u16string_view TrimTrailingBlanks(std::u16string_view text) noexcept;

// Writes the mark EF BB BF and `text` as UTF-8, nothing else (line ends are
// the caller's). The file is replaced in one step: when it cannot be written
// it stays as it was and the result is false.
[[nodiscard]] bool WriteUtf8File(const std::u16string& path, std::u16string_view text);

}  // namespace orvex::config
