// Backend-independent SHA-256 helpers.
#include "crypto/sha256.h"

namespace orvex::crypto {

bool Sha256Once(std::span<const std::uint8_t> data, Sha256Digest& digest) noexcept {
  Sha256Stream stream;
  return stream.Update(data) && stream.Finish(digest);
}

}  // namespace orvex::crypto
