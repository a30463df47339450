// File names in the layouts of the common checksum tools: the escaped form a
// line that starts with "\" carries, and the path the verify engine uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvex::verify {

// "\\", "\n" and "\r" back to a backslash, a line feed and a carriage return;
// nothing when another character follows a backslash or one ends the name.
[[nodiscard]] std::optional<std::u16string> UnescapeChecksumName(std::u16string_view name);

// Whether a name must be written escaped (it holds a backslash, a line feed or
// a carriage return), and the escaped text.
[[nodiscard]] bool ChecksumNameNeedsEscape(std::u16string_view name) noexcept;
[[nodiscard]] std::u16string EscapeChecksumName(std::u16string_view name);

// The list path of a name: "/" and "\" both separate folders (kept as "\"),
// and the "./" that `find .` puts in front is dropped.
[[nodiscard]] std::u16string ChecksumNameToListPath(std::u16string_view name);

// A list path ("\" separators) as a name in these layouts: "/" separators.
[[nodiscard]] std::u16string ListPathToChecksumName(std::u16string_view path);

}  // namespace orvex::verify
