// The console's word on listed files that are only in the cloud, shared by
// verify and repair: the --no-recall option and the line said before a run
// that would download them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_io.h"
#include "cli/command_options.h"
#include "cli/list_input.h"
#include "verify/cloud_only.h"

namespace orvex::cli {

// "--no-recall" into `noRecall`, appended to `options`.
void AddNoRecallOption(std::vector<CommandOption>& options, bool& noRecall);

// The line said before the run when `cloud` holds any entry: how many files
// reading downloads and how much, or that --no-recall leaves them unread.
[[nodiscard]] std::string CloudOnlyLine(const verify::CloudOnlyEntries& cloud, bool noRecall);

// The cloud-only entries among those `entries` gives (all are taken), found
// before the run and said on standard error after "`command`: ".
[[nodiscard]] verify::CloudOnlyEntries TellCloudOnly(std::string_view command, verify::EntrySource& entries,
                                                     const std::u16string& baseFolder, bool noRecall, const CliIo& io);

// The same over a checked list, read again only where the system may keep
// files in the cloud. False, and said, when the list cannot be opened again.
[[nodiscard]] bool FindCloudOnly(std::string_view command, const CheckedList& list, const std::u16string& baseFolder,
                                 bool noRecall, verify::CloudOnlyEntries& cloud, const CliIo& io);

// The lines of a result left unread: the result log's, then "  Cannot be
// read: not downloaded".
[[nodiscard]] std::vector<std::u16string> LeftUnreadLines(const verify::FileResult& result);

}  // namespace orvex::cli
