// Memory wiping and the system's random source through OpenSSL.
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>

#include "crypto/cipher.h"
#include "crypto/cipher_detail.h"
#include "crypto/openssl_thread.h"

namespace orvex::crypto {

void SecureZero(void* data, std::size_t size) noexcept {
  if (data != nullptr && size != 0) OPENSSL_cleanse(data, size);
}

bool RandomBytes(std::span<std::uint8_t> out) noexcept {
  detail::ReleaseLibraryStateAtThreadExit();
  // RAND_bytes takes an int count: ask in pieces.
  for (auto rest = out; !rest.empty();) {
    const std::size_t piece = std::min(rest.size(), detail::kUpdatePiece);
    if (RAND_bytes(rest.data(), static_cast<int>(piece)) != 1) {
      SecureZero(out.data(), out.size());
      return false;
    }
    rest = rest.subspan(piece);
  }
  return true;
}

}  // namespace orvex::crypto
