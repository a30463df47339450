// File stamps: one file's stamp stays while nothing touches it, and a folder's
// listing (where the system gives one) says what asking file by file says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#endif

#include "platform/file_stamp.h"
#include "quick/folder_stamps.h"
#include "support/file_times.h"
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
  const test::FileTimes times = test::GetFileTimes(dir.Path() / "a.pak");
  dir.Write("a.pak", "abd");
  test::SetFileTimes(dir.Path() / "a.pak", times);
  ASSERT_TRUE(platform::GetFileStamp(path, again));
  EXPECT_EQ(again.modifiedNs, first.modifiedNs);
  EXPECT_NE(again, first) << "the change time tells a write whose modification time was put back";
}

#ifndef _WIN32
// A read that moves the access time (as another program's read does) leaves
// the stamp as it was.
TEST(QuickFileStampsTest, AnAccessTimeChangeLeavesTheStamp) {
  test::TempDir dir;
  const std::u16string path = dir.Write("a.pak", "abc");
  const std::string native = (dir.Path() / "a.pak").string();
  // Two days back, so that a "relatime" file system records the next read too.
  const timespec times[2] = {{::time(nullptr) - 2 * 86400, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, native.c_str(), times, 0), 0);
  platform::FileStamp before;
  ASSERT_TRUE(platform::GetFileStamp(path, before));
  struct stat old {};
  ASSERT_EQ(::stat(native.c_str(), &old), 0);
  EXPECT_EQ(dir.Read("a.pak"), "abc");
  struct stat now {};
  ASSERT_EQ(::stat(native.c_str(), &now), 0);
  if (now.st_atim.tv_sec == old.st_atim.tv_sec) GTEST_SKIP() << "this file system records no access times";
  platform::FileStamp after;
  ASSERT_TRUE(platform::GetFileStamp(path, after));
  EXPECT_EQ(after, before);
}
#endif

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
  // Windows lists a folder's stamps in one call; elsewhere a listing would
  // still ask file by file, and there is none.
  std::vector<platform::NamedFileStamp> folderStamps;
#ifdef _WIN32
  ASSERT_TRUE(platform::GetFolderFileStamps(dir.Join("d"), folderStamps));
  EXPECT_EQ(folderStamps.size(), 2u);
#else
  EXPECT_FALSE(platform::GetFolderFileStamps(dir.Join("d"), folderStamps));
#endif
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

// A list that goes round more folders than are kept would list a whole
// folder for each file; listings stop paying and files are asked by
// themselves, while a list in folder order lists each file once.
TEST(QuickFileStampsTest, ListingsGiveWayWhenTheListGoesRoundTheFolders) {
  test::TempDir dir;
  constexpr std::size_t kFolders = 8;
  constexpr std::size_t kPerFolder = 32;
  std::vector<std::u16string> byFolder;
  for (std::size_t folder = 0; folder < kFolders; ++folder) {
    for (std::size_t file = 0; file < kPerFolder; ++file) {
      byFolder.push_back(dir.Write("d" + std::to_string(folder) + "/f" + std::to_string(file), "x"));
    }
  }
  std::vector<std::u16string> roundRobin;
  for (std::size_t file = 0; file < kPerFolder; ++file) {
    for (std::size_t folder = 0; folder < kFolders; ++folder) roundRobin.push_back(byFolder[folder * kPerFolder + file]);
  }
  const struct {
    const char* order;
    const std::vector<std::u16string>& paths;
  } cases[] = {{"folder by folder", byFolder}, {"round the folders", roundRobin}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    FolderStamps stamps;
    for (const std::u16string& path : c.paths) {
      platform::FileStamp listed;
      platform::FileStamp single;
      ASSERT_TRUE(stamps.Find(path, listed));
      ASSERT_TRUE(platform::GetFileStamp(path, single));
      ASSERT_EQ(listed, single);
    }
    EXPECT_LE(stamps.ListedCount(), byFolder.size()) << "no file is listed twice over";
  }
}

}  // namespace
}  // namespace orvex::quick
