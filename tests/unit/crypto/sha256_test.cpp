// SHA-256 known answers (FIPS 180-4 examples), whole and streamed in pieces.
#include <gtest/gtest.h>

#include <string>

#include "crypto/sha256.h"

namespace orvex::crypto {
namespace {

// Hashes each message in one call, in pieces and again on a reused stream, and compares the
// digests as lowercase hex. Bytes lends a string's storage to the hash calls without copying, so
// the string must outlive the span. A stream goes through updates to Finish and then refuses more
// until Restart.
std::string Hex(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (auto b : digest) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct Vector {
  const char* name;
  std::string message;
  const char* digest;
};

const Vector kVectors[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"896 bits",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, KnownAnswersInOneCall) {
  for (const Vector& v : kVectors) {
    Sha256Digest digest {};
    ASSERT_TRUE(Sha256Once(Bytes(v.message), digest)) << v.name;
    EXPECT_EQ(Hex(digest), v.digest) << v.name;
  }
}

TEST(Sha256, KnownAnswersStreamedInUnevenPieces) {
  for (const Vector& v : kVectors) {
    // 63, 64 and 65 surround SHA-256's 64-byte block, so the buffered remainder shrinks, stays
    // empty or grows from one update to the next. With 4096, the million-byte message takes 244
    // full pieces and a last one of 576.
    for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 4096u}) {
      Sha256Stream stream;
      ASSERT_TRUE(stream.Ok());
      auto rest = Bytes(v.message);
      // An empty message gets no Update at all, so Finish must work on a fresh stream.
      while (!rest.empty()) {
        const auto n = std::min(piece, rest.size());
        ASSERT_TRUE(stream.Update(rest.first(n)));
        rest = rest.subspan(n);
      }
      Sha256Digest digest {};
      ASSERT_TRUE(stream.Finish(digest));
      EXPECT_EQ(Hex(digest), v.digest) << v.name << " in pieces of " << piece;
    }
  }
}

TEST(Sha256, StreamIsSpentAfterFinishUntilRestarted) {
  Sha256Stream stream;
  Sha256Digest digest {};
  ASSERT_TRUE(stream.Update(Bytes("ab")));
  ASSERT_TRUE(stream.Finish(digest));
  EXPECT_FALSE(stream.Update(Bytes("x")));
  EXPECT_FALSE(stream.Finish(digest));
  // A restarted stream forgets everything before it.
  for (const Vector& v : kVectors) {
    // The first restart follows refused calls and the later ones follow a normal Finish. The first
    // vector is the empty message, so anything kept from "ab" would change its digest.
    ASSERT_TRUE(stream.Restart()) << v.name;
    ASSERT_TRUE(stream.Update(Bytes(v.message))) << v.name;
    ASSERT_TRUE(stream.Finish(digest)) << v.name;
    EXPECT_EQ(Hex(digest), v.digest) << v.name << " after restart";
  }
}

}  // namespace
}  // namespace orvex::crypto
