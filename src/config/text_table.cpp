// Text-table parsing and lookup.
#include "config/text_table.h"

#include <vector>

#include "config/text_file.h"
#include "platform/file.h"

namespace orvex::config {

// Fills a key-to-text map from a UTF-8 file and answers lookups in it. LoadFile passes the bytes
// to LoadBytes, which sorts entries into two maps and merges them by `language`; changing that
// field afterwards has no effect until the next load. LookupText falls back to the caller's
// default, and FillPlaceholders puts values into a text.
bool TextTable::LoadFile(const std::u16string& path) {
  std::vector<std::uint8_t> bytes;
  if (!platform::ReadWholeFile(path, bytes)) return false;
  LoadBytes(bytes);
  return true;
}

void TextTable::LoadBytes(std::span<const std::uint8_t> bytes) {
  const std::u16string text = DecodeUtf8Text(bytes);
  std::map<std::u16string, std::u16string, std::less<>> base;
  std::map<std::u16string, std::u16string, std::less<>> japanese;
  bool inJapanese = false;
  for (const std::u16string_view line : SplitLines(text)) {
    // Unlike the settings files, leading blanks are part of the line here.
    if (line.empty() || line.starts_with(u"//") || line.front() == u'#' || line.front() == u';') continue;
    if (line.front() == u'[') {
      // Any line starting with "[" sets the section anew, so "[JP]" or another name leads back to
      // the base texts.
      inJapanese = line.size() >= 4 && line.find(u"[jp]") != std::u16string_view::npos;
      continue;
    }
    // Only the first "=" splits: "A = b=c" gives the key "A" and the value " b=c", blank kept.
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos) continue;
    std::u16string_view key = line.substr(0, equals);
    while (!key.empty() && key.back() == u' ') key.remove_suffix(1);  // spaces only, not tabs
    (inJapanese ? japanese : base).insert_or_assign(std::u16string(key), std::u16string(line.substr(equals + 1)));
  }
  // Old texts are dropped, not merged. The last duplicate within a section wins, and "[jp]" texts
  // win wherever the section stands in the file.
  texts = std::move(base);
  if (language == u"jp") {
    for (auto& [key, value] : japanese) texts.insert_or_assign(key, std::move(value));
  }
}

std::u16string TableLanguage(std::u16string_view configuredLanguage) {
  return configuredLanguage == u"en" ? u"en" : u"jp";
}

std::u16string LookupText(const TextTable& table, std::u16string_view key, std::u16string_view defaultText) {
  const auto found = table.texts.find(key);
  return found == table.texts.end() ? std::u16string(defaultText) : found->second;
}

std::u16string FillPlaceholders(std::u16string_view text, std::span<const std::u16string> values) {
  std::u16string filled;
  filled.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t next = i + 1 < text.size() ? text[i + 1] : u'\0';
    // One digit counts, so "%12" is the first value followed by "2"; with two values, "%3" stays.
    const auto number = static_cast<std::size_t>(next - u'0');
    if (text[i] == u'%' && next >= u'1' && next <= u'9' && number <= values.size()) {
      filled += values[number - 1];
      ++i;
    } else {
      filled += text[i];
    }
  }
  return filled;
}

}  // namespace orvex::config
