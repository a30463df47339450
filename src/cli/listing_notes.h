// What the console tools say about the links a folder listing left out.
#pragma once

#include <string>
#include <string_view>

#include "cli/cli_io.h"
#include "platform/folder.h"

namespace orvex::cli {

// Why a link was left out: "it points outside the folder" and so on.
[[nodiscard]] std::string_view LeftOutLinkText(platform::LinkLeftOut why);

// One line on standard error per link left out, after "`tool`: ":
// "skipped link 'fonts\a.ttf': it points outside the folder". `folder`,
// unless empty, is put before each relative path.
void TellLeftOutLinks(std::string_view tool, const std::u16string& folder, const platform::ListingNotes& notes,
                      const CliIo& io);

}  // namespace orvex::cli
