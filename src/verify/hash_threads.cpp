// The hashing threads' count.
#include "verify/hash_threads.h"

#include <algorithm>
#include <thread>

namespace orvex::verify {

// Settles the count in order: a forced number wins (300 becomes 256), then the drive kind may
// demand one thread, then the processors decide.
unsigned ChooseHashThreads(unsigned forced, platform::DriveKind drive, unsigned processors) noexcept {
  if (forced != 0) return std::min(forced, kMaxForcedThreads);
  switch (drive) {
    case platform::DriveKind::kSeekPenalty:
    case platform::DriveKind::kNetwork: return 1;
    case platform::DriveKind::kSolidState:
    case platform::DriveKind::kUnknown: break;
  }
  // hardware_concurrency may return 0 when it cannot tell; the lower bound makes that 1.
  return std::clamp(processors, 1u, kMaxChosenThreads);
}

unsigned HashThreadsFor(const std::u16string& folder, unsigned forced) {
  // A forced number returns before the other two arguments are looked at, so the drive is not
  // queried.
  if (forced != 0) return ChooseHashThreads(forced, platform::DriveKind::kUnknown, 1);
  return ChooseHashThreads(0, platform::QueryDriveKind(folder), std::thread::hardware_concurrency());
}

}  // namespace orvex::verify
