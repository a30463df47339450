// The command-line rule for the hashed-list path.
#include "app/command_line.h"

namespace orvex::app {

std::u16string ListPathFromCommandLine(std::u16string_view commandLine) {
  if (commandLine.empty() || commandLine.front() != u'"') return std::u16string(commandLine);
  const std::u16string_view quoted = commandLine.substr(1);
  return std::u16string(quoted.substr(0, quoted.find(u'"')));
}

}  // namespace orvex::app
