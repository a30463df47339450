// The reader against hand-made, unencrypted packs: recognition, index bounds,
// entry decoding limits, CRC-32, lookups and the data source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/crc32.h"
#include "pack/data_source.h"
#include "pack/pack_archive.h"
#include "pack_bytes.h"
#include "support/temp_dir.h"
#include "text/utf.h"

namespace orvex::pack {
namespace {

using test::Bytes;
using test::RawEntry;
using test::RawPack;

// Tests describe a pack as a RawPack, have BuildPlainPack turn it into bytes and open the result
// here. Fields such as entryCount, indexSize or storedSize can be set by hand, so a pack can
// declare something other than what it holds. DataSourceTest derives from this class for its
// folder.
class PackReaderTest : public testing::Test {
 protected:
  // Writes the bytes as a pack file and opens it.
  bool OpenBytes(PackArchive& archive, const Bytes& bytes, const std::u16string& password = u"") {
    // A fresh file each time: on Windows an open pack keeps writers out of its file.
    return archive.Open(dir.Write("p" + std::to_string(files++) + ".qpk", bytes), password);
  }
  // Gives the verdict only: the archive is destroyed on return. Tests that look at entries or
  // state afterwards need OpenBytes with an archive of their own.
  bool Opens(const Bytes& bytes) {
    PackArchive archive;
    return OpenBytes(archive, bytes);
  }
  orvex::test::TempDir dir;
  int files = 0;
};

Bytes Text(const std::string& s) { return test::Ascii(s); }

TEST_F(PackReaderTest, RecognitionRules) {
  struct Case {
    const char* what;
    std::array<std::uint8_t, 4> magic;
    std::uint16_t version;
    bool opens;
  };
  // Magic and version field must agree: the plain magic goes with version 1 only, and each mask
  // with its own version only. The mixed rows hold one valid magic and one valid version that do
  // not belong together.
  const Case cases[] = {
      {"plain magic, version 1", test::MagicFor(1), 1, true},
      {"masked V2, version 2", test::MagicFor(2), 2, true},
      {"masked V3, version 3", test::MagicFor(3), 3, true},
      {"plain magic, version 2", test::MagicFor(1), 2, false},
      {"plain magic, version 3", test::MagicFor(1), 3, false},
      {"V3 mask, version 2", test::MagicFor(3), 2, false},
      {"V2 mask, version 3", test::MagicFor(2), 3, false},
      {"V2 mask, version 1", test::MagicFor(2), 1, false},
      {"plain magic, version 4", test::MagicFor(1), 4, false},
      {"plain magic, version 0", test::MagicFor(1), 0, false},
      {"other magic", {'Q', 'P', 'C', 'X'}, 1, false},
  };
  for (const Case& c : cases) {
    // A valid pack of the announced version (or of version 3 for the others),
    // with the first six bytes replaced.
    const int layout = c.version >= 1 && c.version <= 3 ? c.version : 3;
    // Since the rest of the pack is well formed for its layout, a refusal can only come from the
    // magic or the version. Versions 0 and 4 borrow the version 3 layout, whose header is the
    // longest, so they do not fail for being too short.
    Bytes bytes = test::BuildPlainPack({.version = layout, .entries = {{.name = u"a", .stored = Text("x")}}});
    std::copy(c.magic.begin(), c.magic.end(), bytes.begin());
    // The version is a 16-bit field at offset 4, right behind the four magic bytes.
    test::PatchU16(bytes, 4, c.version);
    EXPECT_EQ(Opens(bytes), c.opens) << c.what;
  }
}

TEST_F(PackReaderTest, ShortAndForeignFilesAreRejected) {
  const Bytes v1 = test::BuildPlainPack({.version = 1});
  const Bytes v3 = test::BuildPlainPack({.version = 3});
  // Five bytes end in the middle of the version field. The cuts at 63 and 159 are one byte short
  // of the version 1 header of 64 bytes and the version 3 header of 160.
  const Bytes cases[] = {
      {},
      Bytes(v1.begin(), v1.begin() + 5),
      Bytes(v1.begin(), v1.begin() + 63),
      Bytes(v3.begin(), v3.begin() + 159),
      Text("PK\x03\x04 not a pack at all, but long enough to hold a header of any version........."
           "................................................................................"),
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_FALSE(Opens(cases[i])) << "case " << i;
  // The uncut packs open, even with no entries, so the refusals above are due to the cuts.
  EXPECT_TRUE(Opens(v1));
  EXPECT_TRUE(Opens(v3));
  PackArchive archive;
  EXPECT_FALSE(archive.Open(dir.Join("missing.qpk"), u""));
  EXPECT_FALSE(archive.Open(dir.Text(), u"")) << "a folder";
}

// A record is a fixed part of 32, 48 or 64 bytes in versions 1, 2 and 3, followed by the name in
// UTF-16. indexSize is a limit in bytes that no record may cross, while entryCount says how many
// records are read.
TEST_F(PackReaderTest, IndexBounds) {
  const std::u16string name4096(4096, u'n');
  const std::u16string name4097(4097, u'n');
  struct Case {
    const char* what;
    RawPack pack;
    bool opens;
    std::size_t entries;
  };
  // The limits are tested from both sides. In version 1 the name "ab" takes 4 bytes, so its record
  // needs 32 + 4 = 36: an indexSize of 36 opens and 35 does not. A version 3 record with indexSize
  // 63 lacks one byte of its fixed part. nameLength counts UTF-16 units, from 1 to 4096. Bytes
  // left over once entryCount records are read do no harm, which is why an entryCount of 0 opens
  // with an empty list.
  const Case cases[] = {
      {"empty index, no entries", {.version = 2, .indexSize = 0}, true, 0},
      {"indexSize 0 with entryCount 1", {.version = 1, .entryCount = 1, .indexSize = 0}, false, 0},
      {"entryCount 0 with a non-empty index",
       {.version = 3, .entries = {{.name = u"a", .stored = Text("x")}}, .entryCount = 0}, true, 0},
      {"nameLength 0",
       {.version = 1, .entries = {{.name = u"a", .stored = Text("x"), .nameLength = 0}}}, false, 0},
      {"nameLength 4096", {.version = 3, .entries = {{.name = name4096, .stored = Text("x")}}}, true, 1},
      {"nameLength 4097", {.version = 2, .entries = {{.name = name4097, .stored = Text("x")}}}, false, 0},
      {"nameLength 4097 declared over a shorter name",
       {.version = 1, .entries = {{.name = name4096, .stored = Text("x"), .nameLength = 4097}}}, false, 0},
      {"name runs one byte past the index",
       {.version = 1, .entries = {{.name = u"ab", .stored = Text("x")}}, .indexSize = 32 + 3}, false, 0},
      {"name ends exactly at the index end",
       {.version = 1, .entries = {{.name = u"ab", .stored = Text("x")}}, .indexSize = 32 + 4}, true, 1},
      {"fixed part runs past the index",
       {.version = 3, .entries = {{.name = u"a", .stored = Text("x")}}, .indexSize = 63}, false, 0},
      {"trailing bytes after the last record",
       {.version = 2, .entries = {{.name = u"a", .stored = Text("x")}}, .indexTrailer = Bytes(7, 0xEE)}, true, 1},
      {"more records declared than present",
       {.version = 1, .entries = {{.name = u"a", .stored = Text("x")}}, .entryCount = 2}, false, 0},
      {"entryCount far beyond the index",
       {.version = 3, .entries = {{.name = u"a", .stored = Text("x")}}, .entryCount = 0xFFFFFFFFu}, false, 0},
      {"indexSize beyond the end of the file",
       {.version = 1, .entries = {{.name = u"a", .stored = Text("x")}}, .indexSize = 0xFFFFFFFFu}, false, 0},
  };
  for (const Case& c : cases) {
    PackArchive archive;
    EXPECT_EQ(OpenBytes(archive, test::BuildPlainPack(c.pack)), c.opens) << c.what;
    EXPECT_EQ(archive.IsOpen(), c.opens) << c.what;
    // A refused pack must show no entries at all, even when some records were sound. With two
    // records declared and one present, the first parses and still must not remain in the list.
    EXPECT_EQ(archive.Entries().size(), c.entries) << c.what;
  }
}

TEST_F(PackReaderTest, TruncatedIndexIsRejected) {
  Bytes bytes = test::BuildPlainPack({.version = 2, .entries = {{.name = u"abc", .stored = {}}}});
  // Header, fixed part and name need 96 + 48 + 6 = 150 bytes. The file is cut to 149, while its
  // header still declares the full index, so the size declared has to be checked against the file.
  bytes.resize(96 + 48 + 5);
  EXPECT_FALSE(Opens(bytes));
}

TEST_F(PackReaderTest, StoredEntries) {
  const Bytes hello = Text("hello");
  struct Case {
    const char* what;
    RawEntry entry;
    bool reads;
  };
  // The huge values guard the range check against wrapping in 64 bits. An offset of 2^64 - 1 plus
  // the 5 bytes of "hello" wraps to 4, which would look like a place inside the file, and a size
  // of 2^64 - 1 added to a real offset gives one less than that offset.
  const Case cases[] = {
      {"plain entry", {.name = u"e", .stored = hello}, true},
      {"empty entry", {.name = u"e", .stored = {}}, true},
      {"stored contentSize is not compared", {.name = u"e", .stored = hello, .contentSize = 999}, true},
      {"CRC-32 mismatch", {.name = u"e", .stored = hello, .crc = 0x12345678u}, false},
      {"storedSize of 4 GiB", {.name = u"e", .stored = hello, .storedSize = 0x100000000ull}, false},
      {"storedSize of 4 GiB - 1 past the end", {.name = u"e", .stored = hello, .storedSize = 0xFFFFFFFFull}, false},
      {"storedSize of 2^64 - 1", {.name = u"e", .stored = hello, .storedSize = ~0ull}, false},
      {"storedSize one past the end", {.name = u"e", .stored = hello, .storedSize = 6}, false},
      {"dataOffset past the end", {.name = u"e", .stored = hello, .dataOffset = 1ull << 40}, false},
      {"dataOffset at 2^64 - 1", {.name = u"e", .stored = hello, .dataOffset = ~0ull}, false},
  };
  for (const Case& c : cases) {
    // The fixed part of a record differs between versions, so each case runs through all three
    // layouts.
    for (int version = 1; version <= 3; ++version) {
      RawPack pack {.version = version, .entries = {c.entry, {.name = u"other", .stored = Text("ok")}}};
      PackArchive archive;
      // Open must succeed even with an impossible offset or size, because these are judged when
      // the entry is read. One bad record does not cost the others.
      ASSERT_TRUE(OpenBytes(archive, test::BuildPlainPack(pack))) << c.what;
      std::vector<std::uint8_t> out;
      EXPECT_EQ(archive.ReadFile(u"e", out), c.reads) << c.what << ", version " << version;
      if (c.reads) {
        EXPECT_EQ(out, c.entry.stored) << c.what;
      }
      EXPECT_TRUE(archive.ReadFile(u"other", out)) << "a failed read leaves the archive usable: " << c.what;
      EXPECT_EQ(out, Text("ok"));
    }
  }
}

TEST_F(PackReaderTest, CompressedEntries) {
  // A zstd block holds at most 128 KiB, so these 200000 bytes need more than one: 131072 and then
  // 68928.
  const Bytes content = orvex::test::PatternBytes(200000, 7);
  const std::uint32_t crc = Crc32(content);
  struct Case {
    const char* what;
    RawEntry entry;
    bool reads;
  };
  // The size must be stated twice and agree, in the record's contentSize and in the frame's own
  // header, and the frame must then really yield that many bytes. In both cases around 1 GiB the
  // two statements agree, so it is not a mismatch that gets them refused. A compression value
  // other than 0 means zstd, whatever the number.
  const Case cases[] = {
      {"frame with its content size",
       {.name = u"z", .stored = test::ZstdRawFrame(content), .contentSize = content.size(), .crc = crc,
        .compression = 1},
       true},
      {"any non-zero compression value",
       {.name = u"z", .stored = test::ZstdRawFrame(content), .contentSize = content.size(), .crc = crc,
        .compression = 0xBEEF},
       true},
      {"content size 0 with CRC 0",
       {.name = u"z", .stored = test::ZstdRawFrame({}), .contentSize = 0, .crc = 0, .compression = 1}, true},
      {"frame without its content size",
       {.name = u"z", .stored = test::ZstdRawFrame(content, false), .contentSize = content.size(), .crc = crc,
        .compression = 1},
       false},
      {"contentSize differs from the frame's",
       {.name = u"z", .stored = test::ZstdRawFrame(content), .contentSize = content.size() - 1, .crc = crc,
        .compression = 1},
       false},
      {"frame declares more than it holds",
       {.name = u"z", .stored = test::ZstdRawFrame(content, true, content.size() + 1),
        .contentSize = content.size() + 1, .crc = crc, .compression = 1},
       false},
      {"contentSize 1073741825",
       {.name = u"z", .stored = test::ZstdRawFrame(content, true, 1073741825), .contentSize = 1073741825,
        .crc = crc, .compression = 1},
       false},
      {"contentSize 1 GiB from a tiny frame",
       {.name = u"z", .stored = test::ZstdRawFrame(Text("x"), true, 1073741824), .contentSize = 1073741824,
        .crc = crc, .compression = 1},
       false},
      {"CRC-32 mismatch",
       {.name = u"z", .stored = test::ZstdRawFrame(content), .contentSize = content.size(), .crc = crc ^ 1,
        .compression = 1},
       false},
      {"not a frame",
       {.name = u"z", .stored = Text("not zstd at all"), .contentSize = 15, .crc = 0, .compression = 1}, false},
  };
  for (const Case& c : cases) {
    PackArchive archive;
    // The frame is not looked at on opening, so even the entry that is no frame lets the pack open
    // and fails only in ReadFile.
    ASSERT_TRUE(OpenBytes(archive, test::BuildPlainPack({.version = 3, .entries = {c.entry}}))) << c.what;
    // The buffer starts with old content, so the empty entry passes only if a successful read
    // replaces what was there: its size must come out as 0, not 3.
    std::vector<std::uint8_t> out {1, 2, 3};
    EXPECT_EQ(archive.ReadFile(u"z", out), c.reads) << c.what;
    if (c.reads) {
      EXPECT_EQ(out.size(), c.entry.contentSize.value()) << c.what;
    }
    // The empty frame is the one readable case that does not hold the shared content. Its size
    // check above is enough.
    if (c.reads && !out.empty()) {
      EXPECT_EQ(out, content) << c.what;
    }
  }
}

TEST(NormalizeEntryPathTest, OnlySlashesAndAsciiLettersChange) {
  struct Case {
    std::u16string in;
    std::u16string out;
  };
  // Paths are folded, not resolved: doubled separators, dots and spaces stay as they are, so
  // "a//b" and "a/b" name different entries. Letters outside ASCII keep their case, as the
  // accented and Greek rows show.
  const Case cases[] = {
      {u"Orvex_Config_U.TXT", u"orvex_config_u.txt"},
      {u"Dir/Sub\\File.txt", u"dir\\sub\\file.txt"},
      {u"/lead", u"\\lead"},
      {u"a//b", u"a\\\\b"},
      {u" ./../X ", u" .\\..\\x "},
      {u"\u00C9T\u00C9", u"\u00C9t\u00C9"},
      {u"\u0391\u0392", u"\u0391\u0392"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeEntryPath(c.in), c.out);
}

TEST_F(PackReaderTest, LookupsAndDuplicates) {
  // "dup.txt" and "DUP.TXT" fold to the same path. The entryFlags value 0xFE sets every bit but
  // the lowest, which alone means Unlisted, so "flags.txt" stays readable.
  const RawPack pack {
      .version = 3,
      .entries = {
          {.name = u"Dir\\File.TXT", .stored = Text("file")},
          {.name = u"\u00C9t\u00E9.txt", .stored = Text("accent")},
          {.name = u"dup.txt", .stored = Text("first")},
          {.name = u"DUP.TXT", .stored = Text("second")},
          {.name = u"hidden.txt", .stored = Text("unlisted"), .entryFlags = 0x01},
          {.name = u"flags.txt", .stored = Text("other bits"), .entryFlags = 0xFE},
      }};
  PackArchive archive;
  ASSERT_TRUE(OpenBytes(archive, test::BuildPlainPack(pack)));
  struct Case {
    std::u16string path;
    bool found;
    std::string content;
  };
  // Both the stored name and the path asked for are folded, so either slash and any ASCII case
  // match. A leading or doubled separator, a trailing space or an accented letter in the other
  // case does not. Among duplicates the later record wins.
  const Case cases[] = {
      {u"Dir\\File.TXT", true, "file"},
      {u"dir/file.txt", true, "file"},
      {u"DIR\\FILE.TXT", true, "file"},
      {u"\\Dir\\File.TXT", false, ""},
      {u"Dir\\\\File.TXT", false, ""},
      {u"Dir\\File.TXT ", false, ""},
      {u"\u00C9t\u00E9.txt", true, "accent"},
      {u"\u00E9t\u00E9.txt", false, ""},
      {u"dup.txt", true, "second"},
      {u"hidden.txt", false, ""},
      {u"flags.txt", true, "other bits"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    EXPECT_EQ(archive.ReadFile(c.path, out), c.found) << text::Utf16ToUtf8(c.path);
    if (c.found) {
      EXPECT_EQ(std::string(out.begin(), out.end()), c.content);
    }
  }
  // The list keeps the order of the index and the spelling as stored, so positions 2 and 3 are the
  // two duplicates.
  const std::vector<PackEntry> entries = archive.Entries();
  ASSERT_EQ(entries.size(), 6u) << "duplicates and Unlisted records stay in the list";
  EXPECT_EQ(entries[2].name, u"dup.txt");
  EXPECT_EQ(entries[3].name, u"DUP.TXT");
  EXPECT_TRUE(entries[4].IsUnlisted());
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(archive.ReadEntryAt(4, out)) << "no way reaches an Unlisted record";
  // Reading by position gets at the first duplicate, which its later twin hides from ReadFile.
  EXPECT_TRUE(archive.ReadEntryAt(2, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "first");
}

TEST_F(PackReaderTest, UnlistedHasNoEffectBeforeVersion3AndMeaninglessFlagsChangeNothing) {
  // Versions 1 and 2 have no EntryFlags; every record is listed.
  for (const int version : {1, 2, 3}) {
    // None of these values has bit 0, Encrypted, set. 0x00B4 joins the index, MAC, counts and
    // keystream bits (0x04 + 0x10 + 0x20 + 0x80), and 0xFFFE sets everything but Encrypted:
    // without that bit the pack is still read as plain and no MAC is asked for.
    for (const std::uint16_t flags : std::vector<std::uint16_t> {0x0002, 0x0008, 0x0040, 0xFF00, 0xFFFE, 0x0004, 0x00B4}) {
      const RawPack pack {.version = version, .flags = flags, .entries = {{.name = u"a", .stored = Text("x")}}};
      PackArchive archive;
      ASSERT_TRUE(OpenBytes(archive, test::BuildPlainPack(pack), u"any password"))
          << "version " << version << " flags " << flags;
      std::vector<std::uint8_t> out;
      EXPECT_TRUE(archive.ReadFile(u"A", out)) << "version " << version << " flags " << flags;
      // Flags() reports the field as stored, with the bits that have no effect left in.
      EXPECT_EQ(archive.Flags(), flags);
      EXPECT_EQ(archive.Version(), version);
    }
  }
}

TEST_F(PackReaderTest, CloseDropsEverything) {
  PackArchive archive;
  ASSERT_TRUE(OpenBytes(archive, test::BuildPlainPack({.version = 1, .entries = {{.name = u"a", .stored = {}}}})));
  archive.Close();
  EXPECT_FALSE(archive.IsOpen());
  // 0 is no valid pack version, so it can stand for a closed archive.
  EXPECT_EQ(archive.Version(), 0);
  EXPECT_TRUE(archive.Entries().empty());
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(archive.ReadFile(u"a", out));
  // A failed open after a good one leaves the archive closed.
  ASSERT_TRUE(OpenBytes(archive, test::BuildPlainPack({.version = 1, .entries = {{.name = u"a", .stored = {}}}})));
  // The archive is still open at this point, so the failed call has to drop the earlier pack and
  // its entries.
  EXPECT_FALSE(OpenBytes(archive, Text("junk")));
  EXPECT_FALSE(archive.IsOpen());
  EXPECT_TRUE(archive.Entries().empty());
}

// DataSource builds the file name itself, from the name it is given and ".qpk". These packs
// therefore need fixed names through WritePack instead of the numbered ones from OpenBytes.
class DataSourceTest : public PackReaderTest {
 protected:
  void WritePack(const std::string& name, const Bytes& bytes) { dir.Write(name, bytes); }
  const Bytes goodPack = test::BuildPlainPack(
      {.version = 2, .entries = {{.name = u"Orvex_config_u.txt", .stored = Text("[Config]")}}});
};

TEST_F(DataSourceTest, OpensFolderNameDotQpkInTheGivenFolder) {
  WritePack("Data.qpk", goodPack);
  DataSource source;
  EXPECT_FALSE(source.IsPackOpen());
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(source.ReadFile(u"Orvex_config_u.txt", out)) << "no pack open";
  ASSERT_TRUE(source.Open(dir.Text(), u"Data", u""));
  EXPECT_TRUE(source.IsPackOpen());
  EXPECT_TRUE(source.ReadFile(u"orvex_config_u.txt", out));
  EXPECT_EQ(out, Text("[Config]"));
  // The file lies in the same folder as the open pack, where a fallback to the disk would find it.
  dir.Write("only_on_disk.txt", "disk");
  EXPECT_FALSE(source.ReadFile(u"only_on_disk.txt", out)) << "never falls back to the disk";
}

TEST_F(DataSourceTest, EmptyFolderNameLooksForDotQpk) {
  WritePack(".qpk", goodPack);
  DataSource source;
  // The extension is simply added to an empty name; no other pack in the folder is searched for.
  EXPECT_TRUE(source.Open(dir.Text(), u"", u""));
}

TEST_F(DataSourceTest, FailedOpensLeaveNoPack) {
  WritePack("Orvex.qpk", goodPack);
  WritePack("Foreign.qpk", Text("this is no pack, only some text that is long enough................"));
  Bytes truncated = goodPack;
  // 100 bytes keep the whole 96-byte version 2 header but only 4 bytes of the index, so the
  // failure comes after the header has been accepted.
  truncated.resize(100);
  WritePack("Truncated.qpk", truncated);
  WritePack("Locked.qpk", test::BuildEncryptedV1(u"pw", 0x0001, {{.name = u"Orvex_config_u.txt"}}));
  // Each name fails at another stage: no file, no pack magic, a cut index, a key that does not
  // fit.
  for (const std::u16string name : {u"Missing", u"Foreign", u"Truncated", u"Locked"}) {
    DataSource source;
    // A good pack is opened first every time, so the checks below show that the failed open
    // discards it and does not merely leave a new source empty.
    ASSERT_TRUE(source.Open(dir.Text(), u"Orvex", u""));
    EXPECT_FALSE(source.Open(dir.Text(), name, u"PW")) << "a wrong password for the locked one";
    EXPECT_FALSE(source.IsPackOpen()) << "a second, failed open leaves no pack open";
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(source.ReadFile(u"Orvex_config_u.txt", out));
  }
}

}  // namespace
}  // namespace orvex::pack
