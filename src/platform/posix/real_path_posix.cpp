// Resolved paths on POSIX systems.
#include <climits>
#include <cstdlib>

#include "platform/posix/path_posix.h"
#include "platform/real_path.h"
#include "text/utf.h"

namespace orvex::platform {

// Resolves links and relative parts through realpath, which needs an existing path; on failure
// `real` keeps its old value, and the buffer realpath allocated is freed here.
bool GetRealPath(const std::u16string& path, std::u16string& real) {
  if (path.empty()) return false;
  char* resolved = ::realpath(posix::ToNativePath(path).c_str(), nullptr);
  if (resolved == nullptr) return false;
  real = text::Utf8ToUtf16KeepingBytes(resolved);
  std::free(resolved);
  return true;
}

}  // namespace orvex::platform
