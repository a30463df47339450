// Shared parts of the GNU and BSD tag line readers.
#include "verify/checksum_line.h"

#include "text/utf.h"
#include "verify/checksum_name.h"
#include "verify/hex.h"

namespace orvex::verify {

// Decides which checksum lines are passed over and builds list entries from a name and a digest.
// FillEntry sets isEntry last, so a line that fails on the way carries a problem and is not marked
// as an entry.
bool IsChecksumLineSkipped(std::u16string_view line) noexcept { return line.empty() || line.starts_with(u'#'); }

bool FillEntry(ListLine& parsed, std::u16string_view name, std::u16string_view digest, bool escaped) {
  if (!digest.empty() && !IsSha256Hex(digest)) {
    parsed.problem = LineProblem::kDigestNotHex;
    // The detail is the digest's length, such as 63 when one digit is missing.
    parsed.detail = text::Ascii(std::to_string(digest.size()));
    return false;
  }
  std::u16string plain(name);
  if (escaped) {
    auto unescaped = UnescapeChecksumName(name);
    if (!unescaped) {
      parsed.problem = LineProblem::kBadEscape;
      return false;
    }
    plain = std::move(*unescaped);
  }
  parsed.entry.relativePath = ChecksumNameToListPath(plain);
  // Tested after the conversion because a name like "./" is not empty itself but leaves an empty
  // path.
  if (parsed.entry.relativePath.empty()) {
    parsed.problem = LineProblem::kNotAnEntry;
    return false;
  }
  parsed.entry.digest.assign(digest);
  // Lower case, because VerifyEntry compares digests as exact text and computed ones come from
  // LowerHex.
  for (char16_t& c : parsed.entry.digest) {
    if (c >= u'A' && c <= u'F') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  parsed.isEntry = true;
  return true;
}

}  // namespace orvex::verify
