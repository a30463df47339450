// The files a repair run wrote, found again by identity however many there
// are, and only those.
#include <gtest/gtest.h>

#include "repair/written_files.h"

namespace orvex::repair {
namespace {

platform::FileIdentity Stable(std::uint64_t volume, std::uint64_t low, std::uint64_t high = 0) {
  return {.volume = volume, .idLow = low, .idHigh = high, .idStable = true};
}

platform::FileIdentity Unstable(const std::u16string& path) { return {.finalPath = path}; }

TEST(WrittenFiles, FindsWhatWasAddedAndNothingElse) {
  WrittenFiles written;
  EXPECT_TRUE(written.Empty());
  EXPECT_FALSE(written.Contains(Stable(0, 0)));
  // Enough to make the table grow several times; IDs that differ in one part only.
  constexpr std::uint64_t kFiles = 5000;
  for (std::uint64_t i = 1; i <= kFiles; ++i) written.Add(Stable(7, i, i % 3));
  written.Add(Stable(0, 0));  // the one ID that marks a free slot
  written.Add(Unstable(u"C:\\game\\a.pak"));
  written.Add(Stable(7, 1, 1));  // twice
  written.Add(Stable(7, 1, 1));
  EXPECT_FALSE(written.Empty());
  for (std::uint64_t i = 1; i <= kFiles; ++i) {
    ASSERT_TRUE(written.Contains(Stable(7, i, i % 3))) << i;
    ASSERT_FALSE(written.Contains(Stable(8, i, i % 3))) << "another volume " << i;
    ASSERT_FALSE(written.Contains(Stable(7, i, i % 3 + 3))) << "another high part " << i;
  }
  EXPECT_FALSE(written.Contains(Stable(7, kFiles + 1)));
  EXPECT_TRUE(written.Contains(Stable(0, 0)));
  EXPECT_TRUE(written.Contains(Unstable(u"C:\\game\\a.pak")));
  EXPECT_FALSE(written.Contains(Unstable(u"C:\\game\\b.pak")));
  EXPECT_FALSE(written.Contains(Unstable(u""))) << "an identity with neither ID nor path is no file";
}

TEST(WrittenFiles, TheZeroIdAloneIsWritten) {
  WrittenFiles written;
  written.Add(Stable(0, 0));
  EXPECT_FALSE(written.Empty());
  EXPECT_TRUE(written.Contains(Stable(0, 0)));
  EXPECT_FALSE(written.Contains(Stable(0, 1)));
}

}  // namespace
}  // namespace orvex::repair
