// Decoding, line splitting and the settings-file writer.
#include "config/text_file.h"

#include <algorithm>

#include "platform/file_write.h"
#include "text/utf.h"

namespace orvex::config {
namespace {

// Turns file bytes into UTF-16 text and lines, and writes UTF-16 text back as marked UTF-8.
// DecodeText tests for the FF FE mark before it falls back to the UTF-8 path it shares with
// DecodeUtf8Text. DecodesToTheEnd repeats that mark test and zero-byte search, so the two must
// change together. SplitLines and the trim functions return views that need the caller's text to
// stay alive.
constexpr std::uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};

bool HasUtf16Mark(std::span<const std::uint8_t> bytes) noexcept {
  return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
}

// UTF-8 after an optional mark, up to the first zero byte.
std::u16string DecodeUtf8UpToZero(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 3 && std::equal(std::begin(kUtf8Mark), std::end(kUtf8Mark), bytes.begin())) {
    bytes = bytes.subspan(3);
  }
  // Searched after the mark is gone, so EF BB BF 41 00 42 gives length 1 and the text "A"; with no
  // zero byte the length is all that remains.
  const auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t {0});
  const auto length = static_cast<std::size_t>(zero - bytes.begin());
  return text::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), length));
}

}  // namespace

std::u16string DecodeText(std::span<const std::uint8_t> bytes) {
  if (HasUtf16Mark(bytes)) {
    std::u16string text;
    text.reserve((bytes.size() - 2) / 2);
    // With FF FE 41 00 42 the loop takes 41 00 at 2 and stops at 4, where no second byte follows.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return text;
  }
  return DecodeUtf8UpToZero(bytes);
}

bool DecodesToTheEnd(std::span<const std::uint8_t> bytes) noexcept {
  return HasUtf16Mark(bytes) || std::find(bytes.begin(), bytes.end(), std::uint8_t {0}) == bytes.end();
}

std::u16string DecodeUtf8Text(std::span<const std::uint8_t> bytes) { return DecodeUtf8UpToZero(bytes); }

std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  // Empty text gives no lines, "a\n" gives one, and "a\n\nb" gives three with an empty middle one.
  while (start < text.size()) {
    std::size_t end = text.find(u'\n', start);
    const std::size_t next = end == std::u16string_view::npos ? text.size() : end + 1;
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view line = text.substr(start, end - start);
    // Also applies to a last line without LF; "a\r\r\n" keeps its first CR.
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.push_back(line);
    start = next;
  }
  return lines;
}

std::u16string_view TrimLeadingBlanks(std::u16string_view text) noexcept {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::u16string_view TrimTrailingBlanks(std::u16string_view text) noexcept {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool WriteUtf8File(const std::u16string& path, std::u16string_view text) {
  const std::string encoded = text::Utf16ToUtf8(text);
  // DecodeText skips this mark again, so it does not come back as a leading character.
  std::vector<std::uint8_t> bytes(std::begin(kUtf8Mark), std::end(kUtf8Mark));
  bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  return platform::WriteFileAtomically(path, bytes);
}

}  // namespace orvex::config
