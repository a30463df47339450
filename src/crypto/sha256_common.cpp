// Library-independent SHA-256 helpers.
#include <new>

#include "crypto/sha256.h"

namespace orvex::crypto {

bool Sha256Once(std::span<const std::uint8_t> data, Sha256Digest& digest) noexcept {
  try {
    Sha256Stream stream;
    return stream.Update(data) && stream.Finish(digest);
  } catch (const std::bad_alloc&) {
    return false;  // the stream's state could not be allocated
  }
}

}  // namespace orvex::crypto
