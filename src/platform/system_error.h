// The operating system's reason for a failed call, as a code and as text.
#pragma once

#include <cstdint>
#include <string>

namespace orvex::platform {

// The calling thread's last error: errno on POSIX, GetLastError() on Windows.
// Read it right after the failed call, before anything else can change it.
[[nodiscard]] std::uint32_t LastSystemError() noexcept;

// The system's own message for `code` (UTF-8, one line, no final period), or
// "error N" when it has none.
[[nodiscard]] std::string SystemErrorText(std::uint32_t code);

}  // namespace orvex::platform
