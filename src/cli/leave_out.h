// The options that leave files out of a folder's listing, shared by
// `orvex make` and `orvex verify --extra`: --exclude PATTERN, --exclude-from
// FILE and --include-own-files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_io.h"
#include "cli/command_options.h"
#include "select/path_pattern.h"

namespace orvex::cli {

struct LeaveOutArgs {
  std::vector<std::u16string> patterns;      // --exclude, each as given
  std::vector<std::u16string> patternFiles;  // --exclude-from
  bool includeOwnFiles = false;
  [[nodiscard]] bool Given() const noexcept {
    return !patterns.empty() || !patternFiles.empty() || includeOwnFiles;
  }
};

[[nodiscard]] CommandOption ExcludeOption(LeaveOutArgs& args);
[[nodiscard]] CommandOption ExcludeFromOption(LeaveOutArgs& args);
[[nodiscard]] CommandOption IncludeOwnFilesOption(LeaveOutArgs& args);

// The filter the options ask for: every pattern, and the program's own
// changing files at the folder's top unless --include-own-files; letter case
// as the platform's file systems treat it. Nothing when a pattern is
// malformed or a patterns file cannot be read, said after "`command`: ".
[[nodiscard]] std::optional<select::PathFilter> LeaveOutFilter(std::string_view command, const LeaveOutArgs& args,
                                                               const CliIo& io);

// Drops every path the filter matches from `paths`; gives how many went.
std::size_t LeaveOut(const select::PathFilter& filter, std::vector<std::u16string>& paths);

}  // namespace orvex::cli
