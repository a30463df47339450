// The BSD tag layout, line by line.
#include "verify/bsd_list_line.h"

#include "verify/checksum_line.h"
#include "verify/checksum_name.h"

namespace orvex::verify {
namespace {

constexpr std::u16string_view kSha256Tag = u"SHA256";

// Tags name a hash: letters, digits, "-" and "/" ("SHA512/256", "BLAKE2b").
bool IsTagCharacter(char16_t c) noexcept {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
         c == u'/';
}

}  // namespace

ListLine ParseBsdLine(std::u16string_view line) {
  ListLine parsed;
  if (IsChecksumLineSkipped(line)) return parsed;
  const bool escaped = line.starts_with(u'\\');
  if (escaped) line.remove_prefix(1);
  std::size_t tagEnd = 0;
  while (tagEnd < line.size() && IsTagCharacter(line[tagEnd])) ++tagEnd;
  // The digest holds no ")", so the last ") = " ends the name whatever it holds.
  const std::size_t nameEnd = line.rfind(u") = ");
  if (tagEnd == 0 || line.substr(tagEnd, 2) != u" (" || nameEnd == std::u16string_view::npos ||
      nameEnd < tagEnd + 2) {
    parsed.problem = LineProblem::kNotAnEntry;
    return parsed;
  }
  const std::u16string_view tag = line.substr(0, tagEnd);
  if (tag != kSha256Tag) {
    parsed.problem = LineProblem::kOtherAlgorithm;
    parsed.detail.assign(tag);
    return parsed;
  }
  const std::u16string_view digest = line.substr(nameEnd + 4);
  if (digest.empty()) {
    parsed.problem = LineProblem::kDigestNotHex;
    parsed.detail = u"0";
    return parsed;
  }
  (void)FillEntry(parsed, line.substr(tagEnd + 2, nameEnd - tagEnd - 2), digest, escaped);
  return parsed;
}

std::u16string BsdLineText(std::u16string_view path, std::u16string_view digest) {
  const std::u16string name = ListPathToChecksumName(path);
  const bool escape = ChecksumNameNeedsEscape(name);
  std::u16string text = escape ? u"\\" : u"";
  text.append(kSha256Tag).append(u" (").append(escape ? EscapeChecksumName(name) : name);
  return text.append(u") = ").append(digest).append(u"\n");
}

}  // namespace orvex::verify
