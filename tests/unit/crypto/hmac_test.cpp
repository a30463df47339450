// HMAC-SHA256 known answers (RFC 4231 test cases 1-4, 6 and 7), whole and
// streamed in pieces, and the stream's life cycle.
#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/cipher.h"
#include "crypto/crypto_test_util.h"

namespace orvex::crypto {
namespace {

using test::FromHex;
using test::Text;
using test::ToHex;

// Feeds each key and message through an HMAC stream and compares the finished MAC, as hex, with
// the expected one. The table is run twice, once with a single Update and once cut into pieces, so
// that how the data is divided can't affect the answer. The remaining tests cover the order of
// calls: a stream takes any number of updates, then one Finish, after which it refuses further
// use.
struct HmacVector {
  const char* name;
  std::vector<std::uint8_t> key;
  std::vector<std::uint8_t> data;
  const char* mac;
};

// The key lengths lie on both sides of SHA-256's 64-byte block. Shorter keys are padded with
// zeros, while the 131-byte ones are first hashed down to 32 bytes.
const HmacVector kRfc4231[] = {
    {"RFC 4231 case 1", std::vector<std::uint8_t>(20, 0x0b), Text("Hi There"),
     "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
    {"RFC 4231 case 2", Text("Jefe"), Text("what do ya want for nothing?"),
     "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
    {"RFC 4231 case 3", std::vector<std::uint8_t>(20, 0xaa), std::vector<std::uint8_t>(50, 0xdd),
     "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
    {"RFC 4231 case 4", FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"),
     std::vector<std::uint8_t>(50, 0xcd), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
    {"RFC 4231 case 6", std::vector<std::uint8_t>(131, 0xaa),
     Text("Test Using Larger Than Block-Size Key - Hash Key First"),
     "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    {"RFC 4231 case 7", std::vector<std::uint8_t>(131, 0xaa),
     Text("This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
          "be hashed before being used by the HMAC algorithm."),
     "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    // HMAC's definition (RFC 2104) fills the key with zeros to 64 bytes, so an
    // empty key, one zero byte and 64 zero bytes are the same key. The value
    // is HMAC-SHA256 of an empty message under an empty key, as Python's hmac
    // module and OpenSSL's command line compute it.
    {"empty key, empty data", {}, {}, "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    {"one zero byte key, empty data", {0}, {}, "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    {"64 zero bytes key, empty data", std::vector<std::uint8_t>(64, 0), {},
     "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
};

TEST(HmacSha256, KnownAnswersInOneUpdate) {
  for (const HmacVector& v : kRfc4231) {
    HmacSha256Stream stream(v.key);
    ASSERT_TRUE(stream.Ok()) << v.name;
    ASSERT_TRUE(stream.Update(v.data)) << v.name;
    Sha256Digest mac {};
    ASSERT_TRUE(stream.Finish(mac)) << v.name;
    EXPECT_EQ(ToHex(mac), v.mac) << v.name;
  }
}

TEST(HmacSha256, KnownAnswersStreamedInUnevenPieces) {
  for (const HmacVector& v : kRfc4231) {
    // The sizes go just past the 64-byte block, so data is left over between updates. Case 7 has
    // 152 bytes, which pieces of 65 split into 65, 65 and 22.
    for (std::size_t piece : {1u, 7u, 64u, 65u}) {
      HmacSha256Stream stream(v.key);
      std::span<const std::uint8_t> rest = v.data;
      // For the rows without data this loop doesn't run, and the empty update below is the
      // stream's only one.
      while (!rest.empty()) {
        const auto n = std::min(piece, rest.size());
        ASSERT_TRUE(stream.Update(rest.first(n))) << v.name;
        rest = rest.subspan(n);
      }
      ASSERT_TRUE(stream.Update({})) << v.name << ": an empty update changes nothing";
      Sha256Digest mac {};
      ASSERT_TRUE(stream.Finish(mac)) << v.name;
      EXPECT_EQ(ToHex(mac), v.mac) << v.name << " in pieces of " << piece;
    }
  }
}

TEST(HmacSha256, StreamIsSpentAfterFinish) {
  HmacSha256Stream stream(Text("key"));
  Sha256Digest mac {};
  // Finishing without any update is valid and gives the MAC of an empty message.
  ASSERT_TRUE(stream.Finish(mac));
  EXPECT_FALSE(stream.Ok());
  EXPECT_FALSE(stream.Update(Text("x")));
  EXPECT_FALSE(stream.Finish(mac));
}

TEST(HmacSha256, StreamsAreIndependent) {
  const HmacVector& a = kRfc4231[0];
  const HmacVector& b = kRfc4231[1];
  HmacSha256Stream first(a.key);
  HmacSha256Stream second(b.key);
  ASSERT_TRUE(first.Update(a.data));
  ASSERT_TRUE(second.Update(b.data));
  Sha256Digest macA {};
  Sha256Digest macB {};
  // The updates were interleaved and the streams finish in the reverse order of their creation, so
  // state shared between two live streams would spoil at least one MAC.
  ASSERT_TRUE(second.Finish(macB));
  ASSERT_TRUE(first.Finish(macA));
  EXPECT_EQ(ToHex(macA), a.mac);
  EXPECT_EQ(ToHex(macB), b.mac);
}

}  // namespace
}  // namespace orvex::crypto
