// File stamps: one file's stamp stays while nothing touches it, and a folder's
// listing (where the system gives one) says what asking file by file says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/file_stamp.h"
#include "quick/folder_stamps.h"
#include "support/temp_dir.h"

namespace orvex::quick {
namespace {

TEST(QuickFileStampsTest, AFileReadsTheSameUntilItIsWritten) {
  test::TempDir dir;
  const std::u16string path = dir.Write("a.pak", "abc");
  platform::FileStamp first;
  platform::FileStamp again;
  ASSERT_TRUE(platform::GetFileStamp(path, first));
  EXPECT_EQ(first.size, 3u);
  EXPECT_NE(first.modifiedNs, 0);
  EXPECT_EQ(dir.Read("a.pak"), "abc");  // reading changes nothing the stamp holds
  ASSERT_TRUE(platform::GetFileStamp(path, again));
  EXPECT_EQ(again, first);
  const auto time = std::filesystem::last_write_time(dir.Path() / "a.pak");
  dir.Write("a.pak", "abd");
  std::filesystem::last_write_time(dir.Path() / "a.pak", time);
  ASSERT_TRUE(platform::GetFileStamp(path, again));
  EXPECT_EQ(again.modifiedNs, first.modifiedNs);
  EXPECT_NE(again, first) << "the change time tells a write whose modification time was put back";
}

TEST(QuickFileStampsTest, NoStampForWhatIsNoFile) {
  test::TempDir dir;
  platform::FileStamp stamp;
  EXPECT_FALSE(platform::GetFileStamp(dir.Join("missing"), stamp));
  EXPECT_FALSE(platform::GetFileStamp(dir.MakeFolder("sub"), stamp));
}

TEST(QuickFileStampsTest, FolderListingsAgreeWithFileByFile) {
  test::TempDir dir;
  const std::u16string paths[] = {dir.Write("d/a.pak", "abc"), dir.Write("d/B.pak", "abcd"),
                                  dir.Write("e/c.pak", std::string(70000, 'x'))};
  FolderStamps stamps;
  for (int round = 0; round < 2; ++round) {
    for (const std::u16string& path : paths) {
      platform::FileStamp listed;
      platform::FileStamp single;
      ASSERT_TRUE(stamps.Find(path, listed));
      ASSERT_TRUE(platform::GetFileStamp(path, single));
      EXPECT_EQ(listed, single) << std::filesystem::path(path).string();
    }
  }
  platform::FileStamp stamp;
  EXPECT_FALSE(stamps.Find(dir.Join("d/none.pak"), stamp));
  EXPECT_FALSE(stamps.Find(dir.Join("none/none.pak"), stamp));
}

}  // namespace
}  // namespace orvex::quick
