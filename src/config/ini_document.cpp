// IniDocument parsing and typed reads.
#include "config/ini_document.h"

#include <vector>

#include "config/text_file.h"
#include "platform/file.h"

namespace orvex::config {

// Parses ini text into a two-level map of sections and keys, and converts values on request.
// LoadFile and LoadBytes decode their bytes and hand the text to LoadText; the typed getters look
// values up through Find. Values stay stored as text, so a number that does not parse shows up
// only when it is read, where the caller's default replaces it. Each load clears the old content
// first, so a failed one leaves an empty document.
bool IniDocument::LoadFile(const std::u16string& path) {
  sections.clear();
  std::vector<std::uint8_t> bytes;
  if (!platform::ReadWholeFile(path, bytes)) return false;
  LoadText(DecodeText(bytes));
  return true;
}

bool IniDocument::LoadBytes(std::span<const std::uint8_t> bytes) {
  sections.clear();
  if (bytes.empty()) return false;
  LoadText(DecodeText(bytes));
  return true;
}

void IniDocument::LoadText(std::u16string_view text) {
  sections.clear();
  std::u16string current;
  for (std::u16string_view line : SplitLines(text)) {
    line = TrimLeadingBlanks(line);
    // Comments count only at the start of a line. In "X=5 // left" the value is "5 // left", which
    // GetInt still reads as 5.
    if (line.empty() || line.starts_with(u"//") || line.front() == u';' || line.front() == u'#') continue;
    if (line.front() == u'[') {
      // Without a closing bracket the header is ignored and the section stays.
      const std::size_t close = line.find(u']');
      // For "[Window]" the closing bracket is at index 7, so the 6 characters after the opening
      // one are taken, untrimmed.
      if (close != std::u16string_view::npos) current.assign(line.substr(1, close - 1));
      continue;
    }
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos) continue;
    const std::u16string_view key = TrimTrailingBlanks(line.substr(0, equals));
    // The last assignment of a repeated key wins, and a section that appears twice is merged. The
    // split is at the first equals sign, so a value may contain more of them.
    sections[current].insert_or_assign(std::u16string(key), std::u16string(line.substr(equals + 1)));
  }
}

// The pointer refers into the map and does not outlive the next load.
const std::u16string* IniDocument::Find(std::u16string_view section, std::u16string_view key) const {
  const auto s = sections.find(section);
  if (s == sections.end()) return nullptr;
  const auto k = s->second.find(key);
  return k == s->second.end() ? nullptr : &k->second;
}

std::u16string IniDocument::GetString(std::u16string_view section, std::u16string_view key,
                                      std::u16string_view defaultValue) const {
  const std::u16string* value = Find(section, key);
  return value ? *value : std::u16string(defaultValue);
}

std::int32_t IniDocument::GetInt(std::u16string_view section, std::u16string_view key,
                                 std::int32_t defaultValue) const {
  const std::u16string* value = Find(section, key);
  std::int32_t parsed = 0;
  if (value && !value->empty() && ParseLeadingInt32(*value, parsed)) return parsed;
  return defaultValue;
}

bool IniDocument::GetBool(std::u16string_view section, std::u16string_view key, bool defaultValue) const {
  const std::u16string* value = Find(section, key);
  if (!value || value->empty()) return defaultValue;
  // Only the first character counts and blanks are not skipped: "Yes" is true, while "on" and " 1"
  // are false, whatever the default.
  return std::u16string_view(u"1tTyY").find(value->front()) != std::u16string_view::npos;
}

bool ParseLeadingInt32(std::u16string_view text, std::int32_t& value) noexcept {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  const std::size_t firstDigit = i;
  // One past the magnitude of INT32_MIN is enough to know a number is out of range.
  constexpr std::int64_t kLimit = std::int64_t {1} << 31;
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - u'0');
    // Holding the value at 2^31 + 1 keeps a long run of digits from overflowing 64 bits while
    // still marking it out of range.
    if (magnitude > kLimit) magnitude = kLimit + 1;
  }
  if (i == firstDigit) return false;
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  // The range is uneven: "-2147483648" is accepted and "2147483648" is refused, leaving value
  // untouched.
  if (signedValue < -kLimit || signedValue > kLimit - 1) return false;
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

}  // namespace orvex::config
