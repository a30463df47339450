// The `qpk` console tool: makes, lists, prints, extracts and checks pack
// archives. The command logic lives here, apart from the process entry, so
// tests can run it in-process.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/cli_io.h"
#include "cli/password_input.h"

namespace orvex::cli {

// Exit status of every qpk command.
enum QpkExit : int { kQpkOk = 0, kQpkFailed = 1, kQpkUsage = 2, kQpkInterrupted = 130 };

// `args` excludes the program name.
[[nodiscard]] int RunQpkCli(std::span<const std::u16string> args, const CliIo& io, const QpkEnvironment& env);

// Whether an entry name is safe to extract: it stays inside the extraction
// folder (not empty, no leading "\" or "/", no drive prefix or ":" anywhere,
// no "." or ".." component, no empty component, no control character) and no
// component names a Windows device (see text::NamesWindowsDevice).
[[nodiscard]] bool IsSafeEntryPath(std::u16string_view name);

}  // namespace orvex::cli
