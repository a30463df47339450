// Lower-case hexadecimal formatting of digests, and digest texts tested.
#include "verify/hex.h"

#include <algorithm>

namespace orvex::verify {

// Turns bytes into digest text, high four bits first, so 0xA5 gives "a5", and tests digest text,
// where upper case passes too.
std::u16string LowerHex(std::span<const std::uint8_t> bytes) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

bool IsHexDigit(char16_t c) noexcept {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsSha256Hex(std::u16string_view digest) noexcept {
  // The length is tested first: all_of alone would be true for empty text.
  return digest.size() == 64 && std::all_of(digest.begin(), digest.end(), IsHexDigit);
}

}  // namespace orvex::verify
