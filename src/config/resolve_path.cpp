// The path rule for the tool's own files.
#include "config/resolve_path.h"

namespace orvex::config {

std::u16string ResolvePath(std::u16string_view baseFolder, std::u16string_view configured,
                           std::u16string_view defaultName) {
  const bool absolute = configured.size() >= 2 && (configured[1] == u':' || configured.starts_with(u"\\\\"));
  if (absolute) return std::u16string(configured);
  std::u16string path(baseFolder);
  path += u'\\';
  path += configured.empty() ? defaultName : configured;
  return path;
}

}  // namespace orvex::config
