// Decoding and line splitting shared by the list layouts.
#include "verify/list_lines.h"

#include "text/utf.h"

namespace orvex::verify {

std::u16string DecodeListText(std::span<const std::uint8_t> bytes) {
  std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (data.starts_with("\xEF\xBB\xBF")) data.remove_prefix(3);
  data = data.substr(0, data.find('\0'));
  return text::Utf8ToUtf16(data);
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
