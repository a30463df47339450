// UTF-8 <-> UTF-16 conversion written once for both builds.
#include "text/utf.h"

#include <cstdint>

namespace orvex::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Only bytes of 0x80 and up are ever added to this, as ASCII always decodes as itself, so kept
// bytes fall in U+DC80 to U+DCFF. Well-formed UTF-8 never decodes to a lone unit in that range,
// which is what lets the encoder tell kept bytes from real text.
constexpr char16_t kKeptByteBase = 0xDC00;

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
    return;
  }
  // The 20 bits left after the subtraction are split ten and ten. U+1F600 leaves 0xF600, whose
  // high part 0x3D gives D83D and whose low part 0x200 gives DE00.
  cp -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

// Expects a code point that is no surrogate and would encode one without complaint; EncodeUtf8
// swaps those for kReplacement first. The lead byte's marker shows the length and each later byte
// carries six bits: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Allowed range of the second byte for a given lead byte (Unicode table 3-7);
// later continuation bytes are always 80..BF.
struct LeadInfo {
  int length;  // 0 for bytes that cannot start a sequence
  std::uint8_t secondMin;
  std::uint8_t secondMax;
};

// The narrowed second-byte ranges reject bad sequences before any code point is built: E0 and F0
// exclude overlong forms, ED excludes surrogates, F4 excludes values above U+10FFFF. ED must be
// tested before the E1 to EF range, which contains it and would let surrogates through.
LeadInfo ClassifyLead(std::uint8_t b) {
  if (b < 0x80) return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// `keepBytes`: each byte of an ill-formed part as U+DC00 + byte, else one U+FFFD.
std::u16string DecodeUtf8(std::string_view utf8, bool keepBytes) {
  std::u16string out;
  // Enough for any input: no sequence yields more units than it has bytes, the four-byte form
  // giving two.
  out.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const std::size_t size = utf8.size();
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t lead = bytes[i];
    const LeadInfo info = ClassifyLead(lead);
    if (info.length == 1) {
      out.push_back(lead);
      ++i;
      continue;
    }
    if (info.length == 0) {
      out.push_back(keepBytes ? static_cast<char16_t>(kKeptByteBase + lead) : kReplacement);
      ++i;
      continue;
    }
    // Strips the length marker from the lead byte: the mask is 0x1F for two bytes, 0x0F for three
    // and 0x07 for four.
    char32_t cp = lead & (0xFF >> (info.length + 1));
    std::size_t used = 1;
    bool complete = true;
    for (int k = 1; k < info.length; ++k) {
      if (i + used >= size) {
        complete = false;
        break;
      }
      const std::uint8_t b = bytes[i + used];
      const std::uint8_t lo = k == 1 ? info.secondMin : 0x80;
      const std::uint8_t hi = k == 1 ? info.secondMax : 0xBF;
      // The byte that breaks the sequence is not counted in `used`, so the outer loop looks at it
      // again as a possible lead. E2 82 41 thus gives one U+FFFD for the first two bytes and then
      // "A".
      if (b < lo || b > hi) {
        complete = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
      ++used;
    }
    if (complete) {
      AppendUtf16(out, cp);
    } else if (keepBytes) {
      // Covers the lead and the continuation bytes accepted so far, so E2 82 before a break
      // becomes DCE2 DC82.
      for (std::size_t k = 0; k < used; ++k) out.push_back(static_cast<char16_t>(kKeptByteBase + bytes[i + k]));
    } else {
      out.push_back(kReplacement);
    }
    // `used` is at least 1 even when the second byte fails, so the loop always moves forward.
    i += used;
  }
  return out;
}

// `keepBytes`: a lone U+DC80 to U+DCFF as its byte, else U+FFFD.
std::string EncodeUtf8(std::u16string_view utf16, bool keepBytes) {
  std::string out;
  // A starting size only: one unit may need up to three bytes, and the string then grows.
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    char32_t cp = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
        // Reverses AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
             (static_cast<char32_t>(utf16[i + 1]) - 0xDC00);
        ++i;
      } else {
        cp = kReplacement;
      }
    } else if (keepBytes && unit >= kKeptByteBase + 0x80 && unit <= kKeptByteBase + 0xFF) {
      // Written directly, since AppendUtf8 would turn 0x80 into two bytes. The low half of a
      // proper pair never gets here, because the pair branch has already stepped over it.
      out.push_back(static_cast<char>(unit - kKeptByteBase));
      continue;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) { return DecodeUtf8(utf8, false); }

std::u16string Utf8ToUtf16KeepingBytes(std::string_view utf8) { return DecodeUtf8(utf8, true); }

std::string Utf16ToUtf8(std::u16string_view utf16) { return EncodeUtf8(utf16, false); }

std::string Utf16ToUtf8KeepingBytes(std::u16string_view utf16) { return EncodeUtf8(utf16, true); }

namespace {

// True when `at` holds a surrogate without its partner; at a pair, `at` moves
// on to its second half.
bool IsUnpairedSurrogateAt(std::u16string_view utf16, std::size_t& at) {
  const char16_t unit = utf16[at];
  if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 && utf16[at + 1] <= 0xDFFF) {
    ++at;  // a pair: step over its second half
    return false;
  }
  return unit >= 0xD800 && unit <= 0xDFFF;
}

}  // namespace

bool HasUnpairedSurrogate(std::u16string_view utf16) {
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    if (IsUnpairedSurrogateAt(utf16, i)) return true;
  }
  return false;
}

std::string Utf16ToUtf8Escaped(std::u16string_view utf16) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    // The check may move `i` on to a pair's second half, so the position is saved first. When it
    // returns true, `i` has not moved.
    const std::size_t at = i;
    if (!IsUnpairedSurrogateAt(utf16, i)) continue;
    out += Utf16ToUtf8(utf16.substr(start, at - start));
    const unsigned unit = utf16[at];
    out += {'\\', 'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15], kHex[unit & 15]};
    start = at + 1;
  }
  return out + Utf16ToUtf8(utf16.substr(start));
}

std::u16string Ascii(std::string_view ascii) {
  // Widens byte by byte without decoding, so the input must really be ASCII; UTF-8 text belongs in
  // Utf8ToUtf16.
  return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace orvex::text
