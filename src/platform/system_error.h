// The operating system's own words for why a call failed.
#pragma once

#include <string>

namespace orvex::platform {

// The calling thread's last error code (GetLastError on Windows, errno elsewhere).
[[nodiscard]] int LastSystemError() noexcept;

// The system's message for `code`, one line, without a line break at its end.
[[nodiscard]] std::u16string SystemErrorText(int code);

}  // namespace orvex::platform
