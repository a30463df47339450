// CRC-32: published check values, and the fast paths (carry-less folding,
// slicing by 8) against a bit-by-bit reference over many lengths, offsets and
// split points.
#include <gtest/gtest.h>

#include <string>

#include "pack/crc32.h"
#include "pack_bytes.h"
#include "support/temp_dir.h"

namespace orvex::pack {
namespace {

// Checks Crc32 and Crc32Update against published values and against a bitwise reference, which is
// itself held to the same published values first. The later tests can then rely on it for data
// that has no published checksum.
TEST(Crc32Test, KnownAnswers) {
  struct Case {
    std::string input;
    std::uint32_t crc;
  };
  const Case cases[] = {{"", 0x00000000u}, {"a", 0xE8B7BE43u}, {"123456789", 0xCBF43926u},
                        {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
  for (const Case& c : cases) {
    const test::Bytes b = test::Ascii(c.input);
    EXPECT_EQ(Crc32(b), c.crc) << c.input;
    EXPECT_EQ(test::BitwiseCrc32(b), c.crc) << c.input;
  }
  const test::Bytes a = test::Ascii("12345"), b = test::Ascii("6789");
  // Crc32Update continues from the finished CRC of the earlier bytes, so "12345" followed by
  // "6789" gives the value of "123456789".
  EXPECT_EQ(Crc32Update(Crc32(a), b), 0xCBF43926u);
}

TEST(Crc32Test, MatchesTheBitwiseReferenceAtEveryLengthAndOffset) {
  // 70000 bytes cover the furthest piece, which ends at 15 + 69000 = 69015.
  const auto data = orvex::test::PatternBytes(70000, 5);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (std::size_t n : {1023u, 1024u, 1025u, 4096u + 15u, 65536u, 69000u}) lengths.push_back(n);
  for (std::size_t offset : {0u, 1u, 7u, 8u, 15u}) {
    for (std::size_t n : lengths) {
      const test::Bytes piece(data.begin() + static_cast<std::ptrdiff_t>(offset),
                              data.begin() + static_cast<std::ptrdiff_t>(offset + n));
      ASSERT_EQ(Crc32(piece), test::BitwiseCrc32(piece)) << "length " << n << ", offset " << offset;
    }
  }
}

TEST(Crc32Test, UpdateAcrossSplitPoints) {
  const auto data = orvex::test::PatternBytes(5000, 11);
  const std::uint32_t whole = test::BitwiseCrc32(test::Bytes(data.begin(), data.end()));
  // The splits at 0 and 5000 leave one side empty: continuing from the CRC of nothing, which is 0,
  // must equal a fresh start, and adding nothing must leave the CRC as it was.
  for (std::size_t split : {0u, 1u, 63u, 64u, 65u, 128u, 2500u, 4999u, 5000u}) {
    const std::span<const std::uint8_t> all(data);
    EXPECT_EQ(Crc32Update(Crc32(all.first(split)), all.subspan(split)), whole) << "split at " << split;
  }
}

}  // namespace
}  // namespace orvex::pack
