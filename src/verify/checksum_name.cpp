// Names in the common checksum tools' layouts, both directions.
#include "verify/checksum_name.h"

#include <algorithm>

namespace orvex::verify {

// Converts file names between the checksum tools' form and the list's form. The order matters:
// unescape before ChecksumNameToListPath and call ListPathToChecksumName before escaping, or
// separators and escape backslashes are taken for each other.
std::optional<std::u16string> UnescapeChecksumName(std::u16string_view name) {
  std::u16string plain;
  plain.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != u'\\') {
      plain += name[i];
      continue;
    }
    // Takes both characters of the pair together, so two backslashes followed by n give one
    // backslash and a plain n.
    if (++i == name.size()) return std::nullopt;
    switch (name[i]) {
      case u'\\': plain += u'\\'; break;
      case u'n': plain += u'\n'; break;
      case u'r': plain += u'\r'; break;
      default: return std::nullopt;
    }
  }
  return plain;
}

bool ChecksumNameNeedsEscape(std::u16string_view name) noexcept {
  return name.find_first_of(u"\\\n\r") != std::u16string_view::npos;
}

std::u16string EscapeChecksumName(std::u16string_view name) {
  std::u16string escaped;
  escaped.reserve(name.size() + 8);
  for (const char16_t c : name) {
    switch (c) {
      case u'\\': escaped += u"\\\\"; break;
      case u'\n': escaped += u"\\n"; break;
      case u'\r': escaped += u"\\r"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::u16string ChecksumNameToListPath(std::u16string_view name) {
  std::u16string path(name);
  std::replace(path.begin(), path.end(), u'/', u'\\');
  // After the replacement "./" and ".\" look alike, and repeated ones go too: "././a/b" gives
  // "a\b". Each step has matched two characters, so start cannot pass the end.
  std::size_t start = 0;
  while (path.compare(start, 2, u".\\") == 0) start += 2;
  return path.substr(start);
}

std::u16string ListPathToChecksumName(std::u16string_view path) {
  std::u16string name(path);
  std::replace(name.begin(), name.end(), u'\\', u'/');
  return name;
}

}  // namespace orvex::verify
