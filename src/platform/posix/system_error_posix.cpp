// System error texts on POSIX systems.
#include <cerrno>
#include <cstring>

#include "platform/system_error.h"

namespace orvex::platform {

std::uint32_t LastSystemError() noexcept { return static_cast<std::uint32_t>(errno); }

std::string SystemErrorText(std::uint32_t code) {
  char buffer[256] = {};
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = ::strerror_r(static_cast<int>(code), buffer, sizeof buffer);
  if (text == nullptr || *text == '\0') return "error " + std::to_string(code);
  return text;
}

}  // namespace orvex::platform
