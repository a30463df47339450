// The quick check's record on disk: read back exactly, and refused whole when
// damaged, cut short, foreign, of another version or of another install.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crypto/sha256.h"
#include "quick/record_format.h"

namespace orvex::quick {
namespace {

const std::u16string kBase = u"/games/Alpha";
const std::u16string kList = u"/games/Alpha/Orvex_filelist.qpk";

// Three entries, so that order and spacing are tested too: a filled one, a default one and a copy
// of the first with every bit of idHigh set.
QuickRecord Sample() {
  QuickRecord record;
  record.baseFolder = kBase;
  record.listPath = kList;
  RecordEntry entry;
  entry.keys = KeysOf({u"data\\a.pak", u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}, 0);
  // idLow needs more than 32 bits and modifiedNs is negative, so a field cut to 32 bits or one
  // that loses its sign would not read back equal.
  entry.stamp = {.volume = 0x801, .idLow = 0x123456789, .idHigh = 0, .size = 3, .modifiedNs = -5,
                 .changedNs = 1'700'000'000'123'456'789};
  entry.readAtNs = 1'700'000'100'000'000'000;
  record.entries = {entry, RecordEntry {}, entry};
  record.entries[2].stamp.idHigh = ~0ULL;
  return record;
}

// The bytes with their closing digest made right again after a change.
std::vector<std::uint8_t> Resealed(std::vector<std::uint8_t> bytes) {
  // The digest covers all bytes but its own 32 at the end. Once it is right again, only the
  // content can get the record refused. The input must hold at least those 32 bytes, or the
  // subtraction wraps round.
  crypto::Sha256Digest digest {};
  EXPECT_TRUE(crypto::Sha256Once(std::span(bytes).first(bytes.size() - crypto::kSha256Size), digest));
  std::copy(digest.begin(), digest.end(), bytes.end() - crypto::kSha256Size);
  return bytes;
}

// Changes its own copy, so `good` stays whole for the next case; `at` must lie inside the bytes.
std::vector<std::uint8_t> Replaced(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

TEST(QuickRecordTest, ReadsBackWhatWasWritten) {
  const QuickRecord record = Sample();
  const std::vector<std::uint8_t> bytes = EncodeRecord(record);
  // Each of the three texts (version, base folder, list) has a 4-byte length and takes 2 bytes a
  // code unit: 2 * (5 + 12 + 31) = 96. All before the entries is then 8 + 4 + 12 + 96 + 8 = 128
  // bytes. A version text of another length changes the 5.
  EXPECT_EQ(bytes.size(), 8 + 4 + 3 * 4 + 2 * (5 + kBase.size() + kList.size()) + 8 + 3 * kEncodedEntrySize + 32);
  QuickRecord read;
  ASSERT_EQ(ParseRecord(bytes, kBase, kList, read), RecordState::kUsable);
  EXPECT_EQ(read.baseFolder, kBase);
  EXPECT_EQ(read.listPath, kList);
  EXPECT_EQ(read.entries, record.entries);
}

TEST(QuickRecordTest, RefusedRecords) {
  const std::vector<std::uint8_t> good = EncodeRecord(Sample());
  // Where the version text's first code unit lies: magic, format, its length.
  constexpr std::size_t kVersionAt = 8 + 4 + 4;
  constexpr std::size_t kFormatAt = 8;
  QuickRecord otherBase = Sample();
  otherBase.baseFolder = u"/games/Beta";
  QuickRecord otherList = Sample();
  otherList.listPath = u"/games/Alpha/other.qpk";
  std::vector<std::uint8_t> oneEntryLess = good;
  // Takes out the last entry, which ends where the digest begins; the record still counts 3
  // entries but holds two.
  oneEntryLess.erase(oneEntryLess.end() - 32 - static_cast<std::ptrdiff_t>(kEncodedEntrySize), oneEntryLess.end() - 32);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    RecordState expected;
  };
  // Changed bytes that are not resealed fail the digest; resealed ones get past it and reach the
  // checks behind it. The flipped entry byte lies 40 from the end, so 8 before the digest. The
  // last two rows are sound records, refused only for the folder or list they name.
  const Case cases[] = {
      {"empty", {}, RecordState::kDamaged},
      {"cut to its magic", std::vector(good.begin(), good.begin() + 8), RecordState::kDamaged},
      {"cut by one byte", std::vector(good.begin(), good.end() - 1), RecordState::kDamaged},
      {"cut in half", std::vector(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
       RecordState::kDamaged},
      {"one bit flipped in an entry", Replaced(good, good.size() - 40, good[good.size() - 40] ^ 1),
       RecordState::kDamaged},
      {"one bit flipped in the digest", Replaced(good, good.size() - 1, good.back() ^ 0x80), RecordState::kDamaged},
      {"garbage", std::vector<std::uint8_t>(good.size(), 0x5A), RecordState::kDamaged},
      {"another magic, resealed", Resealed(Replaced(good, 0, 'X')), RecordState::kDamaged},
      {"an entry less than it counts, resealed", Resealed(oneEntryLess), RecordState::kDamaged},
      {"another format, resealed", Resealed(Replaced(good, kFormatAt, 2)), RecordState::kOtherVersion},
      {"another program version, resealed", Resealed(Replaced(good, kVersionAt, '9')), RecordState::kOtherVersion},
      {"of another base folder", EncodeRecord(otherBase), RecordState::kOtherInstall},
      {"of another list", EncodeRecord(otherList), RecordState::kOtherInstall},
  };
  for (const Case& c : cases) {
    QuickRecord read;
    // Starts with one entry, so that the check below proves a refused record clears the list and
    // does not just leave it alone.
    read.entries.resize(1);
    EXPECT_EQ(ParseRecord(c.bytes, kBase, kList, read), c.expected) << c.name;
    EXPECT_TRUE(read.entries.empty()) << c.name;
  }
}

TEST(QuickRecordTest, KeysTellPathAndLineApart) {
  const verify::HashListEntry entry {u"data\\a.pak", u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"};
  const EntryKeys keys = KeysOf(entry, 0);
  EXPECT_NE(keys.path, 0u);
  EXPECT_NE(keys.line, 0u);
  EXPECT_EQ(KeysOf(entry, 0), keys);
  EXPECT_NE(KeysOf({u"data\\b.pak", entry.digest}, 0).path, keys.path);
  // Only the digest's first digit differs: the path key holds and the line key moves, which
  // DecideRead reports as kDigestChanged, not kNoRecord.
  const EntryKeys otherDigest = KeysOf({entry.relativePath, u"ca7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}, 0);
  EXPECT_EQ(otherDigest.path, keys.path);
  EXPECT_NE(otherDigest.line, keys.line);
  const EntryKeys otherReadSize = KeysOf(entry, 4096);
  EXPECT_EQ(otherReadSize.path, keys.path);
  EXPECT_NE(otherReadSize.line, keys.line);
}

}  // namespace
}  // namespace orvex::quick
