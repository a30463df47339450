// The folder listing with last-write times and sizes that the watch looks at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/folder.h"
#include "support/temp_dir.h"

namespace orvex::platform {
namespace {

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kUnixEpoch = 116444736000000000ULL;

// Counts 100-nanosecond steps since 1970 and shifts them to the 1601 start: 1700000000 seconds
// give 17000000000000000 steps, so the result is 133444736000000000. A time before 1970 still
// comes out right, as the negative count wraps in unsigned arithmetic and the sum wraps back.
std::uint64_t FileTimeOf(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  return kUnixEpoch + static_cast<std::uint64_t>(duration_cast<nanoseconds>(when.time_since_epoch()).count() / 100);
}

void SetWriteTime(const std::filesystem::path& path, std::chrono::system_clock::time_point when) {
  // The file clock may count from another epoch than the system clock, so the time is converted,
  // not copied.
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::from_sys(when));
}

TEST(ListFolderFileStamps, ListsTheFoldersOwnFilesWithTimeAndSizeSortedByName) {
  test::TempDir dir;
  dir.Write("b.bin", "hello");
  dir.Write("A.txt", "");
  dir.Write("sub/inner.txt", "abc");
  // The UTF-8 bytes of U+30C7, expected back below as a single UTF-16 unit, sorted after the ASCII
  // names.
  dir.Write("\xE3\x83\x87.dat", "abc");
  // Whole seconds: the run-time library may set times no finer than that.
  const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
  SetWriteTime(dir.Path() / "b.bin", when);

  // The stale entry would make the count four if the listing appended instead of replacing.
  std::vector<FolderFileStamp> files {{u"stale", 1, 1}};
  ASSERT_TRUE(ListFolderFileStamps(dir.Text(), files));
  ASSERT_EQ(files.size(), 3u) << "the sub-folder is no file and is not entered";
  EXPECT_EQ(files[0].name, u"A.txt");
  EXPECT_EQ(files[0].size, 0u);
  EXPECT_EQ(files[1].name, u"b.bin");
  EXPECT_EQ(files[1].size, 5u);
  EXPECT_EQ(files[1].lastWrite, FileTimeOf(when));
  EXPECT_EQ(files[2].name, u"\u30c7.dat");

  // A new time or size shows in the next listing.
  dir.Write("A.txt", "longer");
  // Set after the write, which would otherwise stamp the file with the current time.
  SetWriteTime(dir.Path() / "A.txt", when + std::chrono::seconds(2));
  ASSERT_TRUE(ListFolderFileStamps(dir.Text(), files));
  EXPECT_EQ(files[0].size, 6u);
  EXPECT_EQ(files[0].lastWrite, FileTimeOf(when + std::chrono::seconds(2)));
}

TEST(ListFolderFileStamps, FailsForWhatIsNoListableFolder) {
  test::TempDir dir;
  const std::u16string file = dir.Write("a.txt", "abc");
  for (const std::u16string& path : {dir.Join("missing"), file, std::u16string()}) {
    // Starts non-empty so that the check below proves a failed listing clears it.
    std::vector<FolderFileStamp> files {{u"stale", 1, 1}};
    EXPECT_FALSE(ListFolderFileStamps(path, files));
    EXPECT_TRUE(files.empty());
  }
  std::vector<FolderFileStamp> files;
  // An empty folder leaves the same empty list as a failure; only the returned value tells them
  // apart.
  EXPECT_TRUE(ListFolderFileStamps(dir.MakeFolder("empty"), files));
  EXPECT_TRUE(files.empty());
}

}  // namespace
}  // namespace orvex::platform
