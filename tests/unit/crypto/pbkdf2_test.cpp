// PBKDF2-HMAC-SHA256 known answers and the arguments it refuses.
#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/cipher.h"
#include "crypto/crypto_test_util.h"

namespace orvex::crypto {
namespace {

using test::Text;
using test::ToHex;

struct Pbkdf2Vector {
  const char* name;
  std::vector<std::uint8_t> password;
  std::vector<std::uint8_t> salt;
  std::uint32_t iterations;
  const char* derived;  // its length is the output length
};

// The widely published SHA-256 counterparts of RFC 6070's PBKDF2 vectors (its
// inputs and iteration counts; the 16777216-iteration case is left out for
// time) and the two PBKDF2-HMAC-SHA256 vectors of RFC 7914 section 11.
const Pbkdf2Vector kPublished[] = {
    {"password/salt c=1", Text("password"), Text("salt"), 1,
     "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
    {"password/salt c=2", Text("password"), Text("salt"), 2,
     "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
    {"password/salt c=4096", Text("password"), Text("salt"), 4096,
     "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
    {"long password and salt, 40 bytes", Text("passwordPASSWORDpassword"),
     Text("saltSALTsaltSALTsaltSALTsaltSALTsalt"), 4096,
     "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
    {"embedded zero bytes, 16 bytes", Text(std::string_view("pass\0word", 9)), Text(std::string_view("sa\0lt", 5)),
     4096, "89b69d0516f829893c696226650a8687"},
    {"RFC 7914 passwd/salt c=1, 64 bytes", Text("passwd"), Text("salt"), 1,
     "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
     "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    {"RFC 7914 Password/NaCl c=80000, 64 bytes", Text("Password"), Text("NaCl"), 80000,
     "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
     "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
};

// Empty inputs are legal in PBKDF2 and must give the same answer in both
// builds. No published vector covers them; these values were computed with
// Python's hashlib.pbkdf2_hmac, a third implementation.
const Pbkdf2Vector kEmptyInputs[] = {
    {"empty password", {}, Text("salt"), 1, "f135c27993baf98773c5cdb40a5706ce6a345cde61b000a67858650cd6a324d7"},
    {"empty salt", Text("password"), {}, 1, "c1232f10f62715fda06ae7c0a2037ca19b33cf103b727ba56d870c11f290a2ab"},
    {"empty password and salt", {}, {}, 1, "f7ce0b653d2d72a4108cf5abe912ffdd777616dbbb27a70e8204f3ae2d0f6fad"},
};

void ExpectDerives(const Pbkdf2Vector& v) {
  std::vector<std::uint8_t> derived(std::string_view(v.derived).size() / 2, 0xee);
  ASSERT_TRUE(Pbkdf2HmacSha256(v.password, v.salt, v.iterations, derived)) << v.name;
  EXPECT_EQ(ToHex(derived), v.derived) << v.name;
}

TEST(Pbkdf2HmacSha256, PublishedVectors) {
  for (const Pbkdf2Vector& v : kPublished) ExpectDerives(v);
}

TEST(Pbkdf2HmacSha256, EmptyPasswordAndSalt) {
  for (const Pbkdf2Vector& v : kEmptyInputs) ExpectDerives(v);
}

TEST(Pbkdf2HmacSha256, ShorterOutputIsAPrefix) {
  // PBKDF2 output blocks are independent: 20 bytes are the first 20 of 32.
  std::vector<std::uint8_t> derived(20);
  ASSERT_TRUE(Pbkdf2HmacSha256(Text("password"), Text("salt"), 2, derived));
  EXPECT_EQ(ToHex(derived), "ae4d0c95af6b46d32d0adff928f06dd02a303f8e");
}

TEST(Pbkdf2HmacSha256, RefusedArgumentsLeaveZeros) {
  struct Case {
    const char* name;
    std::uint32_t iterations;
    std::size_t outputSize;
  };
  const Case cases[] = {{"zero iterations", 0, 32}, {"empty output", 1, 0}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> derived(c.outputSize, 0xee);
    EXPECT_FALSE(Pbkdf2HmacSha256(Text("password"), Text("salt"), c.iterations, derived)) << c.name;
    EXPECT_TRUE(std::all_of(derived.begin(), derived.end(), [](std::uint8_t b) { return b == 0; })) << c.name;
  }
}

}  // namespace
}  // namespace orvex::crypto
