// One line of the GNU checksum layout: "DIGEST  NAME" (text mode), "DIGEST
// *NAME" (binary mode), "\" in front when the name is escaped; "#" comments.
// Read as `sha256sum -c` reads it: blanks and tabs before the digest, and a
// blank or a tab after it; then a blank or "*" ends the separator, unless
// another character follows, which starts the name ("DIGEST NAME", as other
// tools write it). The window's maker writes this layout with an empty digest
// for a file it could not hash (" *NAME").
#pragma once

#include <string>
#include <string_view>

#include "verify/list_line.h"

namespace orvex::verify {

// Which separator a list's lines use: the first line decides, and the other
// form is then no entry ("DIGEST  NAME" lines with NAME " NAME" after it).
enum class GnuSeparator { kUndecided, kMarked, kOneCharacter };

[[nodiscard]] ListLine ParseGnuLine(std::u16string_view line, GnuSeparator& separator);

// The line for a list path ("\" separators) and its digest, with its LF.
[[nodiscard]] std::u16string GnuLineText(std::u16string_view path, std::u16string_view digest);

}  // namespace orvex::verify
