// AES-256-GCM known answers (test cases 13-16 of McGrew and Viega's original
// GCM submission: 256-bit keys, 96-bit IVs, with and without AAD), tag and
// input tampering, and per-thread use.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "crypto/cipher.h"
#include "crypto/crypto_test_util.h"
#include "support/temp_dir.h"

namespace orvex::crypto {
namespace {

using test::ArrayFromHex;
using test::FromHex;
using test::ToHex;

// Decodes rows of hex strings into key, nonce, AAD and text, runs the AES-GCM calls on them and
// compares the results as hex again. Both directions use the same rows, so encryption and
// decryption are each held to the published value and not just to one another. The negative tests
// change one part of a row's decoded copy and expect a refusal together with an emptied output
// vector. The tests share nothing but constant tables, so they can run in any order.
struct GcmVector {
  const char* name;
  const char* key;
  const char* nonce;
  const char* plain;
  const char* aad;
  const char* cipher;
  const char* tag;
};

// Later tests pick rows by index, 0 for case 13 and 3 for case 16, so a new row belongs at the
// end. Expected values must be lowercase, because they are compared as text with what ToHex
// writes. Case 16 is the one row with AAD, and its 60 bytes end in a partial block (3 * 16 + 12).
const GcmVector kGcmVectors[] = {
    {"test case 13: empty text, no AAD", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
    {"test case 14: one zero block, no AAD", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "00000000000000000000000000000000", "", "cea7403d4d606b6e074ec5d3baf39d18",
     "d0d1c8a799996bf0265b98b5d48ab919"},
    {"test case 15: four blocks, no AAD", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
     "cafebabefacedbaddecaf888",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
     "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
     "",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
     "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad",
     "b094dac5d93471bdec1a502270e3cc6c"},
    {"test case 16: 60 bytes with 20 bytes of AAD",
     "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
     "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
     "feedfacedeadbeeffeedfacedeadbeefabaddad2",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
     "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662",
     "76fc6ece0f4e1768cddf8853bb2d551b"},
};

TEST(AesGcm, KnownAnswersEncrypt) {
  for (const GcmVector& v : kGcmVectors) {
    const auto key = ArrayFromHex<AesKey>(v.key);
    const auto nonce = ArrayFromHex<GcmNonce>(v.nonce);
    // Starting with five stale bytes shows that the call replaces the vector's contents and size:
    // for case 13 the result must be empty, not five times 0x55.
    std::vector<std::uint8_t> cipher(5, 0x55);
    GcmTag tag {};
    ASSERT_TRUE(AesGcmEncrypt(key, nonce, FromHex(v.aad), FromHex(v.plain), cipher, tag)) << v.name;
    EXPECT_EQ(ToHex(cipher), v.cipher) << v.name;
    EXPECT_EQ(ToHex(tag), v.tag) << v.name;
    EXPECT_EQ(ToHex(nonce), v.nonce) << v.name << ": the nonce is only read";
  }
}

TEST(AesGcm, KnownAnswersDecrypt) {
  for (const GcmVector& v : kGcmVectors) {
    const auto key = ArrayFromHex<AesKey>(v.key);
    const auto nonce = ArrayFromHex<GcmNonce>(v.nonce);
    const auto tag = ArrayFromHex<GcmTag>(v.tag);
    std::vector<std::uint8_t> plain(5, 0x55);
    ASSERT_TRUE(AesGcmDecrypt(key, nonce, FromHex(v.aad), FromHex(v.cipher), tag, plain)) << v.name;
    EXPECT_EQ(ToHex(plain), v.plain) << v.name;
    EXPECT_EQ(ToHex(tag), v.tag) << v.name << ": the tag is only read";
    EXPECT_EQ(ToHex(nonce), v.nonce) << v.name;
  }
}

// Changes to test case 16 (and one to test case 13) that must each fail the
// decryption and leave no output at all.
struct Tampering {
  const char* name;
  std::size_t vector;
  // A plain function pointer is enough because the lambdas in the table capture nothing. The
  // arguments are references, so a change can also alter the length of the AAD or ciphertext.
  void (*change)(std::vector<std::uint8_t>& aad, std::vector<std::uint8_t>& cipher, GcmNonce& nonce, GcmTag& tag);
};

// Appending a zero byte is a case of its own. GCM pads a partial block with zeros before
// authenticating it, so 60 bytes and the same 60 plus a zero give equal padded blocks, and only
// the authenticated length (480 against 488 bits) tells them apart. The zero byte of AAD on the
// empty text likewise differs only by its length. The entries that index or take front() and
// back() need a row long enough for it, as a[7] needs 8 bytes of AAD.
const Tampering kTamperings[] = {
    {"first ciphertext bit", 3, [](auto&, auto& c, auto&, auto&) { c.front() ^= 0x01; }},
    {"last ciphertext bit", 3, [](auto&, auto& c, auto&, auto&) { c.back() ^= 0x80; }},
    {"ciphertext one byte short", 3, [](auto&, auto& c, auto&, auto&) { c.pop_back(); }},
    {"ciphertext one byte longer", 3, [](auto&, auto& c, auto&, auto&) { c.push_back(0); }},
    {"first tag bit", 3, [](auto&, auto&, auto&, auto& t) { t.front() ^= 0x01; }},
    {"last tag bit", 3, [](auto&, auto&, auto&, auto& t) { t.back() ^= 0x80; }},
    {"AAD bit", 3, [](auto& a, auto&, auto&, auto&) { a[7] ^= 0x10; }},
    {"AAD left out", 3, [](auto& a, auto&, auto&, auto&) { a.clear(); }},
    {"nonce bit", 3, [](auto&, auto&, auto& n, auto&) { n[11] ^= 0x01; }},
    {"tag of an empty text", 0, [](auto&, auto&, auto&, auto& t) { t[5] ^= 0x04; }},
    {"AAD added to an empty text", 0, [](auto& a, auto&, auto&, auto&) { a.push_back(0); }},
};

TEST(AesGcm, TamperingFailsWithEmptyOutput) {
  for (const Tampering& t : kTamperings) {
    const GcmVector& v = kGcmVectors[t.vector];
    auto aad = FromHex(v.aad);
    auto cipher = FromHex(v.cipher);
    auto nonce = ArrayFromHex<GcmNonce>(v.nonce);
    auto tag = ArrayFromHex<GcmTag>(v.tag);
    t.change(aad, cipher, nonce, tag);
    // The output starts longer than the 60-byte text, so neither stale filler nor a partial result
    // can pass for an empty vector.
    std::vector<std::uint8_t> plain(64, 0x55);
    EXPECT_FALSE(AesGcmDecrypt(ArrayFromHex<AesKey>(v.key), nonce, aad, cipher, tag, plain)) << t.name;
    EXPECT_TRUE(plain.empty()) << t.name << ": no partial plaintext leaves";
  }
}

TEST(AesGcm, WrongKeyFailsWithEmptyOutput) {
  const GcmVector& v = kGcmVectors[3];
  auto key = ArrayFromHex<AesKey>(v.key);
  // Flips the lowest bit of the last key byte, 0x08 to 0x09, so a key whose final byte was ignored
  // would still decrypt and fail the test.
  key[31] ^= 0x01;
  std::vector<std::uint8_t> plain(64, 0x55);
  EXPECT_FALSE(AesGcmDecrypt(key, ArrayFromHex<GcmNonce>(v.nonce), FromHex(v.aad), FromHex(v.cipher),
                             ArrayFromHex<GcmTag>(v.tag), plain));
  EXPECT_TRUE(plain.empty());
}

TEST(AesGcm, RoundTripsALargeTextWithAad) {
  const auto key = ArrayFromHex<AesKey>(kGcmVectors[3].key);
  const auto nonce = ArrayFromHex<GcmNonce>(kGcmVectors[3].nonce);
  // 1048579 bytes make 65536 full blocks and a tail of 3, so bulk processing and the partial last
  // block both take part.
  const auto source = orvex::test::PatternBytes((1u << 20) + 3, 9);
  const auto aad = orvex::test::PatternBytes(100, 4);
  std::vector<std::uint8_t> cipher;
  GcmTag tag {};
  ASSERT_TRUE(AesGcmEncrypt(key, nonce, aad, source, cipher, tag));
  ASSERT_EQ(cipher.size(), source.size());
  std::vector<std::uint8_t> plain;
  ASSERT_TRUE(AesGcmDecrypt(key, nonce, aad, cipher, tag, plain));
  EXPECT_TRUE(plain == source);
  // Changes one byte in the middle, at index 524289. The vector plain still holds the whole text
  // from the successful call, so finding it empty proves that the failing call cleared it.
  cipher[cipher.size() / 2] ^= 0x20;
  EXPECT_FALSE(AesGcmDecrypt(key, nonce, aad, cipher, tag, plain));
  EXPECT_TRUE(plain.empty());
}

TEST(CipherThreads, EveryThreadGetsItsOwnProviders) {
  // The GCM and HMAC providers are per thread: several threads at once must
  // each get the published answers.
  std::atomic<int> failures {0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The workers capture the counter by reference, which holds because they are joined before it
    // goes out of scope.
    threads.emplace_back([&failures] {
      const GcmVector& v = kGcmVectors[3];
      for (int round = 0; round < 25; ++round) {
        std::vector<std::uint8_t> cipher;
        GcmTag tag {};
        std::vector<std::uint8_t> plain;
        const bool sealed = AesGcmEncrypt(ArrayFromHex<AesKey>(v.key), ArrayFromHex<GcmNonce>(v.nonce),
                                          FromHex(v.aad), FromHex(v.plain), cipher, tag);
        const bool opened = AesGcmDecrypt(ArrayFromHex<AesKey>(v.key), ArrayFromHex<GcmNonce>(v.nonce),
                                          FromHex(v.aad), cipher, tag, plain);
        HmacSha256Stream hmac(test::Text("Jefe"));
        Sha256Digest mac {};
        const bool maced = hmac.Update(test::Text("what do ya want for nothing?")) && hmac.Finish(mac);
        // A round adds at most one failure however many of its checks fail, so the count runs from
        // 0 to 100 (4 threads of 25 rounds).
        if (!sealed || !opened || !maced || ToHex(cipher) != v.cipher || ToHex(tag) != v.tag ||
            ToHex(plain) != v.plain ||
            ToHex(mac) != "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843") {
          ++failures;
        }
      }
    });
  }
  // Joining comes before the count is read, so no round is missed, and before the vector is
  // destroyed, since destroying a joinable std::thread ends the program.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace orvex::crypto
