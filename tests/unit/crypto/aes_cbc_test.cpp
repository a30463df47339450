// AES-256-CBC with PKCS#7: NIST SP 800-38A F.2.5/F.2.6 blocks, the padding
// rules (every padding byte checked, values 1..16), lengths and the IV.
#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/cipher.h"
#include "crypto/crypto_test_util.h"
#include "support/temp_dir.h"

namespace orvex::crypto {
namespace {

using test::ArrayFromHex;
using test::FromHex;
using test::ToHex;

// SP 800-38A F.2.5 (CBC-AES256.Encrypt) and F.2.6 (CBC-AES256.Decrypt).
const AesKey kKey = ArrayFromHex<AesKey>("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const CbcIv kIv = ArrayFromHex<CbcIv>("000102030405060708090a0b0c0d0e0f");
constexpr const char* kPlain =
    "6bc1bee22e409f96e93d7e117393172a"
    "ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef"
    "f69f2445df4f9b17ad2b417be66c3710";
constexpr const char* kCipher =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd6"
    "9cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461"
    "b2eb05e2c39be9fcda6c19078c6a9d1b";

// Ciphertext whose raw CBC decryption under kKey and kIv is exactly `blocks`
// (whole blocks): the padded encryption without its padding block.
std::vector<std::uint8_t> CipherOfRawBlocks(const std::vector<std::uint8_t>& blocks) {
  std::vector<std::uint8_t> cipher;
  EXPECT_TRUE(AesCbcEncrypt(kKey, kIv, blocks, cipher));
  cipher.resize(blocks.size());
  return cipher;
}

TEST(AesCbc, Sp800_38a_F25_EncryptsTheVectorBlocks) {
  const CbcIv ivBefore = kIv;
  CbcIv iv = kIv;
  std::vector<std::uint8_t> cipher(3, 0x55);  // replaced, not appended to
  ASSERT_TRUE(AesCbcEncrypt(kKey, iv, FromHex(kPlain), cipher));
  // 64 bytes of plaintext get a whole block of padding.
  ASSERT_EQ(cipher.size(), 80u);
  EXPECT_EQ(ToHex(std::span(cipher).first(64)), kCipher);
  EXPECT_EQ(iv, ivBefore) << "the caller's IV is never changed";
}

TEST(AesCbc, Sp800_38a_F26_DecryptsTheVectorBlocks) {
  // The vector has no padding. Append the padding block that belongs after
  // C4: the encryption of the empty text (one block of 0x10) chained from C4.
  const auto vectorCipher = FromHex(kCipher);
  CbcIv chain {};
  std::copy(vectorCipher.end() - 16, vectorCipher.end(), chain.begin());
  std::vector<std::uint8_t> paddingBlock;
  ASSERT_TRUE(AesCbcEncrypt(kKey, chain, {}, paddingBlock));
  ASSERT_EQ(paddingBlock.size(), 16u);

  std::vector<std::uint8_t> cipher = vectorCipher;
  cipher.insert(cipher.end(), paddingBlock.begin(), paddingBlock.end());
  CbcIv iv = kIv;
  std::vector<std::uint8_t> plain(100, 0x55);
  ASSERT_TRUE(AesCbcDecrypt(kKey, iv, cipher, plain));
  EXPECT_EQ(ToHex(plain), kPlain);
  EXPECT_EQ(iv, kIv) << "the caller's IV is never changed";
}

TEST(AesCbc, IvIsUnchangedAcrossRepeatedCalls) {
  // A cipher call must leave the caller's IV as it was (some libraries write
  // the chaining value back into it), so repeated calls agree.
  CbcIv iv = kIv;
  std::vector<std::uint8_t> first;
  std::vector<std::uint8_t> second;
  ASSERT_TRUE(AesCbcEncrypt(kKey, iv, FromHex(kPlain), first));
  ASSERT_TRUE(AesCbcEncrypt(kKey, iv, FromHex(kPlain), second));
  EXPECT_EQ(first, second);
  std::vector<std::uint8_t> plain;
  ASSERT_TRUE(AesCbcDecrypt(kKey, iv, first, plain));
  ASSERT_TRUE(AesCbcDecrypt(kKey, iv, first, plain));
  EXPECT_EQ(ToHex(plain), kPlain);
  EXPECT_EQ(iv, kIv);
}

struct PaddingCase {
  const char* name;
  const char* decryptedBlocks;  // what raw decryption yields, whole blocks
  bool accepted;
  const char* plain;  // after the padding is removed
};

constexpr const char* kFirst = "00112233445566778899aabbccddeeff";

const PaddingCase kPaddingCases[] = {
    {"padding 1", "0102030405060708090a0b0c0d0e0f01", true, "0102030405060708090a0b0c0d0e0f"},
    {"padding 4 after a data byte of 05", "0102030405060708090a0b0504040404", true, "0102030405060708090a0b05"},
    {"padding 16: a whole block", "10101010101010101010101010101010", true, ""},
    {"padding 0", "0102030405060708090a0b0c0d0e0f00", false, ""},
    {"padding 17", "11111111111111111111111111111111", false, ""},
    {"padding 255", "ffffffffffffffffffffffffffffffff", false, ""},
    {"padding 2 with a wrong first byte", "0102030405060708090a0b0c0d0e0302", false, ""},
    {"padding 4 with a wrong inner byte", "0102030405060708090a0b0c04030404", false, ""},
    {"padding 4 with a wrong first byte", "0102030405060708090a0b0c05040404", false, ""},
    {"padding 16 with a wrong first byte", "0f101010101010101010101010101010", false, ""},
    {"padding 16 with a wrong middle byte", "10101010101010100010101010101010", false, ""},
};

TEST(AesCbc, PaddingRules) {
  for (const PaddingCase& c : kPaddingCases) {
    // After a full first block, and alone as the only block.
    for (bool withFirstBlock : {true, false}) {
      const std::string blocks = std::string(withFirstBlock ? kFirst : "") + c.decryptedBlocks;
      const std::string expected = std::string(withFirstBlock ? kFirst : "") + c.plain;
      std::vector<std::uint8_t> plain(40, 0x55);
      const bool accepted = AesCbcDecrypt(kKey, kIv, CipherOfRawBlocks(FromHex(blocks)), plain);
      EXPECT_EQ(accepted, c.accepted) << c.name << (withFirstBlock ? " after a block" : " alone");
      if (c.accepted) {
        EXPECT_EQ(ToHex(plain), expected) << c.name;
      } else {
        EXPECT_TRUE(plain.empty()) << c.name << ": a refused text leaves no output";
      }
    }
  }
}

TEST(AesCbc, PaddingIsOnlyLookedForInTheLastBlock) {
  // A first block that would be valid padding does not rescue a bad last one.
  std::vector<std::uint8_t> plain;
  EXPECT_FALSE(AesCbcDecrypt(
      kKey, kIv, CipherOfRawBlocks(FromHex("10101010101010101010101010101010" "0102030405060708090a0b0c0d0e0f00")),
      plain));
  EXPECT_TRUE(plain.empty());
}

TEST(AesCbc, RefusesCiphertextThatIsNotWholeBlocks) {
  std::vector<std::uint8_t> cipher;
  ASSERT_TRUE(AesCbcEncrypt(kKey, kIv, FromHex(kPlain), cipher));  // 80 bytes
  for (std::size_t size : {0u, 1u, 15u, 17u, 31u, 33u, 79u}) {
    std::vector<std::uint8_t> plain(20, 0x55);
    EXPECT_FALSE(AesCbcDecrypt(kKey, kIv, std::span(cipher).first(size), plain)) << size << " bytes";
    EXPECT_TRUE(plain.empty()) << size << " bytes";
  }
}

TEST(AesCbc, RoundTripsEveryLengthAroundTheBlockSize) {
  const auto source = orvex::test::PatternBytes(50, 7);
  for (std::size_t size = 0; size <= source.size(); ++size) {
    const auto plainIn = std::span(source).first(size);
    std::vector<std::uint8_t> cipher;
    ASSERT_TRUE(AesCbcEncrypt(kKey, kIv, plainIn, cipher)) << size;
    EXPECT_EQ(cipher.size(), (size / 16 + 1) * 16) << size << ": 1 to 16 bytes of padding";
    std::vector<std::uint8_t> plainOut(3, 0x55);
    ASSERT_TRUE(AesCbcDecrypt(kKey, kIv, cipher, plainOut)) << size;
    EXPECT_TRUE(std::equal(plainOut.begin(), plainOut.end(), plainIn.begin(), plainIn.end())) << size;
  }
}

TEST(AesCbc, RoundTripsALargeText) {
  const auto source = orvex::test::PatternBytes((1u << 20) + 5, 3);
  std::vector<std::uint8_t> cipher;
  ASSERT_TRUE(AesCbcEncrypt(kKey, kIv, source, cipher));
  ASSERT_EQ(cipher.size(), source.size() + 11);
  std::vector<std::uint8_t> plain;
  ASSERT_TRUE(AesCbcDecrypt(kKey, kIv, cipher, plain));
  EXPECT_TRUE(plain == source);
}

TEST(AesCbc, AnotherIvChangesOnlyTheFirstBlock) {
  // CBC decryption of block i depends on ciphertext block i-1 only; the IV
  // enters the first block as an XOR.
  std::vector<std::uint8_t> cipher;
  ASSERT_TRUE(AesCbcEncrypt(kKey, kIv, FromHex(kPlain), cipher));
  CbcIv other = kIv;
  other[0] ^= 0x80;
  std::vector<std::uint8_t> plain;
  ASSERT_TRUE(AesCbcDecrypt(kKey, other, cipher, plain));
  auto expected = FromHex(kPlain);
  expected[0] ^= 0x80;
  EXPECT_EQ(ToHex(plain), ToHex(expected));
}

}  // namespace
}  // namespace orvex::crypto
