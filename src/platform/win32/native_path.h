// The one road from the core's path text to a Win32 file function: long paths
// go in their extended form, so no 260-character limit applies to them.
#pragma once

#include <string>

namespace orvex::platform::win32 {

// `path` as it stands while its full form is shorter than the limit; otherwise
// the "\\?\" form of the full path GetFullPathNameW makes of it (relative
// paths against the current folder; ".", "..", trailing dots and blanks
// cleaned up as Windows does for short paths).
[[nodiscard]] std::u16string NativePath(const std::u16string& path);

}  // namespace orvex::platform::win32
