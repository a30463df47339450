// Recognition of Windows device names in path components.
#include "text/device_names.h"

#include <string>

namespace orvex::text {
namespace {

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// One path component. Windows looks only at the text before the first dot,
// without the blanks that end it: "con .txt" and "CON." are CON.
bool IsDeviceComponent(std::u16string_view part) {
  std::u16string_view base = part.substr(0, part.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
  if (base.size() != 3 && base.size() != 4) return false;
  std::u16string lower;
  for (const char16_t c : base) lower += AsciiLower(c);
  if (lower.size() == 3) return lower == u"con" || lower == u"prn" || lower == u"aux" || lower == u"nul";
  const std::u16string_view stem = std::u16string_view(lower).substr(0, 3);
  const char16_t digit = lower[3];
  // U+00B9, U+00B2, U+00B3: superscript one, two and three.
  const bool number = (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' ||
                      digit == u'\u00B3';
  return number && (stem == u"com" || stem == u"lpt");
}

}  // namespace

bool NamesWindowsDevice(std::u16string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = path.size();
    if (IsDeviceComponent(path.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace orvex::text
