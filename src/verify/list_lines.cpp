// Decoding and line splitting shared by the list layouts.
#include "verify/list_lines.h"

#include "platform/folder.h"
#include "text/path_text.h"
#include "text/utf.h"

namespace orvex::verify {
namespace {

// Kept bytes as U+FFFD, as Utf8ToUtf16 decodes them.
std::u16string Replaced(std::u16string_view text) { return text::Utf8ToUtf16(text::Utf16ToUtf8KeepingBytes(text)); }

}  // namespace

std::u16string DecodeListText(std::span<const std::uint8_t> bytes) {
  std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Dropped here just as ListLineStream::Next drops it; otherwise the first line would begin with
  // U+FEFF in one reading and not in the other.
  if (data.starts_with("\xEF\xBB\xBF")) data.remove_prefix(3);
  return text::Utf8ToUtf16KeepingBytes(data);
}

bool HoldsZeroByte(std::u16string_view line) noexcept { return line.find(u'\0') != std::u16string_view::npos; }

bool IsAbsoluteListName(std::u16string_view path) noexcept {
  return path.starts_with(u'\\') || text::IsAbsolutePath(path);
}

bool SettleListEntry(HashListEntry& entry) {
  if (text::HasUnpairedSurrogate(entry.digest)) entry.digest = Replaced(entry.digest);
  // Most work is skipped for a path without kept bytes, which stays as it was.
  if (!text::HasUnpairedSurrogate(entry.relativePath)) return true;
  std::u16string settled;
  // Parts are cut at "\" alone, so any "/" must have been turned before, as ParseOrvexLine does.
  for (std::size_t start = 0;;) {
    const std::size_t end = entry.relativePath.find(u'\\', start);
    // For the last part `end` is npos and the count runs past the text; substr clips it. In "a\b"
    // the parts are [0, 1) and then everything from 2.
    const std::u16string_view part = std::u16string_view(entry.relativePath).substr(start, end - start);
    const auto name = platform::FileNameFromBytes(text::Utf16ToUtf8KeepingBytes(part));
    if (!name) {
      // One part without a name gives up the whole path: the parts settled so far are dropped and
      // every kept byte becomes U+FFFD.
      entry.relativePath = Replaced(entry.relativePath);
      return false;
    }
    settled += *name;
    if (end == std::u16string::npos) break;
    settled += u'\\';
    start = end + 1;
  }
  entry.relativePath = std::move(settled);
  return true;
}

void ForEachListLine(std::u16string_view text,
                     const std::function<void(std::u16string_view line, std::size_t number)>& onLine) {
  std::size_t start = 0;
  for (std::size_t number = 1; start <= text.size(); ++number) {
    const std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) {
      onLine(text.substr(start), number);
      return;
    }
    onLine(text.substr(start, end - start), number);
    start = end + 1;
    if (text[end] == u'\r' && start < text.size() && text[start] == u'\n') ++start;
  }
}

}  // namespace orvex::verify
