// POSIX: a replaced file keeps its permission bits; a file or folder the user
// may not write is left as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/app_ini.h"
#include "support/temp_dir.h"

namespace orvex::config {
namespace {

namespace fs = std::filesystem;

// Saves over an existing file under different permission bits, then looks at the bits, the content
// and the number of entries in the folder. The count shows whether a temporary file was left
// beside the target.
std::size_t CountEntries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicWritePosix, PermissionBitsSurviveTheReplace) {
  test::TempDir dir;
  AppIni ini;
  ini.iniPath = dir.Write("Orvex.dat", "[Window]\r\nX=1\r\n");
  // The replacement is a new file, so these bits survive just if they are carried over to it.
  ASSERT_EQ(::chmod((dir.Path() / "Orvex.dat").c_str(), 0640), 0);
  ASSERT_TRUE(SaveAppIni(ini));
  struct stat info {};
  ASSERT_EQ(::stat((dir.Path() / "Orvex.dat").c_str(), &info), 0);
  // The mask drops the file type, which st_mode holds as well.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(AtomicWritePosix, ReadOnlyFileAndFolderKeepTheFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write read-only files";
  test::TempDir dir;
  AppIni ini;
  ini.iniPath = dir.Write("Orvex.dat", "[Window]\r\nX=1\r\n");
  ini.x = 50;
  const std::string file = (dir.Path() / "Orvex.dat").string();
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  EXPECT_FALSE(SaveAppIni(ini));
  EXPECT_EQ(dir.Read("Orvex.dat"), "[Window]\r\nX=1\r\n");
  // The file is writable again, so the next failure can come from the folder alone.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);

  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  EXPECT_FALSE(SaveAppIni(ini)) << "no temporary file can be made in a read-only folder";
  // Write access returns before the test ends, because entries cannot be removed from a folder
  // without it.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  EXPECT_EQ(dir.Read("Orvex.dat"), "[Window]\r\nX=1\r\n");
  EXPECT_EQ(CountEntries(dir.Path()), 1u);
}

}  // namespace
}  // namespace orvex::config
