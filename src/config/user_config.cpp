// The user configuration's value rules.
#include "config/user_config.h"

#include "web/web_address.h"

namespace orvex::config {
namespace {

// Copies one section's recognised keys from an ini document into UserConfig, through helpers that
// leave a field alone when its key is missing or its value refused. Calls to ApplyConfigSection
// therefore layer: a later section replaces just the fields it gives acceptable values for, and
// earlier values or defaults remain elsewhere. HexDigit returns -1 for a character that is no
// hexadecimal digit, which makes ParseColor refuse the whole text.
int HexDigit(char16_t c) noexcept {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// An empty value counts as not given, so a later section cannot blank an earlier font name or
// language.
void TakeNonEmpty(const IniDocument& ini, std::u16string_view section, std::u16string_view key,
                  std::u16string& field) {
  const std::u16string* value = ini.Find(section, key);
  if (value && !value->empty()) field = *value;
}

// Unlike TakeNonEmpty, an empty value is copied too, which lets a later section clear a path.
void TakePresent(const IniDocument& ini, std::u16string_view section, std::u16string_view key,
                 std::u16string& field) {
  if (const std::u16string* value = ini.Find(section, key)) field = *value;
}

// A decimal value within `low` to `high`, read as FontSize is; others are ignored.
template <typename Field>
void TakeNumber(const IniDocument& ini, std::u16string_view section, std::u16string_view key, std::int32_t low,
                std::int32_t high, Field& field) {
  const std::u16string* value = ini.Find(section, key);
  if (value == nullptr || value->empty()) return;
  std::int32_t parsed = 0;
  // The range is checked while the number is still signed, before the cast to Field: -1 would turn
  // into a huge thread count and 2 into true. A FontSize of 5 is ignored and the field keeps its
  // value, 14 by default.
  if (ParseLeadingInt32(*value, parsed) && parsed >= low && parsed <= high) field = static_cast<Field>(parsed);
}

void TakeColor(const IniDocument& ini, std::u16string_view section, std::u16string_view key, ColorRef& field) {
  // The result can be dropped because ParseColor leaves the field untouched when it fails.
  if (const std::u16string* value = ini.Find(section, key)) (void)ParseColor(*value, field);
}

// Any other value, empty included, leaves the field as it was.
void TakeWebAddress(const IniDocument& ini, std::u16string_view section, std::u16string_view key,
                    std::u16string& field) {
  const std::u16string* value = ini.Find(section, key);
  web::WebAddress address;
  std::string reason;
  // Parsing serves only as a test here; the parsed address and the reason are discarded and the
  // original text is stored.
  if (value != nullptr && web::ParseWebAddress(*value, address, reason)) field = *value;
}

}  // namespace

void ApplyConfigSection(UserConfig& config, const IniDocument& ini, std::u16string_view section) {
  TakeNonEmpty(ini, section, u"FontName", config.fontName);
  TakeNumber(ini, section, u"FontSize", kMinFontSize, kMaxFontSize, config.fontSize);
  TakeNonEmpty(ini, section, u"Language", config.language);
  TakePresent(ini, section, u"FileListPath", config.fileListPath);
  TakePresent(ini, section, u"GuiFilePath", config.guiFilePath);
  TakePresent(ini, section, u"MessageFilePath", config.messageFilePath);
  TakeColor(ini, section, u"MemoBgColor", config.memoBgColor);
  TakeColor(ini, section, u"MemoTextColor", config.memoTextColor);
  TakeNumber(ini, section, u"HashThreads", 0, kMaxHashThreads, config.hashThreads);
  TakeNumber(ini, section, u"QuickStart", 0, 1, config.quickStart);
  TakeWebAddress(ini, section, u"RepairSource", config.repairSource);
}

bool ParseColor(std::u16string_view text, ColorRef& color) noexcept {
  // Just one "#" is removed, so "##12345" reaches the digit loop with six characters and fails on
  // the second "#".
  if (!text.empty() && text.front() == u'#') text.remove_prefix(1);
  if (text.size() != 6) return false;
  int channels[3] = {};
  for (std::size_t i = 0; i < 6; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return false;
    // Digits 0 and 1 build red, 2 and 3 green, 4 and 5 blue: "1F" becomes 1 * 16 + 15 = 31. Two
    // digits reach 255 at most, so the casts below lose nothing.
    channels[i / 2] = channels[i / 2] * 16 + digit;
  }
  // Reached only after all six digits pass; "#FF8000" gives 0x000080FF.
  color = MakeColorRef(static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
                       static_cast<std::uint8_t>(channels[2]));
  return true;
}

}  // namespace orvex::config
