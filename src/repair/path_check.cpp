// The two checks that keep repair writes below the base folder.
#include "repair/path_check.h"

#include "platform/file.h"
#include "platform/real_path.h"
#include "text/device_names.h"
#include "text/path_text.h"

namespace orvex::repair {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

bool StaysInFolder(std::u16string_view relativePath) {
  if (relativePath.empty() || text::IsAbsolutePath(relativePath) || text::NamesWindowsDevice(relativePath)) {
    return false;
  }
  std::size_t depth = 0;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= relativePath.size(); ++at) {
    if (at < relativePath.size()) {
      const char16_t c = relativePath[at];
      if (c < 0x20 || c == 0x7F || c == u':') return false;
      if (!IsSeparator(c)) continue;
    }
    const std::u16string_view part = relativePath.substr(start, at - start);
    start = at + 1;
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      if (depth == 0) return false;
      --depth;
    } else if (part.back() == u'.' || part.back() == u' ') {
      return false;
    } else {
      ++depth;
    }
  }
  // A path that names the folder itself ("a\..") is no file inside it.
  return depth > 0;
}

bool ResolvesInsideFolder(const std::u16string& baseFolder, const std::u16string& target) {
  std::u16string realBase;
  if (!platform::GetRealPath(baseFolder, realBase)) {
    // A base folder that is not there yet holds nothing that could lead out.
    platform::FileAttributes attributes;
    return !platform::GetAttributes(baseFolder, attributes);
  }
  std::u16string probe = target;
  for (;;) {
    platform::FileAttributes attributes;
    if (platform::GetAttributes(probe, attributes)) {
      std::u16string realProbe;
      return platform::GetRealPath(probe, realProbe) && platform::RealPathIsWithin(realProbe, realBase);
    }
    std::u16string parent = text::ParentFolder(probe);
    // Nothing below the base exists yet: what gets created lies inside it.
    if (parent.size() <= baseFolder.size() || parent == probe) return true;
    probe = std::move(parent);
  }
}

}  // namespace orvex::repair
