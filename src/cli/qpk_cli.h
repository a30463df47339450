// The `qpk` console tool: makes, lists, prints, extracts and checks pack
// archives. The command logic lives here, apart from the process entry, so
// tests can run it in-process.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli_io.h"

namespace orvex::cli {

// Exit status of every qpk command.
enum QpkExit : int { kQpkOk = 0, kQpkFailed = 1, kQpkUsage = 2 };

// Where a password may come from besides --password-file.
struct QpkEnvironment {
  // Reads an environment variable (QPK_PASSWORD); false when unset.
  std::function<bool(std::u16string_view name, std::u16string& value)> getEnv;
  // Asks on the terminal without echo; false when there is no terminal.
  std::function<bool(std::string_view prompt, std::u16string& line)> readHidden;
};

// The running process's environment and terminal.
[[nodiscard]] QpkEnvironment ProcessEnvironment();

// `args` excludes the program name.
[[nodiscard]] int RunQpkCli(std::span<const std::u16string> args, const CliIo& io, const QpkEnvironment& env);

// Whether an entry name is safe to extract: it stays inside the extraction
// folder (not empty, no leading "\" or "/", no drive prefix or ":" anywhere,
// no "." or ".." component, no empty component, no control character) and no
// component names a Windows device (see NamesWindowsDevice).
[[nodiscard]] bool IsSafeEntryPath(std::u16string_view name);

// Whether any component of a "\"- or "/"-separated path is a name that Windows
// opens as a device instead of a file: CON, PRN, AUX, NUL, COM1 to COM9, LPT1
// to LPT9, and COM or LPT followed by a superscript 1, 2 or 3; in any letter
// case, also followed by blanks, dots or an extension ("aux.txt", "NUL .").
// Checked in every build: packs made on one system are extracted on another.
[[nodiscard]] bool NamesWindowsDevice(std::u16string_view path);

}  // namespace orvex::cli
