// Only reparse points that stand for another name are links; a cloud
// placeholder or a deduplicated file is the file or folder it looks like.
// Wine makes no such placeholders, so the system's answers are given as data.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/win32/reparse.h"
#include "support/temp_dir.h"

namespace orvex::platform::win32 {
namespace {

// Not in every SDK's headers.
constexpr DWORD kRecallOnDataAccess = 0x00400000;

TEST(ReparseTest, OnlyNameSurrogatesAreLinks) {
  constexpr DWORD kReparse = FILE_ATTRIBUTE_REPARSE_POINT;
  constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
  const struct {
    const char* name;
    DWORD attributes;
    DWORD tag;
    bool link;
  } cases[] = {
      {"symbolic link to a file", kReparse, IO_REPARSE_TAG_SYMLINK, true},
      {"symbolic link to a folder", kReparse | kFolder, IO_REPARSE_TAG_SYMLINK, true},
      {"junction or mount point", kReparse | kFolder, IO_REPARSE_TAG_MOUNT_POINT, true},
      {"a Linux subsystem link", kReparse, 0xA000001D, true},
      {"cloud placeholder file", kReparse | kRecallOnDataAccess, IO_REPARSE_TAG_CLOUD_3, false},
      {"cloud placeholder folder", kReparse | kFolder, IO_REPARSE_TAG_CLOUD_6, false},
      {"deduplicated file", kReparse, IO_REPARSE_TAG_DEDUP, false},
      {"app execution alias", kReparse, IO_REPARSE_TAG_APPEXECLINK, false},
      {"hierarchical storage", kReparse | FILE_ATTRIBUTE_OFFLINE, IO_REPARSE_TAG_HSM, false},
      {"a plain file whose listing leaves a tag-like value", FILE_ATTRIBUTE_ARCHIVE, IO_REPARSE_TAG_SYMLINK, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsLinkReparse(c.attributes, c.tag), c.link) << c.name;
    // What the writer goes by: the reparse mark on links only, every other attribute kept.
    const DWORD marked = LinkMarkedAttributes(c.attributes, c.tag);
    EXPECT_EQ((marked & FILE_ATTRIBUTE_REPARSE_POINT) != 0, c.link) << c.name;
    EXPECT_EQ(marked & ~DWORD {FILE_ATTRIBUTE_REPARSE_POINT}, c.attributes & ~DWORD {FILE_ATTRIBUTE_REPARSE_POINT})
        << c.name;
  }
}

TEST(ReparseTest, ALinkOnDiskIsOneAndAFileIsNot) {
  test::TempDir dir;
  const std::u16string file = dir.Write("a.pak", "a");
  const std::u16string link = dir.Join("link.pak");
  EXPECT_FALSE(IsLinkAt(file));
  EXPECT_FALSE(IsLinkAt(dir.Join("none.pak")));
  if (!CreateSymbolicLinkW(reinterpret_cast<const wchar_t*>(link.c_str()), reinterpret_cast<const wchar_t*>(file.c_str()),
                           SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    GTEST_SKIP() << "no right to make symbolic links here";
  }
  // Wine 8 makes the link as its own system's link, which its calls then
  // follow or miss, never showing it as a reparse point.
  const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(link.c_str()));
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "this system shows no link as a reparse point";
  }
  EXPECT_TRUE(IsLinkAt(link));
}

}  // namespace
}  // namespace orvex::platform::win32
