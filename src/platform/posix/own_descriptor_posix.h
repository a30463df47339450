// Names that stand for one of the program's own open descriptors:
// "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", the "/dev/fd/63" a shell
// hands over for ">(...)".
#pragma once

#include <optional>
#include <string_view>

namespace orvex::platform::posix {

// The descriptor `path` names when it is one of those names and the
// descriptor is open; nothing otherwise. Such a name resolves to "pipe:[...]"
// or to a file the shell opened, so it is written through the descriptor,
// never opened anew by its name or replaced.
[[nodiscard]] std::optional<int> OwnDescriptorNamed(std::string_view path);

}  // namespace orvex::platform::posix
