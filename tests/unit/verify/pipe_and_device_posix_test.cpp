// POSIX-only file kinds: a listed named pipe or device must give a Broken
// result at once, never a stalled run.
#include <gtest/gtest.h>

#include <sys/stat.h>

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

}  // namespace
}  // namespace orvex::verify
