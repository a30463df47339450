// Encrypted packs made by the real qpk (data/known-answer-v*.qpk), and keys
// computed apart from this program with Python's hashlib.pbkdf2_hmac (SHA-256,
// 500000 iterations, the password's UTF-16LE bytes followed by the documented
// pepper, the version 3 pack's salt). A pack library that derives with any
// other iteration count fails here, so the fuzz targets' one-iteration
// derivation cannot reach the product unnoticed.
// The packs were made with the password "known answer" from a file kat.txt
// holding "known answer\n":
//   qpk create known-answer-v2.qpk --version 2 --encrypt --encrypt-index kat.txt
//   qpk create known-answer-v3.qpk --encrypt --encrypt-index --file-mac --encrypt-counts --keystream kat.txt
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/crypto_test_util.h"
#include "pack/pack_archive.h"
#include "pack/pack_crypto.h"
#include "text/utf.h"

namespace orvex::pack {
namespace {

constexpr char16_t kKnownAnswerPassword[] = u"known answer";

TEST(PackKnownAnswerTest, IterationCountIs500000) { EXPECT_EQ(kPbkdf2Iterations, 500000u); }

// The salt of known-answer-v3.qpk (header offset 16). 500000 iterations are
// slow under Wine, hence one derivation here and one open per pack below.
TEST(PackKnownAnswerTest, KeysDerivedWith500000Iterations) {
  const Salt salt = crypto::test::ArrayFromHex<Salt>("e3379de62741aba4a69c3afbfb2fa5f7");
  PackKeys keys;
  ASSERT_TRUE(DerivePackKeys(kKnownAnswerPassword, salt, keys));
  EXPECT_EQ(crypto::test::ToHex(keys.encryptionKey),
            "93b782eb075091e235b2fb8dc1ed3be078d82b53ce6967e92c745b03a936e62a");
  EXPECT_EQ(crypto::test::ToHex(keys.macKey), "bac504c1d3d5fc3b6f65cf0b60c0d812aa0cdb50e31923c6181f37fafc713299");
}

TEST(PackKnownAnswerTest, PacksMadeByQpkOpenAndRead) {
  struct Case {
    const char* file;
    int version;
  };
  const Case cases[] = {{"known-answer-v2.qpk", 2}, {"known-answer-v3.qpk", 3}};
  for (const Case& c : cases) {
    PackArchive archive;
    ASSERT_TRUE(archive.Open(text::Utf8ToUtf16(std::string(ORVEX_PACK_TEST_DATA "/") + c.file), kKnownAnswerPassword))
        << c.file;
    EXPECT_EQ(archive.Version(), c.version) << c.file;
    std::vector<std::uint8_t> content;
    ASSERT_TRUE(archive.ReadFile(u"kat.txt", content)) << c.file;
    EXPECT_EQ(std::string(content.begin(), content.end()), "known answer\n") << c.file;
  }
}

}  // namespace
}  // namespace orvex::pack
