// One line of the BSD tag layout: "SHA256 (NAME) = DIGEST", "\" in front when
// the name is escaped; "#" comments. Other hashes' tags are told apart.
// SHA256 lines are read as `sha256sum -c` reads them: blanks and tabs before
// the tag, at most one blank before "(", the last ")" ends the name, blanks
// and tabs around "=": OpenSSL's "SHA256(NAME)= DIGEST" too, and the
// "SHA2-256" tag its later versions write.
#pragma once

#include <string>
#include <string_view>

#include "verify/list_line.h"

namespace orvex::verify {

[[nodiscard]] ListLine ParseBsdLine(std::u16string_view line);

// The line for a list path ("\" separators) and its digest, with its LF.
[[nodiscard]] std::u16string BsdLineText(std::u16string_view path, std::u16string_view digest);

}  // namespace orvex::verify
