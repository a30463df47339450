// A millisecond tick count that never goes backwards.
#pragma once

#include <cstdint>

namespace orvex::platform {

[[nodiscard]] std::uint64_t TickMilliseconds() noexcept;

}  // namespace orvex::platform
