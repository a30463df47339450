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

TEST(FileSharing, WriterHeldFileHasNoDigestAndIsBroken) {
  test::TempDir dir;
  const auto path = dir.Write("locked.bin", "abc");
  OpenHandle writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(writer.Valid());
  EXPECT_EQ(ComputeFileSha256(path, 0, nullptr), u"");

  HashList list;
  list.entries = {{u"locked.bin", u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}};
  FileHasher hasher;
  const FileResult r = VerifyListEntry(list, dir.Text(), 0, hasher, nullptr);
  EXPECT_TRUE(r.IsBroken());
  EXPECT_TRUE(r.IsUnreadable());
  EXPECT_TRUE(r.actualDigest.empty());
}

TEST(FileSharing, FileHeldWithoutSharingNeverMatchesAnEmptyDigest) {
  test::TempDir dir;
  const auto path = dir.Write("save.dat", "abc");
  OpenHandle owner(path, GENERIC_READ, 0);
  ASSERT_TRUE(owner.Valid());

  HashList list;
  list.entries = {{u"save.dat", u""}};
  FileHasher hasher;
  const FileResult r = VerifyListEntry(list, dir.Text(), 0, hasher, nullptr);
  EXPECT_FALSE(r.IsOk());
  EXPECT_TRUE(r.IsBroken());
  EXPECT_TRUE(r.IsUnreadable());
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
