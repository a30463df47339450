// The `orvex` console front end: subcommands over the portable core.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/cli_io.h"
#include "cli/password_input.h"

namespace orvex::cli {

// Exit status of every orvex command.
// 130: stopped by an interrupt (Ctrl-C), as shells report a program ended by SIGINT.
enum ExitCode : int { kExitOk = 0, kExitFilesFailed = 1, kExitUsage = 2, kExitInterrupted = 130 };

// An argument error's second and last line: where the usage is told.
// "Run 'orvex verify --help' for the usage.\n" for "orvex verify".
[[nodiscard]] std::string HelpPointer(std::string_view command);

// `args` excludes the program name.
[[nodiscard]] int RunOrvexCli(std::span<const std::u16string> args, const CliIo& io);

[[nodiscard]] int RunVerifyCommand(std::span<const std::u16string> args, const CliIo& io);
// `env` gives an encrypted pack's password when no password file is named.
[[nodiscard]] int RunRepairCommand(std::span<const std::u16string> args, const CliIo& io, const QpkEnvironment& env);
[[nodiscard]] int RunMakeCommand(std::span<const std::u16string> args, const CliIo& io);
[[nodiscard]] int RunSettingsCommand(std::span<const std::u16string> args, const CliIo& io);
[[nodiscard]] int RunTextsCommand(std::span<const std::u16string> args, const CliIo& io);

}  // namespace orvex::cli
