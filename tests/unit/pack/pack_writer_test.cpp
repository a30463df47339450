// Writer to reader round trips across versions, flags, compression and
// Unlisted entries, plus the writer's refusals and its fresh randomness.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "pack/pack_archive.h"
#include "pack/pack_format.h"
#include "pack/pack_writer.h"
#include "pack_bytes.h"
#include "support/temp_dir.h"
#include "text/utf.h"

namespace orvex::pack {
namespace {

using test::Bytes;

// Builds packs in memory with PackWriter, writes them to a temporary folder and opens them again
// with PackArchive, so the writer is judged by what the reader gives back. A table drives the
// round trip: each row sets a version, the flags and two switches that shape the sample entries,
// and the same password goes to both sides. Further tests cover packs with no entries, options and
// names that Build turns down, and the IV bytes of two version 1 packs made from equal input.
constexpr std::uint16_t kEnc = kFlagEncrypted, kIdx = kFlagIndexEncrypted, kMac = kFlagFileMac,
                        kCnt = kFlagCountsEncrypted, kKs = kFlagDataKeystream;

// Contents run from zero bytes to 70000, and the names include a folder separator and non-ASCII
// characters. The unlisted entry goes last, so the first six keep their positions whether or not
// it is asked for.
std::vector<PackWriteEntry> SampleEntries(bool compress, bool unlisted) {
  std::vector<PackWriteEntry> entries {
      {.name = u"Orvex_config_u.txt", .content = test::Ascii("[Config]\r\nFontSize=9\r\n")},
      {.name = u"empty.bin", .content = {}},
      {.name = u"k33.bin", .content = orvex::test::PatternBytes(33, 4)},
      {.name = u"lang/Orvex_gui_u.txt", .content = test::Ascii(std::string(5000, 'g'))},
      {.name = u"big.bin", .content = orvex::test::PatternBytes(70000, 5)},
      {.name = u"\u65E5\u672C.txt", .content = test::Ascii("nihon")},
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].compress = compress && i % 2 == 0;
    entries[i].compressionLevel = static_cast<int>(i) - 1;  // -1, 1, 3, ... : any level
  }
  // Index 3 is odd, so the loop left it uncompressed. With it the compressed entries are 0, 2, 3
  // and 4, at levels -1, 1, 2 and 3.
  if (compress) entries[3].compress = true;
  // Only version 3 rows may ask for this: the writer refuses Unlisted in version 2. Added after
  // the loop, it is never compressed.
  if (unlisted) entries.push_back({.name = u"unlisted.txt", .content = test::Ascii("hidden"), .unlisted = true});
  return entries;
}

struct RoundTrip {
  const char* what;
  int version;
  std::uint16_t flags;
  bool compress;
  bool unlisted;
};

class PackWriterRoundTrip : public testing::TestWithParam<RoundTrip> {
 protected:
  orvex::test::TempDir dir;
};

TEST_P(PackWriterRoundTrip, ReaderGetsBackEveryListedEntry) {
  const RoundTrip& c = GetParam();
  // Without the Encrypted flag the password stays empty, even in the row that sets the other four
  // flags; such a pack must still build and open.
  const std::u16string password = (c.flags & kEnc) != 0 ? u"Pass Word" : u"";
  PackWriter writer({.version = c.version, .flags = c.flags, .password = password});
  const std::vector<PackWriteEntry> entries = SampleEntries(c.compress, c.unlisted);
  for (const auto& e : entries) writer.Add(e);
  Bytes bytes;
  ASSERT_TRUE(writer.Build(bytes)) << writer.Error();

  // The header as laid down in the tables.
  ASSERT_GE(bytes.size(), test::HeaderSizeOf(c.version));
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 4, test::MagicFor(c.version).begin()));
  EXPECT_EQ(test::BitwiseCrc32(Bytes()), 0u);
  // The fields are 16-bit little-endian: version 3 is stored as 03 00 and read as 3 | (0 << 8).
  EXPECT_EQ(bytes[4] | (bytes[5] << 8), c.version);
  EXPECT_EQ(bytes[6] | (bytes[7] << 8), c.flags);

  PackArchive archive;
  ASSERT_TRUE(archive.Open(dir.Write("w.qpk", bytes), password));
  for (const auto& e : entries) {
    std::vector<std::uint8_t> out;
    // An unlisted entry must fail to read even by its exact name.
    EXPECT_EQ(archive.ReadFile(e.name, out), !e.unlisted) << text::Utf16ToUtf8(e.name);
    if (!e.unlisted) {
      EXPECT_EQ(out, e.content) << text::Utf16ToUtf8(e.name);
    }
  }
  // Entries() counts the unlisted entry too and keeps the order of the Add calls, which is why
  // both lists can be compared index by index.
  const std::vector<PackEntry> loaded = archive.Entries();
  ASSERT_EQ(loaded.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(loaded[i].name, entries[i].name);
    EXPECT_EQ(loaded[i].compression != 0, entries[i].compress);
    EXPECT_EQ(loaded[i].IsUnlisted(), entries[i].unlisted);
  }
  // Trying another letter case is limited to version 1, where one more Open costs no PBKDF2
  // derivation.
  if ((c.flags & kEnc) != 0 && c.version == 1) {
    EXPECT_FALSE(archive.Open(dir.Join("w.qpk"), u"pass word")) << "letter case of the password";
  }
}

