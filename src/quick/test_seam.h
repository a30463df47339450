// For tests only: the wall clock a quick check reads, so that a test's files,
// written a moment ago, can be as settled as an install's. The programs never set it.
#pragma once

#include <cstdint>

namespace orvex::quick::test_seam {

// `clock` replaces the system's wall clock (nanoseconds since 1970); null
// puts the system's back.
void SetClock(std::int64_t (*clock)());

}  // namespace orvex::quick::test_seam
