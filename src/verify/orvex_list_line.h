// One line of the program's own list layout ("path=digest", "//" comments
// with "ReadSize="), read and written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "verify/hash_list.h"

namespace orvex::verify {

struct OrvexLine {
  enum class Kind { kBlank, kComment, kEntry, kNotAnEntry };
  Kind kind = Kind::kBlank;
  std::optional<std::uint64_t> readSize;  // a comment's readable "ReadSize=" value
  HashListEntry entry;                    // kEntry: "/" turned into "\", digest A-Z lower-cased
};

// Nothing in an entry is rejected: an odd path or digest still makes an entry.
[[nodiscard]] OrvexLine ParseOrvexLine(std::u16string_view line);

}  // namespace orvex::verify
