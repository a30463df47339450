// The program's own list layout, line by line.
#include "verify/orvex_list_line.h"

#include <algorithm>
#include <limits>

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

// A setting we cannot read leaves the size as it was: no value.
std::optional<std::uint64_t> CommentReadSize(std::u16string_view line) {
  const std::size_t at = line.find(kReadSizeKey);
  if (at == std::u16string_view::npos) return std::nullopt;
  const auto value = ParseSignedDecimal(line.substr(at + kReadSizeKey.size()));
  if (!value) return std::nullopt;
  return static_cast<std::uint64_t>(*value);
}

}  // namespace

OrvexLine ParseOrvexLine(std::u16string_view line) {
  OrvexLine parsed;
  if (line.empty()) return parsed;
  if (line.starts_with(u"//")) {
    parsed.kind = OrvexLine::Kind::kComment;
    parsed.readSize = CommentReadSize(line);
    return parsed;
  }
  const std::size_t equals = line.find(u'=');
  if (equals == std::u16string_view::npos) {
    parsed.kind = OrvexLine::Kind::kNotAnEntry;
    return parsed;
  }
  parsed.kind = OrvexLine::Kind::kEntry;
  parsed.entry.relativePath.assign(line.substr(0, equals));
  std::replace(parsed.entry.relativePath.begin(), parsed.entry.relativePath.end(), u'/', u'\\');
  parsed.entry.digest.assign(line.substr(equals + 1));
  for (char16_t& c : parsed.entry.digest) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return parsed;
}

}  // namespace orvex::verify
