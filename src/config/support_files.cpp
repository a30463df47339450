// Pack-or-disk choice for the support files and the configuration start-up.
#include "config/support_files.h"

#include "config/ini_document.h"
#include "config/resolve_path.h"
#include "pack/data_source.h"
#include "platform/file.h"

namespace orvex::config {

// Starts up the configuration, taking each support file from the open pack if it can be read there
// and from disk otherwise. LoadConfiguration runs the steps in a fixed order, since each needs the
// one before: the ini file names the pack and its password, the pack may hold the user
// configuration, and that configuration gives the language and paths for the text tables. Each
// loader also returns where its file came from.
SupportFileOrigin ReadSupportFile(pack::DataSource& dataSource, std::u16string_view entryName,
                                  const std::u16string& diskPath, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  // An entry that reads successfully but is empty still counts as found, so the disk copy is not
  // tried.
  if (dataSource.IsPackOpen() && dataSource.ReadFile(std::u16string(entryName), bytes)) {
    return {SupportFileOrigin::Kind::kPack, {}};
  }
  if (platform::ReadWholeFile(diskPath, bytes)) return {SupportFileOrigin::Kind::kDisk, diskPath};
  // Drops anything a failed read may have left, so callers can take empty bytes as nothing to
  // load.
  bytes.clear();
  return {};
}

SupportFileOrigin LoadUserConfig(UserConfig& userConfig, std::u16string_view baseFolder, const AppIni& appIni,
                                 pack::DataSource& dataSource) {
  std::vector<std::uint8_t> bytes;
  const SupportFileOrigin origin =
      ReadSupportFile(dataSource, kUserConfigFileName,
                      ResolvePath(baseFolder, appIni.configFilePath, kUserConfigFileName), bytes);
  IniDocument ini;
  // An empty entry or file leaves every default; so does a missing one.
  if (ini.LoadBytes(bytes)) {
    // The order matters where both sections set the same key: "jp" is applied last.
    ApplyConfigSection(userConfig, ini, u"default");
    ApplyConfigSection(userConfig, ini, u"jp");
  }
  return origin;
}

namespace {

// The pack is searched under the fixed fileName; configuredPath affects only where the disk copy
// is looked for.
SupportFileOrigin LoadTextTable(TextTable& table, std::u16string_view fileName, std::u16string_view configuredPath,
                                std::u16string_view baseFolder, pack::DataSource& dataSource) {
  std::vector<std::uint8_t> bytes;
  const SupportFileOrigin origin =
      ReadSupportFile(dataSource, fileName, ResolvePath(baseFolder, configuredPath, fileName), bytes);
  // An empty pack entry leaves the table as it was; an empty file empties it.
  if (origin.kind == SupportFileOrigin::Kind::kDisk || !bytes.empty()) table.LoadBytes(bytes);
  return origin;
}

}  // namespace

TextTableOrigins LoadTextTables(TextTable& guiTexts, TextTable& messageTexts, std::u16string_view baseFolder,
                                const UserConfig& userConfig, pack::DataSource& dataSource) {
  // Set before either table's bytes are loaded, and shared by both tables.
  guiTexts.language = TableLanguage(userConfig.language);
  messageTexts.language = guiTexts.language;
  TextTableOrigins origins;
  origins.gui = LoadTextTable(guiTexts, kGuiTextFileName, userConfig.guiFilePath, baseFolder, dataSource);
  origins.message =
      LoadTextTable(messageTexts, kMessageTextFileName, userConfig.messageFilePath, baseFolder, dataSource);
  return origins;
}

ConfigOrigins LoadConfiguration(std::u16string_view baseFolder, AppIni& appIni, pack::DataSource& dataSource,
                                UserConfig& userConfig, TextTable& guiTexts, TextTable& messageTexts) {
  // Must come before ReadAppIni, which returns at once while iniPath is empty.
  appIni.iniPath = IniPathFor(baseFolder);
  ReadAppIni(appIni);
  (void)dataSource.Open(std::u16string(baseFolder), appIni.folderName, appIni.password);
  // The result of opening the pack is dropped because a pack is optional: ReadSupportFile checks
  // IsPackOpen itself and goes to disk without one.
  ConfigOrigins origins;
  origins.userConfig = LoadUserConfig(userConfig, baseFolder, appIni, dataSource);
  // Needs the finished userConfig, whose language and two table paths are used here.
  const TextTableOrigins tables = LoadTextTables(guiTexts, messageTexts, baseFolder, userConfig, dataSource);
  origins.guiTexts = tables.gui;
  origins.messageTexts = tables.message;
  return origins;
}

}  // namespace orvex::config
