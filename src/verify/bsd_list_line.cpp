// The BSD tag layout, line by line.
#include "verify/bsd_list_line.h"

#include "verify/checksum_line.h"
#include "verify/checksum_name.h"

namespace orvex::verify {
namespace {

// Reads and writes checksum lines made of a tag, a name in brackets and a digest. The reader finds
// the parts by position, sets lines of other algorithms apart, and leaves the digest check,
// unescaping and path conversion to FillEntry. The writer converts the list path to a checksum
// name first and escapes the result only when it must.
constexpr std::u16string_view kSha256Tag = u"SHA256";
constexpr std::u16string_view kSha2Tag = u"SHA2-256";

std::size_t SkipBlanks(std::u16string_view line, std::size_t at) noexcept {
  while (at < line.size() && (line[at] == u' ' || line[at] == u'\t')) ++at;
  return at;
}

// Tags name a hash: letters, digits, "-" and "/" ("SHA512/256", "BLAKE2b").
bool IsTagCharacter(char16_t c) noexcept {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
         c == u'/';
}

}  // namespace

ListLine ParseBsdLine(std::u16string_view line) {
  ListLine parsed;
  if (IsChecksumLineSkipped(line)) return parsed;
  std::size_t at = SkipBlanks(line, 0);
  const bool escaped = at < line.size() && line[at] == u'\\';
  if (escaped) ++at;
  std::size_t tagEnd = at;
  while (tagEnd < line.size() && IsTagCharacter(line[tagEnd])) ++tagEnd;
  const std::u16string_view tag = line.substr(at, tagEnd - at);
  const bool sha256 = tag == kSha256Tag || tag == kSha2Tag;
  // In "SHA256 (a) = 00" the tag ends at 6, open becomes 7 and nameEnd is 9, so the name is the
  // one character at 8.
  std::size_t open = tagEnd;
  if (open < line.size() && line[open] == u' ') ++open;
  // Other tags only in the tag tools' own spacing, which no line of the
  // program's own layout ("music (1)=...") takes.
  const std::size_t nameEnd = sha256 ? line.rfind(u')') : line.rfind(u") = ");
  // Without nameEnd <= open, a closing bracket found before the opening one would make the name's
  // length below wrap around.
  if (tag.empty() || (!sha256 && open == tagEnd) || open >= line.size() || line[open] != u'(' ||
      nameEnd == std::u16string_view::npos || nameEnd <= open) {
    parsed.problem = LineProblem::kNotAnEntry;
    return parsed;
  }
  const std::size_t equals = SkipBlanks(line, nameEnd + 1);
  if (equals >= line.size() || line[equals] != u'=') {
    parsed.problem = LineProblem::kNotAnEntry;
    return parsed;
  }
  // Checked only after the equals sign is found, so a line of another algorithm is reported as
  // such only when its layout fits.
  if (!sha256) {
    parsed.problem = LineProblem::kOtherAlgorithm;
    parsed.detail.assign(tag);
    return parsed;
  }
  const std::u16string_view digest = line.substr(SkipBlanks(line, equals + 1));
  // FillEntry lets an empty digest through, so it is turned down here, with its length as the
  // detail.
  if (digest.empty()) {
    parsed.problem = LineProblem::kDigestNotHex;
    parsed.detail = u"0";
    return parsed;
  }
  (void)FillEntry(parsed, line.substr(open + 1, nameEnd - open - 1), digest, escaped);
  return parsed;
}

std::u16string BsdLineText(std::u16string_view path, std::u16string_view digest) {
  const std::u16string name = ListPathToChecksumName(path);
  // Tested after the conversion, when folder separators are already "/", so they do not force an
  // escape by themselves.
  const bool escape = ChecksumNameNeedsEscape(name);
  std::u16string text = escape ? u"\\" : u"";
  text.append(kSha256Tag).append(u" (").append(escape ? EscapeChecksumName(name) : name);
  return text.append(u") = ").append(digest).append(u"\n");
}

}  // namespace orvex::verify