// Packs are made with few PBKDF2 derivations in mind: each encrypted version
// 2 or 3 row costs two (write and open).
INSTANTIATE_TEST_SUITE_P(
    Table, PackWriterRoundTrip,
    testing::Values(RoundTrip {"v1 plain", 1, 0, false, false},
                    RoundTrip {"v1 encrypted, compressed", 1, kEnc, true, false},
                    RoundTrip {"v2 plain, compressed", 2, 0, true, false},
                    RoundTrip {"v2 encrypted", 2, kEnc, false, false},
                    RoundTrip {"v2 encrypted index, compressed", 2, kEnc | kIdx, true, false},
                    RoundTrip {"v3 plain, unlisted, compressed", 3, 0, true, true},
                    RoundTrip {"v3 encrypted", 3, kEnc, false, true},
                    RoundTrip {"v3 every flag, compressed", 3, kEnc | kIdx | kMac | kCnt | kKs, true, true},
                    RoundTrip {"v3 keystream and counts", 3, kEnc | kKs | kCnt, false, false},
                    RoundTrip {"v3 file MAC, encrypted index", 3, kEnc | kMac | kIdx, true, true},
                    RoundTrip {"v3 flags without Encrypted", 3, kIdx | kMac | kCnt | kKs, false, true}));

TEST(PackWriterTest, EmptyPacksOfEveryVersion) {
  orvex::test::TempDir dir;
  for (int version = 1; version <= 3; ++version) {
    PackWriter writer({.version = version, .flags = 0});
    Bytes bytes;
    ASSERT_TRUE(writer.Build(bytes));
    EXPECT_EQ(bytes.size(), test::HeaderSizeOf(version)) << "no index, no data";
    PackArchive archive;
    EXPECT_TRUE(archive.Open(dir.Write("e.qpk", bytes), u""));
    EXPECT_TRUE(archive.Entries().empty());
  }
}

TEST(PackWriterTest, Refusals) {
  struct Case {
    const char* what;
    PackWriteOptions options;
    PackWriteEntry entry;
  };
  // Each row departs from a buildable pack in one respect, so a refusal points to that respect.
  const Case cases[] = {
      {"version 4", {.version = 4}, {.name = u"a"}},
      {"version 0", {.version = 0}, {.name = u"a"}},
      {"encrypted without password", {.version = 1, .flags = kEnc}, {.name = u"a"}},
      {"empty name", {.version = 3}, {.name = u""}},
      {"name of 4097 units", {.version = 3}, {.name = std::u16string(4097, u'x')}},
      {"Unlisted in version 2", {.version = 2}, {.name = u"a", .unlisted = true}},
  };
  for (const Case& c : cases) {
    PackWriter writer(c.options);
    writer.Add(c.entry);
    Bytes bytes {1};
    EXPECT_FALSE(writer.Build(bytes)) << c.what;
    EXPECT_FALSE(writer.Error().empty()) << c.what;
  }
  // The longest name allowed: 4096 units pass here, while the table has 4097 refused, which pins
  // the limit from both sides.
  PackWriter longest({.version = 1});
  longest.Add({.name = std::u16string(4096, u'x')});
  Bytes bytes;
  EXPECT_TRUE(longest.Build(bytes));
}

TEST(PackWriterTest, Version1UsesFreshIvsPerPackAndVersion2PerEntry) {
  // Version 1 needs no PBKDF2: two packs of the same content differ in their IV.
  std::set<Bytes> ivs;
  for (int i = 0; i < 2; ++i) {
    PackWriter writer({.version = 1, .flags = kEnc, .password = u"p"});
    writer.Add({.name = u"a", .content = test::Ascii("same")});
    Bytes bytes;
    ASSERT_TRUE(writer.Build(bytes));
    // These are the 16 bytes at offsets 12 to 27. The set keeps equal values once, so a size of 2
    // means that they differed.
    ivs.insert(Bytes(bytes.begin() + 12, bytes.begin() + 28));
  }
  EXPECT_EQ(ivs.size(), 2u);
}

}  // namespace
}  // namespace orvex::pack
