// The user configuration "Orvex_config_u.txt": the result log's font and
// colours, the language of the texts, and where the hashed list and the two
// text tables lie. Sections "default" then "jp" apply, in that order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/ini_document.h"

namespace orvex::config {

inline constexpr std::u16string_view kUserConfigFileName = u"Orvex_config_u.txt";

// A Windows COLORREF: 0x00BBGGRR, red in the lowest byte.
using ColorRef = std::uint32_t;

[[nodiscard]] constexpr ColorRef MakeColorRef(std::uint8_t red, std::uint8_t green, std::uint8_t blue) noexcept {
  return ColorRef {red} | (ColorRef {green} << 8) | (ColorRef {blue} << 16);
}

struct UserConfig {
  std::u16string fontName = u"ＭＳ ゴシック";
  std::int32_t fontSize = 14;  // character height in pixels, 6 to 72
  std::u16string language = u"jp";
  std::u16string fileListPath;  // empty: the default name in the program's folder
  std::u16string guiFilePath;
  std::u16string messageFilePath;
  ColorRef memoBgColor = MakeColorRef(18, 18, 18);
  ColorRef memoTextColor = MakeColorRef(255, 255, 255);
  // HashThreads: the threads a run hashes on; 0 lets the program choose for
  // the drive, 1 to 256 force that many.
  std::uint32_t hashThreads = 0;
  // QuickStart=1: Start checks as Tools > Quick check does; 0 or no key, a
  // full read.
  bool quickStart = false;
  // RepairSource: the web address (http:// or https://) of a pack, or of a
  // folder when it ends in "/", that Tools > Repair broken files can download
  // good copies from, as written; empty: none. Only an address the download
  // code accepts is taken.
  std::u16string repairSource;
};

inline constexpr std::int32_t kMinFontSize = 6;
inline constexpr std::int32_t kMaxFontSize = 72;
inline constexpr std::int32_t kMaxHashThreads = 256;

// Copies the recognised keys of one section into the record: texts when not
// empty, FontSize when it reads within 6 to 72, paths whenever present (an
// empty path cancels an earlier one), colours when ParseColor takes them,
// HashThreads when it reads within 0 to 256, RepairSource when it is a web
// address that can be read.
void ApplyConfigSection(UserConfig& config, const IniDocument& ini, std::u16string_view section);

// "#RRGGBB" or "RRGGBB", hexadecimal digits of either case, nothing else (no
// blanks). `color` changes only on success.
[[nodiscard]] bool ParseColor(std::u16string_view text, ColorRef& color) noexcept;

}  // namespace orvex::config
