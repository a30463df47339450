// The application settings file "Orvex.dat" next to the program: window
// placement, where the user configuration lies, the pack's name and password,
// and two switches. Read once at start-up, written once when the window closes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::config {

inline constexpr std::u16string_view kIniFileName = u"Orvex.dat";

struct AppIni {
  std::int32_t x = -1;  // -1 (x or y): centre the window on start
  std::int32_t y = -1;
  std::int32_t width = 700;
  std::int32_t height = 500;
  bool maximized = false;
  std::u16string configFilePath;  // [Config]
  std::u16string folderName = u"Orvex";  // [Pack]: the pack is folderName + ".qpk"
  std::u16string password;
  bool autoStart = false;  // [App]
  bool showOkFiles = true;
  std::u16string iniPath;  // full path of the file; nothing is read or written while empty
};

// baseFolder + "\" + "Orvex.dat".
[[nodiscard]] std::u16string IniPathFor(std::u16string_view baseFolder);

// Fills the record from the file at iniPath. A file that cannot be read leaves
// every field as it is; a key that is missing or does not read takes its default.
void ReadAppIni(AppIni& appIni);

// The close-time write: the full template when nothing exists at iniPath,
// otherwise the in-place update of the window keys. False when nothing was
// written; callers do not report it.
bool SaveAppIni(const AppIni& appIni);

// Writes the complete 33-line commented file from the record.
bool WriteIniTemplate(const AppIni& appIni);

// Rewrites X, Y, Width, Height and Maximized wherever they stand inside a
// "[Window]" section and keeps every other line; an unreadable or empty file,
// or one whose decoding stops at a zero byte, is left alone (false).
bool RewriteWindowSection(const AppIni& appIni);

// The texts the two writers produce, CR LF after every line.
[[nodiscard]] std::u16string BuildIniTemplate(const AppIni& appIni);
[[nodiscard]] std::u16string RewriteWindowLines(std::u16string_view text, const AppIni& appIni);

}  // namespace orvex::config
