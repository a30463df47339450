// The program's one command-line argument: a hashed-list path that replaces
// the configured one and starts a verify run at once.
#pragma once

#include <string>
#include <string_view>

namespace orvex::app {

// The text after the program name, taken whole: when it starts with a double
// quote, only what lies between that quote and the next one (or the end);
// otherwise unchanged, blanks and further words included. Empty: no override.
[[nodiscard]] std::u16string ListPathFromCommandLine(std::u16string_view commandLine);

}  // namespace orvex::app
