// Windows-style paths mapped onto the POSIX file system.
#include "platform/posix/path_posix.h"

#include <algorithm>

#include "text/utf.h"

namespace orvex::platform::posix {

std::string ToNativePath(const std::u16string& path) {
  // Names a listing kept as bytes (not UTF-8) open as those bytes.
  std::string native = text::Utf16ToUtf8KeepingBytes(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

}  // namespace orvex::platform::posix
