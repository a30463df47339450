// What `orvex settings` and `orvex texts` share: the "[--base DIR]" arguments
// and the configuration loaded exactly as the window's start-up loads it.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli_io.h"

#include "config/app_ini.h"
#include "config/support_files.h"
#include "config/text_table.h"
#include "config/user_config.h"
#include "pack/data_source.h"

namespace orvex::cli {

// Runs a "[--base DIR]" command: prints its help or a usage error itself, and
// otherwise hands `run` the program's folder (DIR, or the current folder).
[[nodiscard]] int RunWithBaseFolder(std::span<const std::u16string> args, const CliIo& io, std::string_view name,
                                    std::string_view usage,
                                    const std::function<int(const std::u16string& baseFolder)>& run);

// The records the window holds, loaded read-only: nothing is written.
struct LoadedConfiguration {
  config::AppIni appIni;
  pack::DataSource dataSource;
  config::UserConfig userConfig;
  config::TextTable guiTexts;
  config::TextTable messageTexts;
  config::ConfigOrigins origins;

  explicit LoadedConfiguration(const std::u16string& baseFolder);
};

}  // namespace orvex::cli
