// SecureZero and RandomBytes.
#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/cipher.h"

namespace orvex::crypto {
namespace {

bool AllZero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

TEST(SecureZero, ZeroesExactlyTheGivenBytes) {
  std::vector<std::uint8_t> bytes(40, 0xa5);
  SecureZero(bytes.data() + 4, 32);
  EXPECT_TRUE(AllZero(std::span(bytes).subspan(4, 32)));
  EXPECT_EQ(bytes[3], 0xa5);
  EXPECT_EQ(bytes[36], 0xa5);
  SecureZero(nullptr, 0);  // nothing to do, no crash
}

TEST(RandomBytes, FillsBuffersOfAnySize) {
  EXPECT_TRUE(RandomBytes({}));
  std::vector<std::uint8_t> first(32);
  std::vector<std::uint8_t> second(32);
  ASSERT_TRUE(RandomBytes(first));
  ASSERT_TRUE(RandomBytes(second));
  // 2^-256 chances each.
  EXPECT_FALSE(AllZero(first));
  EXPECT_NE(first, second);

  std::vector<std::uint8_t> large((1u << 20) + 1);
  ASSERT_TRUE(RandomBytes(large));
  const auto zeros = std::count(large.begin(), large.end(), std::uint8_t {0});
  // About 4096 zeros expected (1 in 256); far fewer or more means unfilled.
  EXPECT_GT(zeros, 3000);
  EXPECT_LT(zeros, 5300);
}

}  // namespace
}  // namespace orvex::crypto
