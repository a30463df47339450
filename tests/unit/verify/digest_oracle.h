// Expected digests for test data, computed in memory (the crypto backend is
// checked against published vectors elsewhere).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/sha256.h"
#include "verify/hex.h"

namespace orvex::verify {

inline std::u16string ExpectedDigest(const std::vector<std::uint8_t>& bytes, std::size_t limit = 0) {
  const std::size_t n = limit == 0 ? bytes.size() : std::min(limit, bytes.size());
  crypto::Sha256Digest digest {};
  if (!crypto::Sha256Once({bytes.data(), n}, digest)) return u"(hash failed)";
  return LowerHex(digest);
}

}  // namespace orvex::verify
