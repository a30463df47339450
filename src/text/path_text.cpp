// Windows-style path text helpers.
#include "text/path_text.h"

namespace orvex::text {
namespace {

constexpr std::u16string_view kSeparators = u"\\/";

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

std::u16string ParentFolder(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(kSeparators);
  if (slash == std::u16string_view::npos) return {};
  return std::u16string(path.substr(0, slash == 0 ? 1 : slash));
}

std::u16string FileNamePart(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(kSeparators);
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

bool IsAbsolutePath(std::u16string_view path) {
  return path.size() >= 2 && (path[1] == u':' || path.starts_with(u"\\\\"));
}

std::u16string JoinToFolder(std::u16string_view folder, std::u16string_view path) {
  if (IsAbsolutePath(path)) return std::u16string(path);
  std::u16string joined(folder);
  joined += u'\\';
  joined += path;
  return joined;
}

void DropTrailingSeparators(std::u16string& folder) {
  while (folder.size() > 1 && IsSeparator(folder.back()) && !(folder.size() == 3 && folder[1] == u':')) {
    folder.pop_back();
  }
}

}  // namespace orvex::text
