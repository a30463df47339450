// Windows: a read-only "Orvex.dat", or one held open without write sharing,
// is not replaced; the old content stays and no temporary file is left.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/app_ini.h"
#include "support/temp_dir.h"

namespace orvex::config {
namespace {

namespace fs = std::filesystem;

// Puts the target into states in which Windows refuses to replace it, or marks it hidden, and then
// saves. Content and entry count show that a refused save changed nothing and left no extra file;
// the hidden case checks that the attribute is carried over.
std::size_t CountEntries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Works because wchar_t has 16 bits on Windows, as char16_t does. The pointer is valid just as
// long as the string it came from.
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

TEST(AtomicWriteWin32, ReadOnlyAttributeKeepsTheFile) {
  test::TempDir dir;
  AppIni ini;
  ini.iniPath = dir.Write("Orvex.dat", "[Window]\r\nX=1\r\n");
  ini.x = 50;
  ASSERT_TRUE(SetFileAttributesW(W(ini.iniPath), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(SaveAppIni(ini));
  EXPECT_EQ(dir.Read("Orvex.dat"), "[Window]\r\nX=1\r\n");
  EXPECT_EQ(CountEntries(dir.Path()), 1u);
  // Windows does not delete a read-only file by default, so the attribute is cleared before the
  // folder is cleaned up.
  SetFileAttributesW(W(ini.iniPath), FILE_ATTRIBUTE_NORMAL);
}

TEST(AtomicWriteWin32, FileHeldOpenWithoutSharingKeepsTheFile) {
  test::TempDir dir;
  AppIni ini;
  ini.iniPath = dir.Write("Orvex.dat", "[Window]\r\nX=1\r\n");
  ini.x = 50;
  // The share mode lets others read but not write or delete, and a replace needs such access to
  // the target.
  HANDLE holder = CreateFileW(W(ini.iniPath), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(SaveAppIni(ini));
  // The handle has to be closed before the second save, which is expected to succeed.
  CloseHandle(holder);
  EXPECT_EQ(dir.Read("Orvex.dat"), "[Window]\r\nX=1\r\n");
  EXPECT_EQ(CountEntries(dir.Path()), 1u);
  EXPECT_TRUE(SaveAppIni(ini)) << "once released it is replaced";
  EXPECT_EQ(dir.Read("Orvex.dat"), "\xEF\xBB\xBF[Window]\r\nX=50\r\n");
}

TEST(AtomicWriteWin32, HiddenAttributeSurvivesTheReplace) {
  test::TempDir dir;
  AppIni ini;
  ini.iniPath = dir.Write("Orvex.dat", "[Window]\r\nX=1\r\n");
  // The replacement is a new file and would be visible unless the attribute were passed on.
  ASSERT_TRUE(SetFileAttributesW(W(ini.iniPath), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SaveAppIni(ini));
  const DWORD attributes = GetFileAttributesW(W(ini.iniPath));
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  SetFileAttributesW(W(ini.iniPath), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace orvex::config
