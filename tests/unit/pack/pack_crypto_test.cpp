// Password, keys, key checks, keystream, whole-file MAC and the name as AAD,
// against hand-made encrypted packs. PBKDF2 (500000 iterations) is slow under
// Wine: the keys are derived once for the suite and every pack reuses them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/cipher.h"
#include "pack/format_constants.h"
#include "pack/pack_archive.h"
#include "pack/pack_crypto.h"
#include "pack_bytes.h"
#include "support/temp_dir.h"
#include "text/utf.h"

namespace orvex::pack {
namespace {

using test::Bytes;
using test::CipherEntry;

// The refusal tests use near misses of this password, one in other letter case and one with a
// different last letter, so a new value must still differ from both.
constexpr char16_t kPassword[] = u"Secret-Pass";
constexpr std::array<std::uint8_t, 16> kSalt {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// The other four bits protect a pack only while kEncrypted is set too. kIndexEncrypted acts from
// version 2 on, the rest in version 3 alone.
constexpr std::uint16_t kEncrypted = 0x0001, kIndexEncrypted = 0x0004, kFileMac = 0x0010,
                        kCountsEncrypted = 0x0020, kKeystream = 0x0080;
// Bits 1, 3, 6 and 8 to 15: no meaning in any version.
constexpr std::uint16_t kUndefinedBits = 0xFF4A;

std::string Str(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

// The order matters to the tests below: one damages a byte counted back from the end of the pack,
// which lands in "Dir\C.txt" only while that entry and "hidden.txt" come last, and the version 2
// test drops the final, Unlisted entry with pop_back. The 33 bytes of "b.bin" run one byte into a
// second 32-byte keystream block and a third 16-byte AES block.
const std::vector<CipherEntry>& SampleEntries() {
  static const std::vector<CipherEntry> entries {
      {.name = u"empty.txt", .content = {}},
      {.name = u"b.bin", .content = orvex::test::PatternBytes(33, 3)},
      {.name = u"Dir\\C.txt", .content = test::Ascii(std::string(100, 'c'))},
      {.name = u"hidden.txt", .content = test::Ascii("secret"), .entryFlags = 0x01},
  };
  return entries;
}

// Each test builds a pack in memory from the shared keys, lets OpenBytes write it to the test's
// own folder and open it, then reads entries back through PackArchive. The builders never go
// through the archive code, so both sides must agree on the format by themselves.
class PackCryptoTest : public testing::Test {
 protected:
  // GoogleTest calls this once before the first test of the suite, which makes the one slow
  // derivation serve them all. The keys fit only packs built with kSalt and opened with kPassword.
  static void SetUpTestSuite() { keys = new test::DerivedKeys(test::DeriveDocumentedKeys(kPassword, kSalt)); }
  static void TearDownTestSuite() {
    delete keys;
    keys = nullptr;
  }

  bool OpenBytes(PackArchive& archive, const Bytes& bytes, const std::u16string& password) {
    // A fresh file each time: on Windows an open pack keeps writers out of its file.
    return archive.Open(dir.Write("p" + std::to_string(files++) + ".qpk", bytes), password);
  }
  // Must run inside a test of this suite, because it dereferences keys, which is null before
  // SetUpTestSuite and after TearDownTestSuite.
  static Bytes V3(std::uint16_t flags, const std::vector<CipherEntry>& entries = SampleEntries()) {
    return test::BuildEncryptedPack(3, flags, *keys, kSalt, entries);
  }
  // Every listed sample entry reads back, the Unlisted one does not.
  static void ExpectSampleContent(PackArchive& archive) {
    for (const CipherEntry& e : SampleEntries()) {
      std::vector<std::uint8_t> out;
      // One comparison covers both outcomes: reading must succeed when entryFlags is 0 and fail
      // for "hidden.txt", whose flag is 0x01.
      EXPECT_EQ(archive.ReadFile(e.name, out), e.entryFlags == 0) << text::Utf16ToUtf8(e.name);
      if (e.entryFlags == 0) {
        EXPECT_EQ(out, e.content);
      }
    }
  }

  static test::DerivedKeys* keys;
  // A PackArchive local to a test body is destroyed before the fixture's members, so it is gone by
  // the time this folder is cleaned up.
  orvex::test::TempDir dir;
  int files = 0;
};

test::DerivedKeys* PackCryptoTest::keys = nullptr;

TEST(PackFormatConstantsTest, MatchTheDocumentedValues) {
  EXPECT_EQ(MagicMaskV2, test::kDocMaskV2);
  EXPECT_EQ(MagicMaskV3, test::kDocMaskV3);
  // With equal masks the magic could not tell a version 2 pack from a version 3 one.
  EXPECT_NE(MagicMaskV2, MagicMaskV3);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NE(MagicMaskV2[i], 0);
    EXPECT_NE(MagicMaskV3[i], 0);
  }
  // The pepper is stored as four tables and no single one holds it: byte i is the XOR of byte i of
  // all four. Changing a byte in one table therefore changes the derived keys of every version 2
  // and 3 pack.
  for (std::size_t i = 0; i < kPepperSize; ++i) {
    const auto x = kPepperTables[0][i] ^ kPepperTables[1][i] ^ kPepperTables[2][i] ^ kPepperTables[3][i];
    EXPECT_EQ(x, test::kDocPepper[i]) << "pepper byte " << i;
  }
}

TEST(PackCryptoOpsTest, Version1KeyIsSha256OfUtf16LeCodeUnits) {
  struct Case {
    std::u16string password;
    Bytes bytes;
  };
  const Case cases[] = {
      {u"abc", {'a', 0, 'b', 0, 'c', 0}},
      {u"\u00E9\u20AC", {0xE9, 0x00, 0xAC, 0x20}},
      {u"\U0001F600", {0x3D, 0xD8, 0x00, 0xDE}},  // two surrogate units
  };
  // The expected key is hashed from the hand-written bytes, not from PasswordBytes, so a wrong
  // byte order or a split surrogate pair cannot cancel out on both sides.
  for (const Case& c : cases) {
    crypto::AesKey key {};
    crypto::Sha256Digest expected {};
    ASSERT_TRUE(DeriveV1Key(c.password, key));
    ASSERT_TRUE(crypto::Sha256Once(c.bytes, expected));
    EXPECT_EQ(key, expected);
    EXPECT_EQ(PasswordBytes(c.password), c.bytes);
  }
  // The password is not case-folded before hashing, unlike entry names, which are matched without
  // regard to ASCII case.
  crypto::AesKey lower {}, upper {};
  ASSERT_TRUE(DeriveV1Key(u"password", lower));
  ASSERT_TRUE(DeriveV1Key(u"Password", upper));
  EXPECT_NE(lower, upper);
}

// The keystream is made in 32-byte blocks, block n being the SHA-256 of key, nonce and n as a
// 32-bit number. Data is XORed with it, so applying it twice restores the input.
TEST(PackCryptoOpsTest, KeystreamBlockBoundaries) {
  crypto::AesKey key {};
  crypto::GcmNonce nonce {};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 3 + 1);
  for (std::size_t i = 0; i < nonce.size(); ++i) nonce[i] = static_cast<std::uint8_t>(0xF0 - i);
  // These sizes sit on and beside the block edges: 31, 32 and 33 around the first, 64 and 65
  // around the second. 1000 is 31 whole blocks and 8 bytes more.
  for (const std::size_t size : std::vector<std::size_t> {0, 1, 31, 32, 33, 64, 65, 1000}) {
    const Bytes original = orvex::test::PatternBytes(size, 9);
    Bytes expected = original, data = original;
    test::ReferenceKeystream(key, nonce, expected);
    ASSERT_TRUE(KeystreamXor(key, nonce, data)) << size;
    EXPECT_EQ(data, expected) << size;
    ASSERT_TRUE(KeystreamXor(key, nonce, data)) << size;
    EXPECT_EQ(data, original) << "its own inverse, size " << size;
  }
  // 33 bytes: byte 32 is the first byte of block 1.
  Bytes zeros(33, 0);
  // XOR with zeros leaves the bare keystream in the buffer, so byte 32 can be compared directly
  // with the first byte of the hash computed by hand.
  ASSERT_TRUE(KeystreamXor(key, nonce, zeros));
  Bytes block1(key.begin(), key.end());
  block1.insert(block1.end(), nonce.begin(), nonce.end());
  test::PutU32(block1, 1);
  crypto::Sha256Digest s1 {};
  ASSERT_TRUE(crypto::Sha256Once(block1, s1));
  EXPECT_EQ(zeros[32], s1[0]);
}

// The unequal pairs are the hard ones: c differs from a in the last byte only, and d is a true
// prefix of a, so the length has to count as well.
TEST(PackCryptoOpsTest, ConstantTimeEqual) {
  const Bytes a {1, 2, 3}, b {1, 2, 3}, c {1, 2, 4}, d {1, 2};
  EXPECT_TRUE(ConstantTimeEqual(a, b));
  EXPECT_FALSE(ConstantTimeEqual(a, c));
  EXPECT_FALSE(ConstantTimeEqual(a, d));
}

TEST(PackCryptoOpsTest, KeyChecks) {
  crypto::AesKey key {};
  key[0] = 1;
  const crypto::CbcIv iv {9, 8, 7};
  Bytes cipher;
  // Padding adds a whole block to input that already fills one, hence 32 bytes out for 16 zero
  // bytes in. The key check is the first block alone.
  ASSERT_TRUE(crypto::AesCbcEncrypt(key, iv, Bytes(16, 0), cipher));
  ASSERT_EQ(cipher.size(), 32u);
  KeyCheck check {};
  std::copy(cipher.begin(), cipher.begin() + 16, check.begin());
  EXPECT_TRUE(CheckKeyCbc(key, iv, check));
  // A single flipped bit in the last byte must be noticed, which shows that the comparison reaches
  // the end of the check.
  check[15] ^= 1;
  EXPECT_FALSE(CheckKeyCbc(key, iv, check));

  const crypto::GcmNonce nonce {1};
  crypto::GcmTag tag {};
  // For GCM the check is the tag, not the ciphertext, of sixteen zero bytes under the same key and
  // nonce.
  ASSERT_TRUE(crypto::AesGcmEncrypt(key, nonce, {}, Bytes(16, 0), cipher, tag));
  EXPECT_TRUE(CheckKeyGcm(key, nonce, tag));
  tag[0] ^= 0x80;
  EXPECT_FALSE(CheckKeyGcm(key, nonce, tag));
}

TEST_F(PackCryptoTest, Version1Passwords) {
  const std::vector<CipherEntry> entries {{.name = u"a.txt", .content = test::Ascii("version one")},
                                          {.name = u"b.txt", .content = {}}};
  struct Case {
    std::uint16_t flags;
    std::u16string password;
    bool opens;
  };
  const Case cases[] = {
      {kEncrypted, u"pw", true},
      {kEncrypted, u"PW", false},
      {kEncrypted, u"pw ", false},
      {kEncrypted, u"", false},
      // Only Encrypted acts in version 1: the index is read plain, there is no
      // MAC, counts block or keystream, and the undefined bits are ignored.
      {kEncrypted | kIndexEncrypted, u"pw", true},
      {kEncrypted | kFileMac | kCountsEncrypted | kKeystream, u"pw", true},
      {kEncrypted | kUndefinedBits, u"pw", true},
  };
  for (const Case& c : cases) {
    PackArchive archive;
    // Every pack is built with "pw", so c.password alone decides whether the key fits. The near
    // misses differ in case, by a trailing space, or are empty.
    EXPECT_EQ(OpenBytes(archive, test::BuildEncryptedV1(u"pw", c.flags, entries), c.password), c.opens);
    if (!c.opens) continue;
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(archive.ReadFile(u"A.TXT", out));
    EXPECT_EQ(Str(out), "version one");
    ASSERT_TRUE(archive.ReadFile(u"b.txt", out));
    EXPECT_TRUE(out.empty());
  }
}

TEST_F(PackCryptoTest, Version1EntryWithBrokenPaddingLengthFails) {
  const std::vector<CipherEntry> entries {{.name = u"a", .content = test::Ascii("x"), .storedSizeDelta = -1},
                                          {.name = u"b", .content = test::Ascii("y")}};
  PackArchive archive;
  // The index itself is sound, so the pack opens. The declared size of "a", one byte short, comes
  // to light only when that entry is read, and "b" stays readable.
  ASSERT_TRUE(OpenBytes(archive, test::BuildEncryptedV1(u"pw", kEncrypted, entries), u"pw"));
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(archive.ReadFile(u"a", out));
  EXPECT_TRUE(archive.ReadFile(u"b", out));
}

TEST_F(PackCryptoTest, EmptyPasswordIsRefusedForEncryptedPacksOnly) {
  PackArchive archive;
  EXPECT_FALSE(OpenBytes(archive, V3(kEncrypted), u""));
  const Bytes plain = test::BuildPlainPack({.version = 3, .entries = {{.name = u"a", .stored = test::Ascii("x")}}});
  // Without the Encrypted flag the password is not used at all, so an empty one and an arbitrary
  // one both open the pack. The same archive object is reused after the refused open.
  EXPECT_TRUE(OpenBytes(archive, plain, u""));
  EXPECT_TRUE(OpenBytes(archive, plain, u"whatever"));
}

TEST_F(PackCryptoTest, Version3WithEveryProtection) {
  const Bytes pack = V3(kEncrypted | kIndexEncrypted | kFileMac | kCountsEncrypted | kKeystream | kUndefinedBits);
  PackArchive archive;
  ASSERT_TRUE(OpenBytes(archive, pack, kPassword));
  ExpectSampleContent(archive);
  // The count includes "hidden.txt": Unlisted bars reading but does not remove the record from
  // Entries().
  EXPECT_EQ(archive.Entries().size(), 4u);
  // Letter case matters: a wrong password already fails at the counts block.
  EXPECT_FALSE(OpenBytes(archive, pack, u"secret-pass"));
  // The archive was open before the failed call. A refused Open must not leave the earlier pack in
  // place.
  EXPECT_FALSE(archive.IsOpen());
}

TEST_F(PackCryptoTest, FileMacRejectsAChangeAnywhere) {
  const Bytes pack = V3(kEncrypted | kFileMac);
  // The first two offsets lie inside the 160-byte header, the third 20 bytes past it in the index,
  // and the last is the final byte of the file.
  const std::size_t positions[] = {92 + 8, 153, 160 + 20, pack.size() - 1};
  for (const std::size_t at : positions) {
    Bytes changed = pack;
    changed[at] ^= 0x01;
    PackArchive archive;
    EXPECT_FALSE(OpenBytes(archive, changed, kPassword)) << "byte " << at;
  }
}

TEST_F(PackCryptoTest, WithoutFileMacOnlyTheDamagedEntryFails) {
  Bytes pack = V3(kEncrypted | kKeystream);
  // The 100 bytes of "Dir\C.txt" start 106 bytes before the end, so this flips a bit in its sixth
  // byte.
  pack[pack.size() - 101] ^= 0x10;  // inside "Dir\C.txt", stored just before the 6 bytes of "hidden.txt"
  PackArchive archive;
  // Nothing covers the file as a whole here, so Open succeeds and the entry's own authentication
  // finds the damage at read time.
  ASSERT_TRUE(OpenBytes(archive, pack, kPassword));
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(archive.ReadFile(u"empty.txt", out));
  EXPECT_TRUE(archive.ReadFile(u"b.bin", out));
  EXPECT_FALSE(archive.ReadFile(u"dir\\c.txt", out));
}

TEST_F(PackCryptoTest, Version3NameIsTheEntrysAad) {
  Bytes pack = V3(kEncrypted);
  // The index is plain: rename "Dir\C.txt" to "dir\C.txt" in place.
  const Bytes stored = test::Utf16Le(u"Dir\\C.txt");
  const auto at = std::search(pack.begin(), pack.end(), stored.begin(), stored.end());
  ASSERT_NE(at, pack.end());
  *at = 'd';
  PackArchive archive;
  // The rename gets past Open because this pack has neither a file MAC nor an encrypted index.
  ASSERT_TRUE(OpenBytes(archive, pack, kPassword));
  std::vector<std::uint8_t> out;
  // Lookup ignores ASCII case and still finds the renamed record, so the failure comes from
  // decryption: the AAD is the name exactly as stored, and "d" is not "D".
  EXPECT_FALSE(archive.ReadFile(u"Dir\\C.txt", out));
  EXPECT_TRUE(archive.ReadFile(u"b.bin", out));
}

TEST_F(PackCryptoTest, Version2CbcEntriesAndIndex) {
  std::vector<CipherEntry> entries = SampleEntries();
  entries.pop_back();  // version 2 knows no Unlisted
  entries.push_back({.name = u"short.bin", .content = test::Ascii("abc"), .storedSizeDelta = -1});
  // The version 3 bits and the undefined ones change nothing in version 2.
  const std::uint16_t flags = kEncrypted | kIndexEncrypted | kFileMac | kCountsEncrypted | kKeystream | kUndefinedBits;
  PackArchive archive;
  ASSERT_TRUE(OpenBytes(archive, test::BuildEncryptedPack(2, flags, *keys, kSalt, entries), kPassword));
  // Stops before the last entry, "short.bin", whose declared size is one byte less than its padded
  // ciphertext and which must fail below.
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(archive.ReadFile(entries[i].name, out));
    EXPECT_EQ(out, entries[i].content);
  }
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(archive.ReadFile(u"short.bin", out)) << "a stored size that is no multiple of 16";
  // The same keys: version 2 and 3 share the derivation. A wrong password fails the key check.
  EXPECT_FALSE(OpenBytes(archive, test::BuildEncryptedPack(2, kEncrypted, *keys, kSalt, entries), u"Secret-Pasz"));
}

}  // namespace
}  // namespace orvex::pack
