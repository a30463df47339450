// POSIX-only file kinds: a listed named pipe or device must give a Broken
// result at once, never a stalled run, and say why it could not be read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"
#include "text/utf.h"
#include "verify/entry_verify.h"

namespace orvex::verify {
namespace {

TEST(PipesAndDevices, PipeAndDeviceAreBrokenWithoutDigest) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo(text::Utf16ToUtf8(dir.Join("pipe")).c_str(), 0600), 0);
  HashList list;
  list.entries = {{u"pipe", u""}, {u"\\dev\\null", u""}};
  FileHasher hasher;
  const FileResult pipe = VerifyListEntry(list, dir.Text(), 0, hasher, nullptr);
  EXPECT_TRUE(pipe.IsUnreadable());
  EXPECT_TRUE(pipe.actualDigest.empty());
  const FileResult device = VerifyListEntry(list, u"", 1, hasher, nullptr);
  EXPECT_TRUE(device.IsUnreadable());
  EXPECT_TRUE(device.actualDigest.empty());
}

TEST(PipesAndDevices, UnreadableEntriesSayWhy) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo(text::Utf16ToUtf8(dir.Join("pipe")).c_str(), 0600), 0);
  dir.MakeFolder("folder");
  dir.Write("locked.bin", "abc");
  ASSERT_EQ(::chmod(text::Utf16ToUtf8(dir.Join("locked.bin")).c_str(), 0), 0);
  struct Case {
    const char16_t* path;
    const char16_t* reason;
  };
  const Case cases[] = {
      {u"pipe", u"Is a named pipe"},
      {u"folder", u"Is a directory"},
      {u"\\dev\\null", u"Is a device"},
      // The superuser reads it all the same.
      {u"locked.bin", ::geteuid() == 0 ? nullptr : u"Permission denied"},
      {u"missing.bin", nullptr},
  };
  HashList list;
  for (const Case& c : cases) list.entries.push_back({c.path, u""});
  FileHasher hasher;
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    const Case& c = cases[i];
    const bool absolute = c.path[0] == u'\\';
    const FileResult result = VerifyListEntry(list, absolute ? u"" : dir.Text(), i, hasher, nullptr);
    EXPECT_EQ(result.reason, c.reason == nullptr ? u"" : c.reason) << text::Utf16ToUtf8(c.path);
    EXPECT_EQ(result.IsUnreadable(), c.reason != nullptr) << text::Utf16ToUtf8(c.path);
  }
}

}  // namespace
}  // namespace orvex::verify
