// What the GNU and BSD tag layouts' line readers share.
#pragma once

#include <string_view>

#include "verify/list_line.h"

namespace orvex::verify {

// Blank lines and "#" comments, which the common checksum tools pass over.
[[nodiscard]] bool IsChecksumLineSkipped(std::u16string_view line) noexcept;

// Makes `parsed` the entry of `name` (escaped when `escaped`) and `digest`;
// false, with the problem set, for a bad escape, an empty name, or a digest
// other than 64 hexadecimal digits. An empty digest is left to the caller.
[[nodiscard]] bool FillEntry(ListLine& parsed, std::u16string_view name, std::u16string_view digest, bool escaped);

}  // namespace orvex::verify
