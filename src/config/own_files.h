// The files the program writes into its own folder and rewrites as it runs,
// which a list of that folder's files therefore leaves out by default.
#pragma once

#include <array>
#include <string_view>

#include "config/app_ini.h"
#include "config/resolve_path.h"

namespace orvex::config {

// The last completed verify run's per-file results, kept in the program's
// folder in the console's JSON report layout.
inline constexpr std::u16string_view kKeptResultsName = u"Orvex_lastrun.json";

// Rewritten at every close of the window, every verify run and every list it
// makes. The user configuration and the text tables are only read, so a
// change to them is a real change.
inline constexpr std::array<std::u16string_view, 3> kOwnChangingFiles = {kIniFileName, kKeptResultsName,
                                                                        kFileListName};

}  // namespace orvex::config
