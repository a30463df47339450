// One line of the GNU checksum layout: "DIGEST  NAME" (text mode), "DIGEST
// *NAME" (binary mode), "\" in front when the name is escaped; "#" comments.
// The window's maker writes this layout with an empty digest for a file it
// could not hash (" *NAME").
#pragma once

#include <string>
#include <string_view>

#include "verify/list_line.h"

namespace orvex::verify {

[[nodiscard]] ListLine ParseGnuLine(std::u16string_view line);

// The line for a list path ("\" separators) and its digest, with its LF.
[[nodiscard]] std::u16string GnuLineText(std::u16string_view path, std::u16string_view digest);

}  // namespace orvex::verify
