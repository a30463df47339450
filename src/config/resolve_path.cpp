// The path rule for the tool's own files.
#include "config/resolve_path.h"

#include "text/path_text.h"

namespace orvex::config {

std::u16string ResolvePath(std::u16string_view baseFolder, std::u16string_view configured,
                           std::u16string_view defaultName) {
  return text::JoinToFolder(baseFolder, configured.empty() ? defaultName : configured);
}

}  // namespace orvex::config
