// Parser of the hashed list format.
#include "verify/hash_list.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <string_view>

#include "platform/file.h"
#include "text/utf.h"

namespace orvex::verify {
namespace {

constexpr std::u16string_view kReadSizeKey = u"ReadSize=";

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A signed decimal 64-bit number after optional blanks and sign, up to the
// first non-digit. Nothing when there is no digit or the value does not fit.
std::optional<std::int64_t> ParseSignedDecimal(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i >= text.size() || !IsDigit(text[i])) return std::nullopt;
  // Accumulate as a negative number: its range reaches INT64_MIN.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const int digit = text[i] - u'0';
    if (value < (kMin + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  if (value == kMin) return std::nullopt;
  return -value;
}

void ApplyComment(HashList& list, std::u16string_view line) {
  if (line.size() < kReadSizeKey.size()) return;
  const std::size_t at = line.find(kReadSizeKey);
  if (at == std::u16string_view::npos) return;
  // A setting we cannot read leaves the size as it was.
  if (const auto value = ParseSignedDecimal(line.substr(at + kReadSizeKey.size()))) {
    list.readSize = static_cast<std::uint64_t>(*value);
  }
}

void AddEntry(HashList& list, std::u16string_view line, std::size_t equals) {
  HashListEntry entry;
  entry.relativePath.assign(line.substr(0, equals));
  std::replace(entry.relativePath.begin(), entry.relativePath.end(), u'/', u'\\');
  entry.digest.assign(line.substr(equals + 1));
  for (char16_t& c : entry.digest) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  list.entries.push_back(std::move(entry));
}

void ParseLine(HashList& list, std::u16string_view line) {
  if (line.empty()) return;
  if (line.starts_with(u"//")) {
    ApplyComment(list, line);
    return;
  }
  const std::size_t equals = line.find(u'=');
  if (equals != std::u16string_view::npos) AddEntry(list, line, equals);
}

// Lines end at CR LF, LF or a lone CR.
void ParseText(HashList& list, std::u16string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) {
      ParseLine(list, text.substr(start));
      return;
    }
    ParseLine(list, text.substr(start, end - start));
    start = end + 1;
    if (text[end] == u'\r' && start < text.size() && text[start] == u'\n') ++start;
  }
}

ListRead ParseInto(HashList& list, std::span<const std::uint8_t> bytes) {
  list.entries.clear();
  list.readSize = 0;
  std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (data.starts_with("\xEF\xBB\xBF")) data.remove_prefix(3);
  // The text ends at the first zero byte, so a UTF-16 list yields nothing.
  data = data.substr(0, data.find('\0'));
  try {
    ParseText(list, text::Utf8ToUtf16(data));
  } catch (const std::bad_alloc&) {
    list.entries.clear();
    list.readSize = 0;
    return ListRead::kCannotRead;
  }
  return list.entries.empty() ? ListRead::kNoEntries : ListRead::kRead;
}

}  // namespace

ListRead ReadHashList(HashList& list, const std::u16string& path, std::string* failureText) {
  list.entries.clear();
  list.readSize = 0;
  std::vector<std::uint8_t> bytes;
  if (!platform::ReadWholeFile(path, bytes, failureText)) return ListRead::kCannotRead;
  return ParseInto(list, bytes);
}

bool ParseHashList(HashList& list, const std::u16string& path) { return ReadHashList(list, path) == ListRead::kRead; }

bool ParseHashListBytes(HashList& list, std::span<const std::uint8_t> bytes) {
  return ParseInto(list, bytes) == ListRead::kRead;
}

}  // namespace orvex::verify
