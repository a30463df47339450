// The GNU checksum layout, line by line.
#include "verify/gnu_list_line.h"

#include "verify/checksum_line.h"
#include "verify/checksum_name.h"
#include "verify/hex.h"

namespace orvex::verify {

ListLine ParseGnuLine(std::u16string_view line) {
  ListLine parsed;
  if (IsChecksumLineSkipped(line)) return parsed;
  const bool escaped = line.starts_with(u'\\');
  if (escaped) line.remove_prefix(1);
  std::size_t digits = 0;
  while (digits < line.size() && IsHexDigit(line[digits])) ++digits;
  // Two characters part digest and name: a blank, then a blank or "*".
  const std::u16string_view separator = line.substr(digits, 2);
  const bool windowsMakerLine = digits == 0 && separator == u" *" && !escaped;
  if ((digits == 0 && !windowsMakerLine) || (separator != u"  " && separator != u" *")) {
    parsed.problem = LineProblem::kNotAnEntry;
    return parsed;
  }
  if (!FillEntry(parsed, line.substr(digits + 2), line.substr(0, digits), escaped)) return parsed;
  if (windowsMakerLine) parsed.problem = LineProblem::kNoDigest;
  return parsed;
}

std::u16string GnuLineText(std::u16string_view path, std::u16string_view digest) {
  const std::u16string name = ListPathToChecksumName(path);
  if (!ChecksumNameNeedsEscape(name)) return std::u16string(digest) + u"  " + name + u"\n";
  return u"\\" + std::u16string(digest) + u"  " + EscapeChecksumName(name) + u"\n";
}

}  // namespace orvex::verify
