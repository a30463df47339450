// Windows-style paths mapped onto the POSIX file system.
#include "platform/posix/path_posix.h"

#include <algorithm>

#include "text/utf.h"

namespace orvex::platform::posix {

std::string ToNativePath(const std::u16string& path) {
  std::string native = text::Utf16ToUtf8(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

}  // namespace orvex::platform::posix
