// `orvex settings`: the settings in force after start-up, as the window's
// settings box shows them, every field of both settings records, and where
// each support file came from. Read-only: "Orvex.dat" is never written.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/config_load.h"
#include "cli/orvex_cli.h"
#include "config/resolve_path.h"
#include "config/settings_text.h"
#include "text/path_text.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

// Loads the configuration for one base folder and prints it in three blocks parted by blank lines:
// the settings box, the two INI files, then Name=value lines. RunSettingsCommand leaves the
// arguments and the folder to RunWithBaseFolder, whose callback builds a LoadedConfiguration and
// hands it with an OutputBuffer to PrintSettings. The helpers above PrintSettings turn one value
// each into text and keep no state. The loaded record is taken by const reference throughout, so
// what is printed is what loading produced.
constexpr std::string_view kSettingsUsage =
    "Usage: orvex settings [--base DIR]\n"
    "Loads the settings as the window does at start-up from DIR, the program's\n"
    "folder (default: the current folder): Orvex.dat, the pack, the user\n"
    "configuration and the text tables. Prints the settings box, the two INI\n"
    "files to edit and where they are, every setting as Name=value, and where\n"
    "each support file came from. Writes nothing.\n";

std::u16string Decimal(std::int32_t value) { return text::Ascii(std::to_string(value)); }
std::u16string Flag(bool value) { return value ? u"1" : u"0"; }

// The lowest byte of a ColorRef is red and the third is blue, the reverse of how the text reads:
// 0x00332211 prints as "#112233". The masks hold each part to two digits, so '#', six digits and
// the closing zero fill the eight bytes exactly.
std::u16string Color(config::ColorRef color) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", color & 0xFFu, (color >> 8) & 0xFFu, (color >> 16) & 0xFFu);
  return text::Ascii(hex);
}

// The path is added for disk files alone. kDefaults leaves the switch for the return below it,
// which also gives a value outside the enum an answer.
std::u16string Origin(const config::SupportFileOrigin& origin) {
  switch (origin.kind) {
    case config::SupportFileOrigin::Kind::kPack:
      return u"pack";
    case config::SupportFileOrigin::Kind::kDisk:
      return u"disk " + origin.diskPath;
    case config::SupportFileOrigin::Kind::kDefaults:
      break;
  }
  return u"defaults";
}

// The box says "edit the INI files directly"; these are they.
void PrintIniFiles(const LoadedConfiguration& loaded, const std::u16string& baseFolder, OutputBuffer& out) {
  out.Line(u"The INI files:");
  out.Line(u"  " + std::u16string(config::kIniFileName) + u": " + text::JoinToFolder(baseFolder, config::kIniFileName));
  // This path is worked out from ConfigFilePath and the base folder whether or not the file was
  // used, so the user learns where to edit even when the suffixes below say that another source
  // won.
  std::u16string user = u"  " + std::u16string(config::kUserConfigFileName) + u": " +
                        config::ResolvePath(baseFolder, loaded.appIni.configFilePath, config::kUserConfigFileName);
  if (loaded.origins.userConfig.kind == config::SupportFileOrigin::Kind::kPack) {
    user += u" (now read from the pack " + loaded.appIni.folderName + u".qpk, which comes first)";
  } else if (loaded.origins.userConfig.kind == config::SupportFileOrigin::Kind::kDefaults) {
    user += u" (not there: the defaults hold)";
  }
  out.Line(user);
}

void PrintSettings(const LoadedConfiguration& loaded, const std::u16string& baseFolder, OutputBuffer& out) {
  const config::AppIni& ini = loaded.appIni;
  const config::UserConfig& user = loaded.userConfig;
  const std::u16string box = config::BuildSettingsText(user, ini, config::HashListPath(baseFolder, u"", user),
                                                       loaded.dataSource.IsPackOpen());
  // Splits the box at its CRLF pairs, as Line takes one line at a time. "a\r\nb" gives "a" with
  // end 1, goes on at 3, finds no further pair and gives "b". On that last round end is npos, so
  // the length is far too large and substr cuts it to the rest. A box ending in CRLF yields a
  // closing blank line.
  for (std::size_t start = 0;;) {
    const std::size_t end = box.find(u"\r\n", start);
    out.Line(std::u16string_view(box).substr(start, end - start));
    if (end == std::u16string::npos) break;
    start = end + 2;
  }
  out.Line(u"");
  PrintIniFiles(loaded, baseFolder, out);
  out.Line(u"");

  // The order here is the order of the output. Names are views of literals and constants, while
  // values are strings of their own because many are built on the spot. For the password the line
  // tells whether one is set, so its text stays out of output that may be pasted elsewhere; keep
  // that when adding fields.
  const std::pair<std::u16string_view, std::u16string> fields[] = {
      {u"X", Decimal(ini.x)},
      {u"Y", Decimal(ini.y)},
      {u"Width", Decimal(ini.width)},
      {u"Height", Decimal(ini.height)},
      {u"Maximized", Flag(ini.maximized)},
      {u"ConfigFilePath", ini.configFilePath},
      {u"FolderName", ini.folderName},
      {u"Password", ini.password.empty() ? u"(empty)" : u"(set)"},
      {u"AutoStart", Flag(ini.autoStart)},
      {u"ShowOkFiles", Flag(ini.showOkFiles)},
      {u"FontName", user.fontName},
      {u"FontSize", Decimal(user.fontSize)},
      {u"Language", user.language},
      {u"FileListPath", user.fileListPath},
      {u"GuiFilePath", user.guiFilePath},
      {u"MessageFilePath", user.messageFilePath},
      {u"MemoBgColor", Color(user.memoBgColor)},
      {u"MemoTextColor", Color(user.memoTextColor)},
      {u"HashThreads", Decimal(static_cast<std::int32_t>(user.hashThreads))},
      {u"QuickStart", Decimal(user.quickStart ? 1 : 0)},
      {u"RepairSource", user.repairSource},
      {config::kUserConfigFileName, Origin(loaded.origins.userConfig)},
      {config::kGuiTextFileName, Origin(loaded.origins.guiTexts)},
      {config::kMessageTextFileName, Origin(loaded.origins.messageTexts)},
  };
  for (const auto& [name, value] : fields) {
    std::u16string line(name);
    line += u'=';
    line += value;
    out.Line(line);
  }
}

}  // namespace

int RunSettingsCommand(std::span<const std::u16string> args, const CliIo& io) {
  return RunWithBaseFolder(args, io, "settings", kSettingsUsage, [&io](const std::u16string& baseFolder) {
    const LoadedConfiguration loaded(baseFolder);
    OutputBuffer out(io);
    PrintSettings(loaded, baseFolder, out);
    return kExitOk;
  });
}

}  // namespace orvex::cli
