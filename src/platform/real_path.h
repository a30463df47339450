// Where a path really leads once every link, junction and "." or ".." on the
// way is followed: to tell whether a file lies inside a folder.
#pragma once

#include <string>

namespace orvex::platform {

// The final path of an existing file or folder, in one spelling for one object
// (on Windows the "\\?\" form the system reports). False when nothing is there
// or it cannot be resolved.
[[nodiscard]] bool GetRealPath(const std::u16string& path, std::u16string& real);

// Whether the path `inner`, as GetRealPath gives it, is `folder` or lies below
// it, comparing names as this platform's file systems do.
[[nodiscard]] bool RealPathIsWithin(const std::u16string& inner, const std::u16string& folder);

}  // namespace orvex::platform
