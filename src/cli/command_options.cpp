// The console commands' shared argument parser.
#include "cli/command_options.h"

#include <algorithm>

#include "cli/orvex_cli.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

// The error text, or nothing when the arguments are complete.
std::optional<std::string> Parse(std::span<const std::u16string> args, const CommandSyntax& syntax,
                                 std::u16string& operand) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    // Names must match whole, so an option written as "--name=value" is not found here and ends as
    // unknown.
    const auto option = std::find_if(syntax.options.begin(), syntax.options.end(),
                                     [&arg](const CommandOption& o) { return o.name == arg; });
    if (option != syntax.options.end()) {
      const std::string name = text::Utf16ToUtf8(option->name);
      std::u16string value;
      if (!option->valueName.empty()) {
        if (i + 1 >= args.size()) return name + " needs " + std::string(option->valueName);
        // The next argument is taken as the value even if it begins with "-", and the step forward
        // keeps it from being read again as an option or operand.
        value = args[++i];
      }
      if (auto error = option->apply(value)) return name + ": " + *error;
    } else if (arg.size() > 1 && arg.starts_with(u"-")) {
      return "unknown option '" + text::Utf16ToUtf8(arg) + "'";
    } else if (operand.empty()) {
      // An empty operand means none was given yet, so the caller must pass it in empty. A lone "-"
      // also lands here, being too short for an option.
      operand = arg;
    } else {
      return "only one " + std::string(syntax.operandName) + " may be given";
    }
  }
  if (operand.empty()) return "no " + std::string(syntax.operandName) + " given";
  return std::nullopt;
}

}  // namespace

std::optional<int> ParseCommandArgs(std::span<const std::u16string> args, const CommandSyntax& syntax,
                                    std::u16string& operand, const CliIo& io) {
  // Help is looked for before any parsing, so it wins over mistakes elsewhere in the arguments,
  // and even where it stands as an option's value.
  if (std::any_of(args.begin(), args.end(), [](const std::u16string& a) { return a == u"--help" || a == u"-h"; })) {
    io.writeOut(syntax.usage);
    return kExitOk;
  }
  if (const auto error = Parse(args, syntax, operand)) {
    io.writeErr(std::string(syntax.command) + ": " + *error + "\n" + HelpPointer(syntax.command));
    return kExitUsage;
  }
  return std::nullopt;
}

}  // namespace orvex::cli
