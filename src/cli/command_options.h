// Argument parsing shared by the console commands: one operand, options
// anywhere around it, "--help" anywhere.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli_io.h"

namespace orvex::cli {

struct CommandOption {
  std::u16string_view name;    // "--base"
  std::string_view valueName;  // what follows it ("a folder"); empty for a flag
  // Takes the value (empty for a flag); gives an error text when it is unusable.
  std::function<std::optional<std::string>(const std::u16string& value)> apply;
};

struct CommandSyntax {
  std::string_view command;      // "orvex verify", to start error messages
  std::string_view operandName;  // "LIST"
  std::string_view usage;
  std::span<const CommandOption> options;
};

// Parses `args` into `operand` and the options' own targets. Nothing when the
// command is to run; otherwise the exit status after the help (on standard
// output) or the error and where the usage is told (on standard error) has
// been printed.
[[nodiscard]] std::optional<int> ParseCommandArgs(std::span<const std::u16string> args, const CommandSyntax& syntax,
                                                  std::u16string& operand, const CliIo& io);

}  // namespace orvex::cli
