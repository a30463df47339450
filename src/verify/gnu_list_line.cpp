// The GNU checksum layout, line by line.
#include "verify/gnu_list_line.h"

#include <optional>

#include "verify/checksum_line.h"
#include "verify/checksum_name.h"
#include "verify/hex.h"

namespace orvex::verify {

namespace {

bool IsBlankOrTab(char16_t c) noexcept { return c == u' ' || c == u'\t'; }

// Where the name starts after the digest's blank or tab at `at`; nothing when
// the line uses the separator the list's earlier lines ruled out.
std::optional<std::size_t> NameStart(std::u16string_view line, std::size_t at, GnuSeparator& separator) {
  const std::size_t rest = line.size() - at;
  const bool marked = rest > 1 && (line[at] == u' ' || line[at] == u'*');
  if (!marked) {
    if (separator == GnuSeparator::kMarked) return std::nullopt;
    separator = GnuSeparator::kOneCharacter;
    return at;
  }
  // After one-character lines, a blank or "*" belongs to the name.
  if (separator == GnuSeparator::kOneCharacter) return at;
  separator = GnuSeparator::kMarked;
  return at + 1;
}

}  // namespace

ListLine ParseGnuLine(std::u16string_view line, GnuSeparator& separator) {
  ListLine parsed;
  if (IsChecksumLineSkipped(line)) return parsed;
  if (line.starts_with(u" *")) {
    if (FillEntry(parsed, line.substr(2), u"", false)) parsed.problem = LineProblem::kNoDigest;
    return parsed;
  }
  std::size_t at = 0;
  while (at < line.size() && IsBlankOrTab(line[at])) ++at;
  const bool escaped = at < line.size() && line[at] == u'\\';
  if (escaped) ++at;
  std::size_t digitsEnd = at;
  while (digitsEnd < line.size() && IsHexDigit(line[digitsEnd])) ++digitsEnd;
  const std::u16string_view digest = line.substr(at, digitsEnd - at);
  // A short digest is told as such only before a two-character separator:
  // "add on.pak=..." is no line of this layout.
  const bool oneCharacter = digitsEnd + 1 < line.size() && line[digitsEnd + 1] != u' ' && line[digitsEnd + 1] != u'*';
  if (digest.empty() || digitsEnd >= line.size() || !IsBlankOrTab(line[digitsEnd]) ||
      (oneCharacter && !IsSha256Hex(digest))) {
    parsed.problem = LineProblem::kNotAnEntry;
    return parsed;
  }
  const std::optional<std::size_t> name = NameStart(line, digitsEnd + 1, separator);
  if (!name) {
    parsed.problem = LineProblem::kNotAnEntry;
    return parsed;
  }
  (void)FillEntry(parsed, line.substr(*name), digest, escaped);
  return parsed;
}

std::u16string GnuLineText(std::u16string_view path, std::u16string_view digest) {
  const std::u16string name = ListPathToChecksumName(path);
  if (!ChecksumNameNeedsEscape(name)) return std::u16string(digest) + u"  " + name + u"\n";
  return u"\\" + std::u16string(digest) + u"  " + EscapeChecksumName(name) + u"\n";
}

}  // namespace orvex::verify
