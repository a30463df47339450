// Windows sharing rules: a file is read beside any holder that lets others
// read it, and reading it keeps no writer out.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/file.h"
#include "platform/win32/wide.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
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

using orvex::test::u16::kAbc;

// A file another program holds is read whenever its holder lets others read
// it (a game keeps files open for writing while it runs); only a holder that
// shares no reading leaves it without a digest, and so Broken, whatever
// digest the list gives, an empty one too.
TEST(FileSharing, HeldFilesAreReadWhereTheirHolderLetsOthersRead) {
  struct Case {
    const char* name;
    DWORD access, share;
    std::u16string listed;
    bool readable;
  };
  const Case cases[] = {
      {"held for writing, reading shared", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, kAbc, true},
      {"held for writing and deleting, all shared", GENERIC_WRITE | DELETE,
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kAbc, true},
      {"held for writing, reading not shared", GENERIC_WRITE, FILE_SHARE_WRITE, kAbc, false},
      {"held without sharing, empty digest listed", GENERIC_READ, 0, u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const auto path = dir.Write("save.dat", "abc");
    OpenHandle holder(path, c.access, c.share);
    ASSERT_TRUE(holder.Valid());
    EXPECT_EQ(ComputeFileSha256(path, 0, nullptr), c.readable ? kAbc : u"");

    HashList list;
    list.entries = {{u"save.dat", c.listed}};
    FileHasher hasher;
    const FileResult r = VerifyListEntry(list, dir.Text(), 0, hasher, nullptr);
    EXPECT_EQ(r.IsOk(), c.readable);
    EXPECT_EQ(r.IsUnreadable(), !c.readable);
    if (!c.readable) {
      EXPECT_TRUE(r.actualDigest.empty());
    }
  }
}

TEST(FileSharing, OtherReadersDoNotBlockHashing) {
  test::TempDir dir;
  const auto path = dir.Write("shared.bin", "abc");
  OpenHandle reader(path, GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(reader.Valid());
  EXPECT_EQ(ComputeFileSha256(path, 0, nullptr), kAbc);
}

// While a file is hashed, its holder can still open it for writing.
TEST(FileSharing, HashingLetsTheGameOpenItsFileForWriting) {
  test::TempDir dir;
  const auto path = dir.Write("live.dat", "abc");
  platform::InputFile reading;
  ASSERT_TRUE(reading.Open(path));
  OpenHandle writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_TRUE(writer.Valid());
}

}  // namespace
}  // namespace orvex::verify
