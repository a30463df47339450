// What `orvex settings` and `orvex texts` share: the "[--base DIR]" arguments
// and the configuration loaded exactly as the window's start-up loads it.
#pragma once

#include <span>
#include <string>

#include "config/app_ini.h"
#include "config/support_files.h"
#include "config/text_table.h"
#include "config/user_config.h"
#include "pack/data_source.h"

namespace orvex::cli {

enum class BaseArgsOutcome { kRun, kHelp, kError };

// DIR stands for the program's folder; without it, the current folder.
[[nodiscard]] BaseArgsOutcome ParseBaseFolderArgs(std::span<const std::u16string> args, std::u16string& baseFolder,
                                                  std::string& error);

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
