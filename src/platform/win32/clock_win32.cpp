// Monotonic milliseconds on Windows.
#include <windows.h>

#include "platform/clock.h"

namespace orvex::platform {

std::uint64_t TickMilliseconds() noexcept { return GetTickCount64(); }

}  // namespace orvex::platform
