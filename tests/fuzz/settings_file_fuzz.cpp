// Fuzz target: a settings file ("Orvex.dat", the user configuration) over
// arbitrary bytes: decoding, IniDocument, the typed reads, the user
// configuration's value rules and the close-time rewrite of the window keys.
// Run: cmake --preset linux-fuzz && cmake --build --preset linux-fuzz &&
//      build/linux-fuzz/tests/fuzz/settings_file_fuzz tests/fuzz/corpus/settings_file
#include <cstddef>
#include <cstdint>

#include "config/app_ini.h"
#include "config/ini_document.h"
#include "config/text_file.h"
#include "config/user_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex::config;
  IniDocument ini;
  if (ini.LoadBytes({data, size}) == (size == 0)) __builtin_trap();
  // Invariants: section names hold no "]", keys no "=" and no trailing blank.
  for (const auto& [section, keys] : ini.sections) {
    if (section.find(u']') != std::u16string::npos) __builtin_trap();
    for (const auto& [key, value] : keys) {
      if (key.find(u'=') != std::u16string::npos) __builtin_trap();
      if (!key.empty() && IsBlank(key.back())) __builtin_trap();
      if (ini.GetString(section, key, u"\uFFFF") != value) __builtin_trap();
      (void)ini.GetInt(section, key, 0);
      (void)ini.GetBool(section, key, false);
    }
  }
  UserConfig config;
  ApplyConfigSection(config, ini, u"default");
  ApplyConfigSection(config, ini, u"jp");
  if (config.fontSize < kMinFontSize || config.fontSize > kMaxFontSize) __builtin_trap();
  if (config.fontName.empty() || config.language.empty()) __builtin_trap();

  // The rewrite keeps everything but the window keys: a second pass changes nothing.
  AppIni appIni;
  appIni.x = -5;
  appIni.maximized = true;
  const std::u16string once = RewriteWindowLines(DecodeText({data, size}), appIni);
  if (!once.empty() && !once.ends_with(u"\r\n")) __builtin_trap();
  if (RewriteWindowLines(once, appIni) != once) __builtin_trap();
  return 0;
}
