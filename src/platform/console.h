// Console output for the command-line tools: UTF-8 bytes to pipes and files,
// real Unicode text to a Windows console.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvex::platform {

enum class StdStream { kOut, kErr };

void WriteConsoleText(StdStream stream, std::string_view utf8);
[[nodiscard]] bool IsTerminal(StdStream stream) noexcept;
// The width in columns of the terminal `stream` writes to; 0 when it is no
// terminal or does not tell.
[[nodiscard]] std::size_t TerminalColumns(StdStream stream) noexcept;

}  // namespace orvex::platform
