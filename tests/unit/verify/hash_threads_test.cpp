// The hashing threads' count: the user's number wins, spinning disks and
// network shares get one thread, everything else one per processor up to a cap.
#include <gtest/gtest.h>

#include "verify/hash_threads.h"

namespace orvex::verify {
namespace {

using platform::DriveKind;

TEST(HashThreads, ChosenForTheDriveUnlessForced) {
  struct Case {
    DriveKind drive;
    unsigned forced;  // the window's HashThreads, or the console's --jobs; 0: auto
    unsigned processors;
    unsigned expected;
  };
  const Case cases[] = {
      // Chosen.
      {DriveKind::kSolidState, 0, 2, 2},
      {DriveKind::kSolidState, 0, 1, 1},
      {DriveKind::kSolidState, 0, 64, kMaxChosenThreads},
      {DriveKind::kSolidState, 0, 0, 1},  // the processors could not be counted
      {DriveKind::kUnknown, 0, 4, 4},
      {DriveKind::kUnknown, 0, 32, kMaxChosenThreads},
      {DriveKind::kSeekPenalty, 0, 8, 1},
      {DriveKind::kNetwork, 0, 8, 1},
      // Forced: taken as given, on every drive, beyond the processors and the cap.
      {DriveKind::kSolidState, 1, 8, 1},
      {DriveKind::kSeekPenalty, 4, 2, 4},
      {DriveKind::kNetwork, 2, 8, 2},
      {DriveKind::kUnknown, 16, 2, 16},
      {DriveKind::kSolidState, 256, 2, 256},
      {DriveKind::kSolidState, 1000, 2, kMaxForcedThreads},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseHashThreads(c.forced, c.drive, c.processors), c.expected)
        << "drive " << static_cast<int>(c.drive) << ", forced " << c.forced << ", processors " << c.processors;
  }
}

TEST(HashThreads, AForcedNumberNeedsNoDrive) {
  EXPECT_EQ(HashThreadsFor(u"no such folder", 3), 3u);
  EXPECT_GE(HashThreadsFor(u".", 0), 1u);
  EXPECT_LE(HashThreadsFor(u".", 0), kMaxChosenThreads);
}

}  // namespace
}  // namespace orvex::verify
