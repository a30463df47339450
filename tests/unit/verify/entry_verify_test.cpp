// Entry verification: OK, Broken and Not Found decisions on a real folder.
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "verify/digest_oracle.h"
#include "verify/entry_verify.h"

namespace orvex::verify {
namespace {

constexpr char16_t kEmptyDigest[] = u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

class EntryVerifyTest : public testing::Test {
 protected:
  void SetUp() override {
    content = test::PatternBytes(3000, 9);
    dir.Write("data/a.pak", content);
    dir.Write("data/empty.bin", "");
    dir.MakeFolder("data/folder");
  }
  FileResult Verify(std::u16string path, std::u16string digest, std::uint64_t readSize = 0) {
    list.entries = {{std::move(path), std::move(digest)}};
    list.readSize = readSize;
    return VerifyListEntry(list, dir.Text(), 0, hasher, nullptr);
  }

  test::TempDir dir;
  std::vector<std::uint8_t> content;
  HashList list;
  FileHasher hasher;
};

TEST_F(EntryVerifyTest, Outcomes) {
  const auto good = ExpectedDigest(content);
  struct Case {
    const char* name;
    std::u16string path;
    std::u16string digest;
    std::uint64_t readSize;
    bool exists, match, readThrough;
  };
  const Case cases[] = {
      {"ok", u"data\\a.pak", good, 0, true, true, true},
      {"digest differs", u"data\\a.pak", std::u16string(64, u'0'), 0, true, false, true},
      {"trailing blank never matches", u"data\\a.pak", good + u" ", 0, true, false, true},
      {"missing file", u"data\\missing.pak", good, 0, false, false, false},
      {"folder is broken, not missing", u"data\\folder", good, 0, true, false, false},
      {"folder with empty digest is broken", u"data\\folder", u"", 0, true, false, false},
      {"empty file with empty-input digest", u"data\\empty.bin", kEmptyDigest, 0, true, true, true},
      {"read size covers only a prefix", u"data\\a.pak", ExpectedDigest(content, 1024), 1024, true, true, true},
      {"read size makes full digest wrong", u"data\\a.pak", good, 1024, true, false, true},
  };
  for (const Case& c : cases) {
    const FileResult r = Verify(c.path, c.digest, c.readSize);
    EXPECT_EQ(r.exists, c.exists) << c.name;
    EXPECT_EQ(r.match, c.match) << c.name;
    EXPECT_EQ(r.readThrough, c.readThrough) << c.name;
    EXPECT_EQ(r.relativePath, c.path) << c.name;
    EXPECT_EQ(r.expectedDigest, c.digest) << c.name;
    if (!c.exists) {
      EXPECT_TRUE(r.actualDigest.empty()) << c.name;
    }
  }
}

// Windows opens a device for any path whose name is a device name; it reads
// as empty (or waits for input), so a list naming one must never be OK, even
// with the empty input's digest. Elsewhere these are plain missing names.
TEST_F(EntryVerifyTest, DeviceNamesAreNeverOk) {
  const std::u16string cases[] = {u"NUL", u"nul.txt", u"CON", u"COM1", u"AUX", u"data\\NUL", u"data\\folder\\nul"};
  for (const std::u16string& path : cases) {
    const FileResult r = Verify(path, kEmptyDigest);
    const std::string name(path.begin(), path.end());
    EXPECT_FALSE(r.IsOk()) << name;
    EXPECT_FALSE(r.readThrough) << name;
    EXPECT_TRUE(r.actualDigest.empty()) << name;
  }
}

TEST_F(EntryVerifyTest, BrokenCarriesTheComputedDigest) {
  const FileResult r = Verify(u"data\\a.pak", u"00");
  EXPECT_EQ(r.actualDigest, ExpectedDigest(content));
  EXPECT_TRUE(r.IsBroken());
}

TEST_F(EntryVerifyTest, IndexOutsideTheListIsAnEmptyNotFound) {
  list.entries = {{u"data\\a.pak", u"x"}};
  const FileResult r = VerifyListEntry(list, dir.Text(), 5, hasher, nullptr);
  EXPECT_TRUE(r.IsNotFound());
  EXPECT_TRUE(r.relativePath.empty());
}

TEST_F(EntryVerifyTest, CallbackIsHandedOn) {
  list.entries = {{u"data\\a.pak", ExpectedDigest(content)}};
  std::uint64_t last = 0;
  const FileResult r = VerifyListEntry(list, dir.Text(), 0, hasher, [&](std::uint64_t d, std::uint64_t) { last = d; });
  EXPECT_TRUE(r.IsOk());
  EXPECT_EQ(last, content.size());
}

TEST_F(EntryVerifyTest, AbsolutePathInTheListIsUsedAsItStands) {
  // The folder's own full path is absolute on this platform's terms only on
  // Windows (drive letter); on POSIX the joined form still reaches the file.
  const std::u16string full = dir.Join("data/a.pak");
  if (full.size() >= 2 && full[1] == u':') {
    EXPECT_TRUE(Verify(full, ExpectedDigest(content)).IsOk());
  } else {
    GTEST_SKIP() << "drive-letter paths exist only on Windows";
  }
}

}  // namespace
}  // namespace orvex::verify
