// Windows-style UTF-16 paths to POSIX UTF-8 paths ("\" becomes "/").
#pragma once

#include <string>

namespace orvex::platform::posix {

[[nodiscard]] std::string ToNativePath(const std::u16string& path);

}  // namespace orvex::platform::posix
