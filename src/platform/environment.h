// The process environment and the terminal, for the console tools.
#pragma once

#include <string>
#include <string_view>

namespace orvex::platform {

// False when the variable is not set.
[[nodiscard]] bool GetEnvironmentText(std::u16string_view name, std::u16string& value);

// Shows `prompt` on the terminal and reads one line without echoing it (the
// line end is not part of the result). False when there is no terminal to
// ask or reading fails.
[[nodiscard]] bool ReadHiddenLine(std::string_view prompt, std::u16string& line);

}  // namespace orvex::platform
