// Console output for the command-line tools: UTF-8 bytes to pipes and files,
// real Unicode text to a Windows console.
#pragma once

#include <string_view>

namespace orvex::platform {

enum class StdStream { kOut, kErr };

void WriteConsoleText(StdStream stream, std::string_view utf8);
[[nodiscard]] bool IsTerminal(StdStream stream) noexcept;

}  // namespace orvex::platform
