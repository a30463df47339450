// Short (8.3) names: a listed name that is only another file's short name is
// a file that is not there, never that other file; a real name with a tilde
// is read as any other.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/win32/wide.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/path_text.h"
#include "verify/entry_verify.h"

namespace orvex::verify {
namespace {

using orvex::test::u16::kAbc;

FileResult VerifyOne(const test::TempDir& dir, const std::u16string& name) {
  HashList list;
  list.entries = {{name, kAbc}};
  FileHasher hasher;
  return VerifyListEntry(list, dir.Text(), 0, hasher, nullptr);
}

TEST(ShortNames, AnotherFilesShortNameIsNotThatFile) {
  test::TempDir dir;
  const std::u16string path = dir.Write("database_backup.pak", "abc");
  wchar_t shortPath[MAX_PATH] {};
  const DWORD length = GetShortPathNameW(platform::win32::Wide(path), shortPath, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::u16string shortName = text::FileNamePart(platform::win32::FromWide(std::wstring_view(shortPath, length)));
  if (shortName == u"database_backup.pak") GTEST_SKIP() << "this volume makes no short names";
  SCOPED_TRACE(std::string(shortName.begin(), shortName.end()));
  ASSERT_NE(GetFileAttributesW(platform::win32::Wide(dir.Text() + u"\\" + shortName)), INVALID_FILE_ATTRIBUTES)
      << "the short name reaches the file";
  EXPECT_TRUE(VerifyOne(dir, u"database_backup.pak").IsOk());
  const FileResult alias = VerifyOne(dir, shortName);
  EXPECT_FALSE(alias.exists);
  EXPECT_TRUE(alias.actualDigest.empty());
}

TEST(ShortNames, ARealNameWithATildeIsRead) {
  test::TempDir dir;
  dir.Write("SAVE~1.DAT", "abc");
  EXPECT_TRUE(VerifyOne(dir, u"SAVE~1.DAT").IsOk());
  EXPECT_TRUE(VerifyOne(dir, u"save~1.dat").IsOk()) << "letter case aside";
}

}  // namespace
}  // namespace orvex::verify
