// Monotonic milliseconds on POSIX systems.
#include <time.h>

#include "platform/clock.h"

namespace orvex::platform {

std::uint64_t TickMilliseconds() noexcept {
  timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace orvex::platform
