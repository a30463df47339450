// Windows sharing rules: a file held open for writing elsewhere yields no digest
// and so counts as Broken; readers alongside are fine.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/win32/wide.h"
#include "support/temp_dir.h"
#include "verify/entry_verify.h"

namespace orvex::verify {
namespace {

class OpenHandle {
 public:
  OpenHandle(const std::u16string& path, DWORD access, DWORD share)
      : handle_(CreateFileW(platform::win32::Wide(path), access, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OpenHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  OpenHandle(const OpenHandle&) = delete;
  OpenHandle& operator=(const OpenHandle&) = delete;
  [[nodiscard]] bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// A file another process holds for writing, or without sharing, has no digest
// and is Broken, whatever digest the list gives, an empty one too.
TEST(FileSharing, HeldFilesHaveNoDigestAndAreBroken) {
  struct Case {
    const char* name;
    DWORD access, share;
    std::u16string listed;
  };
  const Case cases[] = {
      {"held for writing", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
       u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"held without sharing, empty digest listed", GENERIC_READ, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const auto path = dir.Write("save.dat", "abc");
    OpenHandle holder(path, c.access, c.share);
    ASSERT_TRUE(holder.Valid());
    EXPECT_EQ(ComputeFileSha256(path, 0, nullptr), u"");

    HashList list;
    list.entries = {{u"save.dat", c.listed}};
    FileHasher hasher;
    const FileResult r = VerifyListEntry(list, dir.Text(), 0, hasher, nullptr);
    EXPECT_FALSE(r.IsOk());
    EXPECT_TRUE(r.IsBroken());
    EXPECT_TRUE(r.IsUnreadable());
    EXPECT_TRUE(r.actualDigest.empty());
  }
}

TEST(FileSharing, OtherReadersDoNotBlockHashing) {
  test::TempDir dir;
  const auto path = dir.Write("shared.bin", "abc");
  OpenHandle reader(path, GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(reader.Valid());
  EXPECT_EQ(ComputeFileSha256(path, 0, nullptr),
            u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace orvex::verify
