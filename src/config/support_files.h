// The start-up loaders of the three support files (user configuration, GUI
// texts, message texts), each taken from the open pack when the pack delivers
// it and otherwise from disk, and the whole configuration start-up in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_ini.h"
#include "config/text_table.h"
#include "config/user_config.h"

namespace orvex::pack {
class DataSource;
}

namespace orvex::config {

// Where a support file's content came from.
struct SupportFileOrigin {
  enum class Kind { kDefaults, kPack, kDisk };
  Kind kind = Kind::kDefaults;  // kDefaults: nothing could be read
  std::u16string diskPath;      // the file read, for kDisk
};

// With a pack open, the entry `entryName` at the pack's root, even when it is
// empty; otherwise, or when the pack cannot deliver it, the file at `diskPath`.
// `bytes` holds the content unless the result is kDefaults.
[[nodiscard]] SupportFileOrigin ReadSupportFile(pack::DataSource& dataSource, std::u16string_view entryName,
                                                const std::u16string& diskPath, std::vector<std::uint8_t>& bytes);

// Applies the sections "default" then "jp" of the user configuration; the disk
// path is ConfigFilePath resolved against baseFolder.
SupportFileOrigin LoadUserConfig(UserConfig& userConfig, std::u16string_view baseFolder, const AppIni& appIni,
                                 pack::DataSource& dataSource);

struct TextTableOrigins {
  SupportFileOrigin gui;
  SupportFileOrigin message;
};

// Sets both tables' language from Language, then loads them; the disk paths
// are GuiFilePath and MessageFilePath resolved against baseFolder. A table
// whose file is missing everywhere, or whose pack entry is empty, stays as it
// was (empty at start-up).
TextTableOrigins LoadTextTables(TextTable& guiTexts, TextTable& messageTexts, std::u16string_view baseFolder,
                                const UserConfig& userConfig, pack::DataSource& dataSource);

struct ConfigOrigins {
  SupportFileOrigin userConfig;
  SupportFileOrigin guiTexts;
  SupportFileOrigin messageTexts;
};

// The start-up order: iniPath and ReadAppIni, the pack (FolderName.qpk with
// Password; a pack that does not open is no error), LoadUserConfig,
// LoadTextTables. The records keep their defaults wherever nothing is read.
ConfigOrigins LoadConfiguration(std::u16string_view baseFolder, AppIni& appIni, pack::DataSource& dataSource,
                                UserConfig& userConfig, TextTable& guiTexts, TextTable& messageTexts);

}  // namespace orvex::config
