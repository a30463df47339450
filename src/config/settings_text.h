// The settings box's text (fixed English, not looked up) and the hashed-list
// path it shows, shared by the window and `orvex settings`.
#pragma once

#include <string>
#include <string_view>

#include "config/app_ini.h"
#include "config/user_config.h"

namespace orvex::config {

// The command-line list path when one was given, else FileListPath resolved
// against baseFolder with the default name "Orvex_filelist.qpk".
[[nodiscard]] std::u16string HashListPath(std::u16string_view baseFolder, std::u16string_view listPathOverride,
                                          const UserConfig& userConfig);

// "Current Settings:" and its lines, CR LF between them, no line end after
// the last one.
[[nodiscard]] std::u16string BuildSettingsText(const UserConfig& userConfig, const AppIni& appIni,
                                               std::u16string_view listPath, bool packOpen);

}  // namespace orvex::config
